#include "KxQRobot/KxQSubRobotListData.h"

#include "KxQCore/KxQEmitSignalEvent.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"

#include "base/KxLog.h"

#include <QMutex>
#include <QtDebug>

#include <mutex>

namespace
{
const char* UNIT = "KxQRobot/KxQSubRobotListData";
} // namespace

KxQSubRobotListData::KxQSubRobotListData(int centralServerId, QObject* producer)
  : KxQDataSubject(nullptr, "Sub Robot List", producer), myCentralServerId(centralServerId)
{
  KxLog::log(KxLog::Normal, "KxQSubRobotListData::ctor() creating sub robot list for %i",
             centralServerId);
}

KxQSubRobotListData::~KxQSubRobotListData()
{
  KxLog::log(KxLog::Normal, "KxQSubRobotListData::dtor() destroying sub robot list for %i",
             myCentralServerId);
}

int KxQSubRobotListData::robotId() const
{
  return myCentralServerId;
}

const char* KxQSubRobotListData::prefix() const
{
  return KxQ::robotName(myCentralServerId);
}

QModelIndex KxQSubRobotListData::index(int row, int column, const QModelIndex& parent) const
{
  if (parent.isValid() || column < 0 || column >= COLUMN_COUNT || row < 0 ||
      row >= rowCount(parent))
    return QModelIndex();
  return createIndex(row, column);
}

QModelIndex KxQSubRobotListData::parent(const QModelIndex&) const
{
  return QModelIndex();
}

int KxQSubRobotListData::rowCount(const QModelIndex& parent) const
{
  // A flat table: rows have no children.
  if (parent.isValid())
    return 0;
  std::lock_guard<QMutex> locker(*const_cast<KxQSubRobotListData*>(this)->mutex());
  return int(myRows.size());
}

int KxQSubRobotListData::columnCount(const QModelIndex& parent) const
{
  return parent.isValid() ? 0 : int(COLUMN_COUNT);
}

QVariant KxQSubRobotListData::data(const QModelIndex& index, int role) const
{
  if (!index.isValid() || index.parent().isValid())
    return QVariant();
  std::lock_guard<QMutex> locker(*const_cast<KxQSubRobotListData*>(this)->mutex());
  if (index.row() >= int(myRows.size()))
    return QVariant();
  const QString name = myRows[size_t(index.row())].displayName();
  if (role == DISPLAY_NAME_ROLE)
    return name;
  if (role != Qt::DisplayRole)
    return QVariant();
  // The state columns follow the robots' main status, which this list does
  // not track.
  return index.column() <= 1 ? QVariant(name) : QVariant(QString(""));
}

QVariant KxQSubRobotListData::headerData(int section, Qt::Orientation orientation, int role) const
{
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
    return QVariant();
  switch (section)
  {
  case 0:
  case 1:
    return tr("Robot");
  case 2:
    return tr("State");
  case 3:
    return tr("Substate");
  default:
    KXQ_ASSERT_TEXT(false, "false", UNIT);
    return QVariant();
  }
}

int KxQSubRobotListData::robotServerInfoCount()
{
  std::lock_guard<QMutex> locker(*mutex());
  return int(myRows.size());
}

KxQRobotServerInfo KxQSubRobotListData::robotServerInfo(int index)
{
  std::lock_guard<QMutex> locker(*mutex());
  if (!KXQ_ASSERT_TEXT((index >= 0) && (index < int(myRows.size())),
                       "(index >= 0) && (index < (int) mySubRobotList.size())", UNIT))
    return KxQRobotServerInfo();
  return myRows[size_t(index)];
}

int KxQSubRobotListData::findIndex(const QString& host, int port)
{
  std::lock_guard<QMutex> locker(*mutex());
  for (size_t i = 0; i < myRows.size(); ++i)
  {
    if (myRows[i].serverHostName() == host && myRows[i].serverPort() == port)
      return int(i);
  }
  return -1;
}

