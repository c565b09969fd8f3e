#include "map/KxMapChangedHelper.h"

KxMapChangedHelper::KxMapChangedHelper()
    : myLogLevel(1), myMapChangedCBList(""), myPreMapChangedCBList(""), myPathPlanningCBList(""),
      myLocalizationCBList("")
{
  myMapChangedCBList.setName("MapChangedHelper");
  myPreMapChangedCBList.setName("PreMapChangedHelper");
}

KxMapChangedHelper::~KxMapChangedHelper() {}

void KxMapChangedHelper::invokeMapChangedCallbacks(bool isPathPlanningChanged,
                                                   bool isLocalizationChanged)
{
  myPreMapChangedCBList.invokeAtLevel(myLogLevel);
  myMapChangedCBList.invokeAtLevel(myLogLevel);
  if (isPathPlanningChanged)
    myPathPlanningCBList.invokeAtLevel(myLogLevel);
  if (isLocalizationChanged)
    myLocalizationCBList.invokeAtLevel(myLogLevel);
}

void KxMapChangedHelper::addMapChangedCB(KxFunctor *functor, int priority)
{
  myMapChangedCBList.add(functor, priority);
}
void KxMapChangedHelper::remMapChangedCB(KxFunctor *functor)
{
  myMapChangedCBList.remove(functor);
}
void KxMapChangedHelper::addMapChangedPathPlanningCB(KxFunctor *functor, int priority)
{
  myPathPlanningCBList.add(functor, priority);
}
void KxMapChangedHelper::remMapChangedPathPlanningCB(KxFunctor *functor)
{
  myPathPlanningCBList.remove(functor);
}
void KxMapChangedHelper::addMapChangedLocalizationCB(KxFunctor *functor, int priority)
{
  myLocalizationCBList.add(functor, priority);
}
void KxMapChangedHelper::remMapChangedLocalizationCB(KxFunctor *functor)
{
  myLocalizationCBList.remove(functor);
}
void KxMapChangedHelper::addPreMapChangedCB(KxFunctor *functor, int priority)
{
  myPreMapChangedCBList.add(functor, priority);
}
void KxMapChangedHelper::remPreMapChangedCB(KxFunctor *functor)
{
  myPreMapChangedCBList.remove(functor);
}
