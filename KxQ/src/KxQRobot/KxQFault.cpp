#include "KxQRobot/KxQFault.h"

#include <QStringList>

QString KxQFault::flagToText(int flag)
{
  switch (flag)
  {
  case DRIVING_FAULT:
    return tr("Driving Fault");
  case CRITICAL_FAULT:
    return tr("Critical Fault");
  case APPLICATION_FAULT:
    return tr("Application Fault");
  case CLEARED_ON_GO_FAULT:
    return tr("Cleared On Go");
  case CLEARED_ON_ACK_FAULT:
    return tr("Cleared On Acknowledge");
  default:
    return QStringLiteral("Unknown Fault");
  }
}

QString KxQFault::flagsToText(quint32 flags)
{
  QStringList texts;
  for (int flag : {DRIVING_FAULT, CRITICAL_FAULT, APPLICATION_FAULT, CLEARED_ON_GO_FAULT,
                   CLEARED_ON_ACK_FAULT})
  {
    if (isFlagSet(flags, flag))
      texts.append(flagToText(flag));
  }
  return texts.join(QStringLiteral(" - "));
}

bool KxQFault::isFlagSet(quint32 flags, int flag)
{
  return (flags & quint32(flag)) != 0;
}

bool KxQFault::isImportant(quint32 flags)
{
  return isFlagSet(flags, DRIVING_FAULT | CRITICAL_FAULT | APPLICATION_FAULT);
}