int KxQSubRobotListData::findIndex(const QString& robotName)
{
  std::lock_guard<QMutex> locker(*mutex());
  for (size_t i = 0; i < myRows.size(); ++i)
  {
    if (myRows[i].displayName() == robotName)
      return int(i);
  }
  return -1;
}

int KxQSubRobotListData::findIndex(const KxQRobotServerInfo& info)
{
  return findIndex(info.displayName());
}

void KxQSubRobotListData::append(const KxQRobotServerInfo& info)
{
  if (isInitialized())
  {
    postEvent(new KxQEmitSignalEvent(SIGNAL_SUB_ROBOT_ADDED,
                                     new QVariant(info.fullServerHostName()),
                                     new QVariant(info.displayName())));
    return;
  }
  const QByteArray name = info.displayName().toUtf8();
  const QByteArray host = info.fullServerHostName().toUtf8();
  bool isOverwritten = false;
  {
    std::lock_guard<QMutex> locker(*mutex());
    const int at = findIndex(info);
    if (at < 0)
    {
      KxLog::log(KxLog::Normal, "%sKxQSubRobotListData::append() appending robot %s (%s)",
                 prefix(), name.constData(), host.constData());
      myRows.push_back(info);
    }
    else
    {
      KxQRobotServerInfo& row = myRows[size_t(at)];
      qWarning("%sKxQSubRobotListData::append() overwriting robot %s (%s)", prefix(),
               name.constData(), host.constData());
      qWarning("%sKxQSubRobotListData::append() previous was %s (%s)", prefix(),
               row.displayName().toUtf8().constData(),
               row.fullServerHostName().toUtf8().constData());
      row = info;
      qWarning("%sKxQSubRobotListData::append() new is %s (%s)", prefix(), name.constData(),
               host.constData());
      isOverwritten = true;
    }
  }
  // Before initialisation nobody shows the rows yet; the change still
  // reaches the GUI thread as a notification rather than a model signal
  // from this thread.
  if (isOverwritten)
    postSubjectChanged();
}

void KxQSubRobotListData::remove(const KxQRobotServerInfo& info)
{
  if (findIndex(info) == -1)
  {
    qWarning("KxQSubRobotListData::remove cannot find %s (%s), posting event anyway",
             info.displayName().toUtf8().constData(),
             info.fullServerHostName().toUtf8().constData());
    log();
  }
  postEvent(new KxQEmitSignalEvent(SIGNAL_ABOUT_TO_REMOVE_SUB_ROBOT,
                                   new QVariant(info.fullServerHostName()),
                                   new QVariant(info.displayName())));
}

void KxQSubRobotListData::log()
{
  std::lock_guard<QMutex> locker(*mutex());
  KxLog::log(KxLog::Normal, "KxQSubRobotListData::log()");
  for (size_t i = 0; i < myRows.size(); ++i)
    KxLog::log(KxLog::Normal, "   [%i] : %s (%s)", int(i),
               myRows[i].displayName().toUtf8().constData(),
               myRows[i].fullServerHostName().toUtf8().constData());
}

