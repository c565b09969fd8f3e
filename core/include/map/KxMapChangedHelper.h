#ifndef KXMAPCHANGEDHELPER_H
#define KXMAPCHANGEDHELPER_H

#include "base/KxCallbackList.h"

/// The four change-callback lists of a map: map changed, pre map changed,
/// path planning and localization.
class KxMapChangedHelper
{
public:
  KxMapChangedHelper();
  virtual ~KxMapChangedHelper();
  KxMapChangedHelper(const KxMapChangedHelper &) = delete;
  KxMapChangedHelper &operator=(const KxMapChangedHelper &) = delete;

  virtual void invokeMapChangedCallbacks(bool isPathPlanningChanged, bool isLocalizationChanged);
  virtual void addMapChangedCB(KxFunctor *functor, int priority);
  virtual void remMapChangedCB(KxFunctor *functor);
  virtual void addMapChangedPathPlanningCB(KxFunctor *functor, int priority);
  virtual void remMapChangedPathPlanningCB(KxFunctor *functor);
  virtual void addMapChangedLocalizationCB(KxFunctor *functor, int priority);
  virtual void remMapChangedLocalizationCB(KxFunctor *functor);
  virtual void addPreMapChangedCB(KxFunctor *functor, int priority);
  virtual void remPreMapChangedCB(KxFunctor *functor);
  virtual void setMapChangedLogLevel(int level) { myLogLevel = level; }
  virtual int getMapChangedLogLevel() { return myLogLevel; }

private:
  /// A callback list whose log level can follow the helper's.
  class List : public KxCallbackList
  {
  public:
    explicit List(const char *name) : KxCallbackList(name, 2, false) {}
    void invokeAtLevel(int level)
    {
      myDataMutex.lock();
      myLogLevel = level;
      invokeLocked();
      myDataMutex.unlock();
    }
  };

  int myLogLevel;
  List myMapChangedCBList;
  List myPreMapChangedCBList;
  List myPathPlanningCBList;
  List myLocalizationCBList;
};

#endif
