#include "KxQRobot/KxQConfigFileHelperThread.h"

#include "KxQCore/KxQEmitSignalEvent.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQRobot/KxQConfigData.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QtDebug>

#include <cstring>
#include <mutex>

namespace
{
const char *UNIT = "KxQRobot/KxQConfigFileHelperThread";

qint64 clockMsec()
{
  return QDateTime::currentMSecsSinceEpoch();
}
} // namespace

KxQConfigFileHelperThread::KxQConfigFileHelperThread(KxQConfigData *configData, int eventCode)
    : KxQThread(nullptr), myConfigData(configData), myCloneConfigData(nullptr),
      myEventCode(eventCode), myFirstPriority(0), myLastPriority(5), myStartClock(0), myEndClock(0),
      myIsBusy(false)
{
  myErrorBuffer[0] = '\0';
}

KxQConfigFileHelperThread::~KxQConfigFileHelperThread()
{
  handleQuit();
  wait();
  delete myCloneConfigData;
}

bool KxQConfigFileHelperThread::prepare(const QString &fileName, const QStringList *sections,
                                        int firstPriority, int lastPriority)
{
  {
    std::lock_guard<QMutex> locker(myBusyMutex);
    if (myIsBusy)
      return false;
  }
  // The previous run may still be on its way out.
  wait();
  myStartClock = clockMsec();
  myEndClock = myStartClock;
  delete myCloneConfigData;
  myCloneConfigData = myConfigData != nullptr ? myConfigData->clone() : nullptr;
  if (myCloneConfigData != nullptr)
    myCloneConfigData->moveToThread(nullptr);
  myFileName = fileName.toUtf8();
  mySections.clear();
  myHasSectionList = sections != nullptr;
  if (sections != nullptr)
    for (const QString &section : *sections)
      mySections.append(section.toUtf8());
  myFirstPriority = firstPriority;
  myLastPriority = lastPriority;
  myErrorBuffer[0] = '\0';
  std::lock_guard<QMutex> locker(myBusyMutex);
  myIsBusy = true;
  return true;
}

bool KxQConfigFileHelperThread::doFileAction()
{
  KXQ_ASSERT_TEXT(false, "false", UNIT);
  return false;
}

bool KxQConfigFileHelperThread::waitWhileBusy(int milliseconds)
{
  std::unique_lock<QMutex> locker(myBusyMutex);
  if (myIsBusy)
    myIdle.wait(&myBusyMutex, static_cast<unsigned long>(milliseconds));
  return myIsBusy;
}

void KxQConfigFileHelperThread::setError(const QString &text)
{
  const QByteArray bytes = text.toUtf8();
  qstrncpy(myErrorBuffer, bytes.constData(), sizeof(myErrorBuffer));
}

void KxQConfigFileHelperThread::run()
{
  if (!KXQ_ASSERT_TEXT(myConfigData != nullptr, "myConfigData != NULL", UNIT))
    return;
  bool result = false;
  QString extraInfo;
  {
    std::lock_guard<KxQDataSubject> locker(*myConfigData);
    if (myCloneConfigData != nullptr)
    {
      result = doFileAction();
      delete myCloneConfigData;
      myCloneConfigData = nullptr;
    }
    else
    {
      KXQ_ASSERT_TEXT(false, "myCloneConfigData != NULL", UNIT);
      setError(tr("An unexpected error occurred."));
    }
    extraInfo = result ? QString::fromUtf8(myFileName) : QString::fromUtf8(myErrorBuffer);
    myFileName.clear();
    std::lock_guard<QMutex> busyLocker(myBusyMutex);
    myIsBusy = false;
    myIdle.wakeAll();
  }
  QCoreApplication::postEvent(
      myConfigData,
      new KxQEmitSignalEvent(myEventCode, new QVariant(result), new QVariant(extraInfo)));
  myEndClock = clockMsec();
  qDebug() << QStringLiteral("Elapsed run time %1 %2 milliseconds")
                  .arg(myEventCode)
                  .arg(myEndClock - myStartClock);
}
