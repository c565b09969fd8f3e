#include "net/KxClientData.h"

#include <cstring>

KxClientData::KxClientData(const char *name, const char *description, unsigned int command,
                           KxFunctor1<KxNetPacket *> *functor)
    : myName(name ? name : ""), myDescription(description ? description : ""), myCommand(command),
      myDataFlags(512, '|', false, false)
{
  myDataMutex.setLogName("KxClientData::myDataMutex");
  myHandlers.setLogName("KxClientData::myMutex");
  if (functor != nullptr)
    addFunctor(functor);
}

KxClientData::~KxClientData() = default;

void KxClientData::setDataFlagsString(const char *flags)
{
  if (flags == nullptr)
    return;
  std::lock_guard<KxMutex> guard(myDataMutex);
  myDataFlags.addPlain(flags);
}

std::string KxClientData::getDataFlagsString()
{
  std::lock_guard<KxMutex> guard(myDataMutex);
  std::string text;
  for (size_t i = 0; i < myDataFlags.getArgc(); i++)
  {
    if (i > 0)
      text += '|';
    text += myDataFlags.getArg(i);
  }
  return text;
}

bool KxClientData::hasDataFlag(const char *flag)
{
  if (flag == nullptr)
    return false;
  std::lock_guard<KxMutex> guard(myDataMutex);
  for (size_t i = 0; i < myDataFlags.getArgc(); i++)
    if (std::strcmp(myDataFlags.getArg(i), flag) == 0)
      return true;
  return false;
}

void KxClientData::addFunctor(KxFunctor1<KxNetPacket *> *functor)
{
  myHandlers.add(functor);
}

void KxClientData::remFunctor(KxFunctor1<KxNetPacket *> *functor)
{
  myHandlers.remove(functor);
}

bool KxClientData::hasFunctors()
{
  return !myHandlers.empty();
}

void KxClientData::clearFunctors()
{
  myHandlers.clear();
}