void KxQSubRobotListData::customEvent(QEvent* event)
{
  if (event == nullptr || event->type() != QEvent::Type(KxQEmitSignalEvent::EVENT_TYPE))
  {
    KxQDataSubject::customEvent(event);
    return;
  }
  KxQEmitSignalEvent* signalEvent = static_cast<KxQEmitSignalEvent*>(event);
  const int code = signalEvent->mySignalCode;
  if (code != SIGNAL_SUB_ROBOT_ADDED && code != SIGNAL_ABOUT_TO_REMOVE_SUB_ROBOT)
  {
    KxQDataSubject::customEvent(event);
    return;
  }
  if ((flags() & FLAG_DELETE_PENDING) != 0)
  {
    qDebug() << prefix() << "KxQSubRobotListData::customEvent() signal event id = " << code
             << "while delete pending, dropping event...";
    return;
  }
  if (!KXQ_ASSERT_TEXT(signalEvent->myArg1 != nullptr && signalEvent->myArg2 != nullptr,
                       "(signalEvent->getSignalParam() != NULL) && "
                       "(signalEvent->getSignalParam2() != NULL)",
                       UNIT))
    return;
  const QString fullHostName = signalEvent->myArg1->toString();
  const QString robotName = signalEvent->myArg2->toString();
  KxQRobotServerInfo info(fullHostName);
  info.setRobotName(robotName);
  const QByteArray serverName = KxQEnv::getIt()->robotDisplayName(myCentralServerId).toUtf8();
  if (code == SIGNAL_SUB_ROBOT_ADDED)
  {
    KxLog::log(KxLog::Normal, "%s[%i]: KxQSubRobotListData::customEvent() SIGNAL_SUB_ROBOT_ADDED "
                              "%s (%s)",
               serverName.constData(), myCentralServerId, robotName.toUtf8().constData(),
               fullHostName.toUtf8().constData());
    if (findIndex(info) >= 0)
      qWarning("%s: KxQSubRobotListData::append() adding duplicate robot %s (%s)",
               serverName.constData(), robotName.toUtf8().constData(),
               fullHostName.toUtf8().constData());
    // Signals go out without the lock: their receivers may connect robots.
    const int row = rowCount();
    beginInsertRows(QModelIndex(), row, row);
    {
      std::lock_guard<QMutex> locker(*mutex());
      myRows.push_back(info);
    }
    endInsertRows();
    postSubjectChanged();
    emit subRobotAdded(fullHostName, robotName);
    return;
  }
  if (findIndex(info.serverHostName(), info.serverPort()) == -1)
  {
    KXQ_ASSERT_TEXT(false, "findIndex(robotServerInfo) >= 0", UNIT);
    qWarning("KxQSubRobotListData cannot find %s (%s) to remove", robotName.toUtf8().constData(),
             fullHostName.toUtf8().constData());
    log();
  }
  KxLog::log(KxLog::Normal, "%s[%i]: KxQSubRobotListData::customEvent() "
                            "SIGNAL_ABOUT_TO_REMOVE_SUB_ROBOT %s (%s)",
             serverName.constData(), myCentralServerId, robotName.toUtf8().constData(),
             fullHostName.toUtf8().constData());
  emit aboutToRemoveSubRobot(fullHostName, robotName);
  doRemoveRobot(fullHostName, robotName);
  postSubjectChanged();
}

void KxQSubRobotListData::doRemoveRobot(const QString& fullServerHostName,
                                        const QString& robotName)
{
  if (!KXQ_ASSERT_TEXT(!robotName.isNull(), "!robotName.isNull()", UNIT))
    return;
  KxLog::log(KxLog::Normal, "KxQSubRobotListData::doRemoveRobot() removing %s (%s)",
             robotName.toUtf8().constData(), fullServerHostName.toUtf8().constData());
  const int row = findIndex(KxQRobotServerInfo::hostOfFullName(fullServerHostName),
                            KxQRobotServerInfo::portOfFullName(fullServerHostName));
  if (row < 0)
  {
    KxLog::log(KxLog::Normal, "KxQSubRobotListData::doRemoveRobot(%s, %s) main entry not found",
               fullServerHostName.toUtf8().constData(), robotName.toUtf8().constData());
    return;
  }
  beginRemoveRows(QModelIndex(), row, row);
  {
    std::lock_guard<QMutex> locker(*mutex());
    myRows.erase(myRows.begin() + row);
  }
  endRemoveRows();
}

void KxQSubRobotListData::removeAll()
{
  const int count = rowCount();
  if (count > 0)
    beginRemoveRows(QModelIndex(), 0, count - 1);
  {
    std::lock_guard<QMutex> locker(*mutex());
    myRows.clear();
  }
  if (count > 0)
    endRemoveRows();
}

void KxQSubRobotListData::setProducer(QObject* producer)
{
  removeAll();
  KxLog::log(KxLog::Normal, "%sKxQSubRobotListData::setProducer() emptied model ", prefix());
  KxQDataSubject::setProducer(producer);
}

void KxQSubRobotListData::destroyLater()
{
  removeAll();
  KxQDataSubject::destroyLater();
}
