#include "net/KxClientData.h"

#include <cstring>

KxClientData::KxClientData(const char *name, const char *description,
                           unsigned int command,
                           KxFunctor1<KxNetPacket *> *functor)
    : myName(name ? name : ""), myDescription(description ? description : ""),
      myCommand(command), myDataFlags(512, '|', false, false)
{
  myDataMutex.setLogName("KxClientData::myDataMutex");
  myMutex.setLogName("KxClientData::myMutex");
  if (functor != nullptr)
    addFunctor(functor);
}

KxClientData::~KxClientData() = default;

void KxClientData::setDataFlagsString(const char *flags)
{
  if (flags == nullptr)
    return;
  myDataMutex.lock();
  myDataFlags.addPlain(flags);
  myDataMutex.unlock();
}

std::string KxClientData::getDataFlagsString()
{
  myDataMutex.lock();
  std::string text;
  for (size_t i = 0; i < myDataFlags.getArgc(); i++)
  {
    if (i > 0)
      text += '|';
    text += myDataFlags.getArg(i);
  }
  myDataMutex.unlock();
  return text;
}

bool KxClientData::hasDataFlag(const char *flag)
{
  if (flag == nullptr)
    return false;
  bool found = false;
  myDataMutex.lock();
  for (size_t i = 0; i < myDataFlags.getArgc() && !found; i++)
    found = std::strcmp(myDataFlags.getArg(i), flag) == 0;
  myDataMutex.unlock();
  return found;
}

void KxClientData::addFunctor(KxFunctor1<KxNetPacket *> *functor)
{
  myMutex.lock();
  myFunctorList.push_back(functor);
  myMutex.unlock();
}

void KxClientData::remFunctor(KxFunctor1<KxNetPacket *> *functor)
{
  myMutex.lock();
  myFunctorList.remove(functor);
  myMutex.unlock();
}

std::list<KxFunctor1<KxNetPacket *> *> KxClientData::getFunctorList()
{
  myMutex.lock();
  std::list<KxFunctor1<KxNetPacket *> *> copy = myFunctorList;
  myMutex.unlock();
  return copy;
}

bool KxClientData::hasFunctors()
{
  myMutex.lock();
  bool has = !myFunctorList.empty();
  myMutex.unlock();
  return has;
}

void KxClientData::clearFunctors()
{
  myMutex.lock();
  myFunctorList.clear();
  myMutex.unlock();
}
