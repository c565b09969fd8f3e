#include "KxQRobot/KxQClientActionData.h"

#include "KxQCore/KxQEmitSignalEvent.h"
#include "KxQCore/KxQGlobal.h"

#include <QApplication>
#include <QCoreApplication>

#include <mutex>

namespace
{
const char *UNIT = "KxQRobot/KxQClientActionData";
}

KxQClientActionData::KxQClientActionData(int robotId, QObject *producer)
    : KxQDataSubject(nullptr, "Beep Data"), myRobotId(robotId), myIsScreenshotSupported(false)
{
  // Registered so that the toolkit sees the data bound, and binds it once.
  if (producer != nullptr)
    setProducer(producer);
}

KxQClientActionData::~KxQClientActionData() = default;

int KxQClientActionData::robotId() const
{
  return myRobotId;
}

void KxQClientActionData::beep()
{
  // Posted directly: a beep is due even while signals are blocked.
  QCoreApplication::postEvent(this, new KxQEmitSignalEvent(SIGNAL_BEEP));
}

bool KxQClientActionData::isScreenshotSupported()
{
  std::lock_guard<KxQDataSubject> locker(*this);
  return myIsScreenshotSupported;
}

void KxQClientActionData::setScreenshotSupported(bool isSupported)
{
  std::lock_guard<KxQDataSubject> locker(*this);
  myIsScreenshotSupported = isSupported;
}

void KxQClientActionData::requestScreenshot(const QString &fileName, int screenshotId)
{
  QCoreApplication::postEvent(this,
                              new KxQEmitSignalEvent(SIGNAL_SCREENSHOT, new QVariant(fileName),
                                                     new QVariant(screenshotId)));
}

void KxQClientActionData::soundBeep()
{
  QApplication::beep();
}

void KxQClientActionData::customEvent(QEvent *event)
{
  if (!KXQ_ASSERT_TEXT(event != nullptr, "event != NULL", UNIT))
    return;
  if (event->type() == QEvent::Type(KxQEmitSignalEvent::EVENT_TYPE))
  {
    KxQEmitSignalEvent *signalEvent = static_cast<KxQEmitSignalEvent *>(event);
    if (signalEvent->mySignalCode == SIGNAL_BEEP)
    {
      soundBeep();
      return;
    }
    if (signalEvent->mySignalCode == SIGNAL_SCREENSHOT)
    {
      if (signalEvent->myArg1 != nullptr && signalEvent->myArg2 != nullptr)
        emit screenshotRequested(signalEvent->myArg1->toString(), signalEvent->myArg2->toInt());
      return;
    }
  }
  KxQDataSubject::customEvent(event);
}
