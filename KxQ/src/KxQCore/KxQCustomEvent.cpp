#include "KxQCore/KxQCustomEvent.h"
#include "KxQCore/KxQEmitSignalEvent.h"

#include <QtDebug>

KxQCustomEvent::KxQCustomEvent(int type) : QEvent(QEvent::Type(type))
{
  if (type < 1000 || type > 65535)
    qDebug("KxQCustomEvent invalid event type %i", type);
}

KxQCustomEvent::~KxQCustomEvent() = default;

KxQEmitSignalEvent::KxQEmitSignalEvent(int signalCode, QVariant *arg1, QVariant *arg2,
                                       QVariant *arg3)
    : KxQCustomEvent(EVENT_TYPE), mySignalCode(signalCode), myArg1(arg1), myArg2(arg2),
      myArg3(arg3), myArgs(nullptr)
{
}

KxQEmitSignalEvent::~KxQEmitSignalEvent()
{
  delete myArg1;
  delete myArg2;
  delete myArg3;
  delete myArgs;
}
