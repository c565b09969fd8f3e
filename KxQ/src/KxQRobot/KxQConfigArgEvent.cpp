#include "KxQRobot/KxQConfigArgEvent.h"

KxQConfigArgEvent::KxQConfigArgEvent(const KxConfigArg &arg, const QString &path, QVariant *code,
                                     QVariant *value)
    : KxQCustomEvent(EVENT_TYPE), myPath(path), myCode(code), myValue(value)
{
  myArg.copyAndDetach(arg);
}

KxQConfigArgEvent::~KxQConfigArgEvent()
{
  delete myCode;
  delete myValue;
}

QString KxQConfigArgEvent::getPath() const
{
  return myPath;
}

int KxQConfigArgEvent::code() const
{
  return myCode != nullptr ? myCode->toInt() : -1;
}
