#include "KxQRobot/KxQDownloadStatusData.h"

#include "KxQCore/KxQEmitSignalEvent.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPostBatch.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include <QDateTime>
#include <QLocale>
#include <QtDebug>

#include <mutex>

namespace
{
const char *UNIT = "KxQRobot/KxQDownloadStatusData";
}

KxQDownloadStatusData::KxQDownloadStatusData(int robotId)
    : KxQDataSubject(nullptr, "Download Status Data", nullptr, false), myRobotId(robotId),
      myInProgressCount(0), myIsNoticeAwaitingAck(false), myIsKeepHistory(true),
      myMaxHistoryCount(DEFAULT_MAX_HISTORY), myIsAcked(false)
{
}

KxQDownloadStatusData::~KxQDownloadStatusData() = default;

int KxQDownloadStatusData::robotId() const
{
  return myRobotId;
}

QStringList KxQDownloadStatusData::history()
{
  std::lock_guard<KxQDataSubject> locker(*this);
  QStringList result;
  for (const QByteArray &entry : myHistory)
    result.append(QString::fromUtf8(entry));
  return result;
}

bool KxQDownloadStatusData::hasNoHistory()
{
  std::lock_guard<KxQDataSubject> locker(*this);
  return myIsKeepHistory && myHistory.isEmpty();
}

bool KxQDownloadStatusData::isInProgress()
{
  std::lock_guard<KxQDataSubject> locker(*this);
  return myInProgressCount > 0;
}

bool KxQDownloadStatusData::isKeepHistory()
{
  std::lock_guard<KxQDataSubject> locker(*this);
  return myIsKeepHistory;
}

bool KxQDownloadStatusData::isAcked()
{
  std::lock_guard<KxQDataSubject> locker(*this);
  return myIsAcked;
}

void KxQDownloadStatusData::addDownloadInfo(const QString &info, int addType)
{
  qDebug("%s%s type = %d", KxQ::robotName(myRobotId), info.toUtf8().constData(), addType);
  KxQPostBatch::post(this, new KxQEmitSignalEvent(SIGNAL_DOWNLOAD_INFO, new QVariant(info),
                                                  new QVariant(addType)));
}

void KxQDownloadStatusData::clear()
{
  {
    std::lock_guard<KxQDataSubject> locker(*this);
    myHistory.clear();
  }
  postSubjectChanged();
}

void KxQDownloadStatusData::setKeepHistory(bool isKeep, int maxCount)
{
  std::lock_guard<KxQDataSubject> locker(*this);
  myIsKeepHistory = isKeep;
  myMaxHistoryCount = maxCount;
}

void KxQDownloadStatusData::setAcked(bool isAcked)
{
  std::lock_guard<KxQDataSubject> locker(*this);
  myIsAcked = isAcked;
  if (isAcked)
    myIsNoticeAwaitingAck = false;
}

void KxQDownloadStatusData::customEvent(QEvent *event)
{
  if (!KXQ_ASSERT_TEXT(event != nullptr, "event != NULL", UNIT))
    return;
  KxQEmitSignalEvent *signalEvent = event->type() == QEvent::Type(KxQEmitSignalEvent::EVENT_TYPE)
                                        ? dynamic_cast<KxQEmitSignalEvent *>(event)
                                        : nullptr;
  if (signalEvent == nullptr || signalEvent->mySignalCode != SIGNAL_DOWNLOAD_INFO)
  {
    KxQDataSubject::customEvent(event);
    return;
  }
  if (!KXQ_ASSERT_TEXT(signalEvent->myArg1 != nullptr && signalEvent->myArg2 != nullptr,
                       "(signalEvent->getSignalParam() != NULL) && "
                       "(signalEvent->getSignalParam2() != NULL)",
                       UNIT))
    return;
  handleDownloadInfo(signalEvent->myArg1->toString(), signalEvent->myArg2->toInt());
}

void KxQDownloadStatusData::handleDownloadInfo(const QString &info, int addType)
{
  // Looked up before this subject's lock is taken: the environment's and
  // the toolkits' locks rank above the subjects'.
  bool isAckedWhenDone = false;
  if (addType == ADD_TYPE_COMPLETE)
  {
    KxQRobotToolkit *toolkit = KxQEnv::getIt()->getRobotToolkit(myRobotId);
    isAckedWhenDone = toolkit != nullptr && KxQEnv::getIt()->currentRobotId() != myRobotId &&
                      toolkit->parentRobotId() != 0;
  }
  QString timedInfo;
  {
    std::lock_guard<KxQDataSubject> locker(*this);
    timedInfo = tr("%1 - %2").arg(
        QLocale::c().toString(QDateTime::currentDateTime(), tr("MMM dd hh:mm:ss")), info);
    if (!KXQ_ASSERT_TEXT(!timedInfo.isNull(), "!timedInfo.isNull()", UNIT))
      return;
    if (myIsKeepHistory)
      myHistory.append(timedInfo.toUtf8());
    while (myMaxHistoryCount >= 0 && myHistory.size() > myMaxHistoryCount)
      myHistory.removeFirst();
    switch (addType)
    {
    case ADD_TYPE_NOTICE:
    case ADD_TYPE_RELATED_NOTICE:
      ++myInProgressCount;
      if (addType == ADD_TYPE_NOTICE)
        myIsNoticeAwaitingAck = true;
      setAcked(false);
      break;
    case ADD_TYPE_COMPLETE:
    {
      if (myInProgressCount > 0)
        --myInProgressCount;
      if (isAckedWhenDone && myInProgressCount == 0 && !myIsNoticeAwaitingAck)
        setAcked(true);
      break;
    }
    default:
      break;
    }
  }
  emit downloadInfoAdded(timedInfo, addType);
  postSubjectChanged();
}
