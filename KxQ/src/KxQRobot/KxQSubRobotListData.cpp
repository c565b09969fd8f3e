#include "KxQRobot/KxQSubRobotListData.h"

#include "KxQCore/KxQEmitSignalEvent.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQRobot/KxQMainStatus.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include "base/KxLog.h"

#include <QThread>
#include <QtDebug>

#include <algorithm>
#include <mutex>

namespace
{
const char *UNIT = "KxQ/src/KxQRobot/KxQSubRobotListData";
} // namespace

KxQSubRobotListData::KxQSubRobotListData(int centralServerId, QObject *producer)
    : KxQDataSubject(nullptr, "Sub Robot List", producer), myCentralServerId(centralServerId),
      myIsFirstColumnEmpty(false), myIsHoldEvents(false)
{
  KxLog::log(KxLog::Normal, "KxQSubRobotListData::ctor() creating sub robot list for %i",
             centralServerId);
  connect(KxQEnv::getIt(), SIGNAL(robotToolkitInitialized(int, QString)), this,
          SLOT(onRobotToolkitInitialized(int, QString)));
}

KxQSubRobotListData::~KxQSubRobotListData()
{
  KxLog::log(KxLog::Normal, "KxQSubRobotListData::dtor() destroying sub robot list for %i",
             myCentralServerId);
  qDeleteAll(myHeldEvents);
}

int KxQSubRobotListData::toSettingsColumn(int column)
{
  if (column >= 0 && column < COLUMN_COUNT)
    return column;
  KxQ::assertWarning("false", UNIT, __LINE__);
  return -1;
}

int KxQSubRobotListData::fromSettingsColumn(int column)
{
  return toSettingsColumn(column);
}

int KxQSubRobotListData::robotId() const
{
  return myCentralServerId;
}

QString KxQSubRobotListData::prefix() const
{
  return QString::fromUtf8(KxQ::robotName(myCentralServerId));
}

// ---------------------------------------------------------------------------
// Emptying
// ---------------------------------------------------------------------------

void KxQSubRobotListData::emptyRows()
{
  QList<QEvent *> held;
  {
    std::lock_guard<QMutex> locker(*mutex());
    held.swap(myHeldEvents);
  }
  qDeleteAll(held);
  clearRows();
}

void KxQSubRobotListData::clearRows()
{
  QStringList names;
  int rows = 0;
  {
    std::lock_guard<QMutex> locker(*mutex());
    names = myMainStatuses.keys();
    rows = int(mySubRobotList.size());
  }
  for (const QString &name : names)
    detachMainStatus(name);
  if (rows == 0)
    return;
  beginRemoveRows(QModelIndex(), 0, rows - 1);
  {
    std::lock_guard<QMutex> locker(*mutex());
    mySubRobotList.clear();
    myFirstRowByName.clear();
    myRowNames.clear();
  }
  endRemoveRows();
}

void KxQSubRobotListData::removeRefusedRows()
{
  std::vector<KxQRobotServerInfo> rows;
  {
    std::lock_guard<QMutex> locker(*mutex());
    rows = mySubRobotList;
  }
  if (rows.empty())
    return;
  // Each robot's leave is announced one by one, but the rows go in one
  // removal: row by row, a list near the bound held the GUI thread.
  for (const KxQRobotServerInfo &info : rows)
    emit aboutToRemoveSubRobot(info.fullServerHostName(), info.displayName());
  clearRows();
  postSubjectChanged();
}

void KxQSubRobotListData::setProducer(QObject *producer)
{
  // Rows leave with model signals, which belong to the list's own thread.
  if (QThread::currentThread() == thread())
    emptyRows();
  else
    postEvent(new KxQEmitSignalEvent(SIGNAL_EMPTY));
  KxLog::log(KxLog::Normal, "%sKxQSubRobotListData::setProducer() emptied model ",
             prefix().toUtf8().constData());
  {
    std::lock_guard<QMutex> locker(*mutex());
    myRefusal.clear();
  }
  KxQDataSubject::setProducer(producer);
}

void KxQSubRobotListData::destroyLater()
{
  if (QThread::currentThread() == thread())
    emptyRows();
  else
  {
    std::lock_guard<QMutex> locker(*mutex());
    qDeleteAll(myHeldEvents);
    myHeldEvents.clear();
  }
  KxQDataSubject::destroyLater();
}

// ---------------------------------------------------------------------------
// The item model
// ---------------------------------------------------------------------------

QModelIndex KxQSubRobotListData::index(int row, int column, const QModelIndex &parent) const
{
  // A table: no rows under a row.
  if (parent.isValid() || column < 0 || column >= COLUMN_COUNT)
    return QModelIndex();
  std::lock_guard<QMutex> locker(*const_cast<KxQSubRobotListData *>(this)->mutex());
  if (row < 0 || row >= int(mySubRobotList.size()))
    return QModelIndex();
  return createIndex(row, column);
}

QModelIndex KxQSubRobotListData::parent(const QModelIndex &) const
{
  return QModelIndex();
}

int KxQSubRobotListData::rowCount(const QModelIndex &parent) const
{
  if (parent.isValid())
    return 0;
  std::lock_guard<QMutex> locker(*const_cast<KxQSubRobotListData *>(this)->mutex());
  return int(mySubRobotList.size());
}

int KxQSubRobotListData::columnCount(const QModelIndex &) const
{
  return COLUMN_COUNT;
}

QVariant KxQSubRobotListData::data(const QModelIndex &index, int role) const
{
  // A view asks for many roles per item: only these copy the robot's row.
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::UserRole + 1))
    return QVariant();
  KxQRobotServerInfo info;
  {
    std::lock_guard<QMutex> locker(*const_cast<KxQSubRobotListData *>(this)->mutex());
    if (index.row() < 0 || index.row() >= int(mySubRobotList.size()))
      return QVariant();
    info = mySubRobotList[size_t(index.row())];
  }
  if (role == Qt::UserRole + 1)
    return info.displayName();
  if (role != Qt::DisplayRole)
    return QVariant();
  return displayData(info, index);
}

QVariant KxQSubRobotListData::displayData(const KxQRobotServerInfo &info,
                                          const QModelIndex &index) const
{
  switch (index.column())
  {
  case 0:
    return myIsFirstColumnEmpty ? QString("") : info.displayName();
  case 1:
    return info.displayName();
  case 2:
  case 3:
  {
    const KxQMainStatus *mainStatus = myMainStatuses.value(info.displayName()).data();
    if (mainStatus == nullptr)
      return QVariant();
    return index.column() == 2 ? KxQMainStatus::statusText(mainStatus->status())
                               : KxQMainStatus::subStatusText(mainStatus->subStatus());
  }
  default:
    return QVariant();
  }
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
    KxQ::assertWarning("false", UNIT, __LINE__);
    return QVariant();
  }
}

int KxQSubRobotListData::robotServerInfoCount()
{
  std::lock_guard<QMutex> locker(*mutex());
  return int(mySubRobotList.size());
}

KxQRobotServerInfo KxQSubRobotListData::robotServerInfo(int index)
{
  std::lock_guard<QMutex> locker(*mutex());
  if (!KXQ_ASSERT_TEXT((index >= 0) && (index < int(mySubRobotList.size())),
                       "(index >= 0) && (index < (int) mySubRobotList.size())", UNIT))
    return KxQRobotServerInfo();
  return mySubRobotList[size_t(index)];
}

void KxQSubRobotListData::setFirstColumnEmpty(bool isEmpty)
{
  myIsFirstColumnEmpty = isEmpty;
}

// ---------------------------------------------------------------------------
// Lookups
// ---------------------------------------------------------------------------

int KxQSubRobotListData::findIndex(const QString &host, int port)
{
  std::lock_guard<QMutex> locker(*mutex());
  for (size_t i = 0; i < mySubRobotList.size(); ++i)
    if (mySubRobotList[i].serverHostName() == host && mySubRobotList[i].serverPort() == port)
      return int(i);
  return -1;
}

int KxQSubRobotListData::findIndexLocked(const QString &robotName) const
{
  auto it = myFirstRowByName.constFind(robotName);
  return it != myFirstRowByName.constEnd() ? *it : -1;
}

void KxQSubRobotListData::appendRowLocked(const KxQRobotServerInfo &info)
{
  const QString name = info.displayName();
  if (!myFirstRowByName.contains(name))
    myFirstRowByName.insert(name, int(mySubRobotList.size()));
  mySubRobotList.push_back(info);
  myRowNames.push_back(name);
}

void KxQSubRobotListData::eraseRowLocked(int row)
{
  const QString name = myRowNames[size_t(row)];
  mySubRobotList.erase(mySubRobotList.begin() + row);
  myRowNames.erase(myRowNames.begin() + row);
  for (auto it = myFirstRowByName.begin(); it != myFirstRowByName.end(); ++it)
    if (*it > row)
      --*it;
  auto first = myFirstRowByName.find(name);
  if (first == myFirstRowByName.end() || *first != row)
    return;
  // The name's next row, if any, is its first now.
  auto next = std::find(myRowNames.begin() + row, myRowNames.end(), name);
  if (next != myRowNames.end())
    *first = int(next - myRowNames.begin());
  else
    myFirstRowByName.erase(first);
}

int KxQSubRobotListData::findIndex(const QString &robotName)
{
  std::lock_guard<QMutex> locker(*mutex());
  return findIndexLocked(robotName);
}

int KxQSubRobotListData::findIndex(const KxQRobotServerInfo &info)
{
  return findIndex(info.displayName());
}

int KxQSubRobotListData::statusCount(int status)
{
  QStringList names;
  {
    std::lock_guard<QMutex> locker(*mutex());
    for (const KxQRobotServerInfo &info : mySubRobotList)
      names.append(info.displayName());
  }
  int count = 0;
  for (const QString &name : names)
  {
    const KxQMainStatus *mainStatus = myMainStatuses.value(name).data();
    if (mainStatus != nullptr && mainStatus->status() == status)
      ++count;
  }
  return count;
}

void KxQSubRobotListData::log()
{
  std::lock_guard<QMutex> locker(*mutex());
  KxLog::log(KxLog::Normal, "KxQSubRobotListData::log()");
  for (size_t i = 0; i < mySubRobotList.size(); ++i)
    KxLog::log(KxLog::Normal, "   [%i] : %s (%s)", int(i),
               mySubRobotList[i].displayName().toUtf8().constData(),
               mySubRobotList[i].fullServerHostName().toUtf8().constData());
}

// ---------------------------------------------------------------------------
// Robots joining and leaving
// ---------------------------------------------------------------------------

void KxQSubRobotListData::append(const KxQRobotServerInfo &info)
{
  const QByteArray name = info.displayName().toUtf8();
  const QByteArray host = info.fullServerHostName().toUtf8();
  if (isInitialized())
  {
    postOrHoldEvent(new KxQEmitSignalEvent(SIGNAL_SUB_ROBOT_ADDED,
                                           new QVariant(info.fullServerHostName()),
                                           new QVariant(info.displayName())));
    return;
  }
  const QByteArray central = prefix().toUtf8();
  std::lock_guard<QMutex> locker(*mutex());
  const int row = findIndexLocked(info.displayName());
  if (row < 0)
  {
    KxLog::log(KxLog::Normal, "%sKxQSubRobotListData::append() appending robot %s (%s)",
               central.constData(), name.constData(), host.constData());
    appendRowLocked(info);
    return;
  }
  const KxQRobotServerInfo previous = mySubRobotList[size_t(row)];
  qWarning("%sKxQSubRobotListData::append() overwriting robot %s (%s)", central.constData(),
           name.constData(), host.constData());
  qWarning("%sKxQSubRobotListData::append() previous was %s (%s)", central.constData(),
           previous.displayName().toUtf8().constData(),
           previous.fullServerHostName().toUtf8().constData());
  mySubRobotList[size_t(row)] = info;
  // The row's cells are signalled on the list's own thread.
  postEvent(new KxQEmitSignalEvent(SIGNAL_SUB_ROBOT_CHANGED, new QVariant(info.displayName())));
  qWarning("%sKxQSubRobotListData::append() new is %s (%s)", central.constData(), name.constData(),
           host.constData());
}

void KxQSubRobotListData::remove(const KxQRobotServerInfo &info)
{
  if (findIndex(info) == -1)
  {
    qWarning("KxQSubRobotListData::remove cannot find %s (%s), posting event anyway",
             info.displayName().toUtf8().constData(),
             info.fullServerHostName().toUtf8().constData());
    // Not the whole list: a list refused as it comes may miss each of its
    // rows, and a dump per row would grow with the square of the list.
  }
  postOrHoldEvent(new KxQEmitSignalEvent(SIGNAL_ABOUT_TO_REMOVE_SUB_ROBOT,
                                         new QVariant(info.fullServerHostName()),
                                         new QVariant(info.displayName())));
}

void KxQSubRobotListData::setRefusal(const QString &text)
{
  {
    std::lock_guard<QMutex> locker(*mutex());
    myRefusal = text;
  }
  postOrHoldEvent(new KxQEmitSignalEvent(SIGNAL_LIST_REFUSED, new QVariant(text)));
}

QString KxQSubRobotListData::refusal()
{
  std::lock_guard<QMutex> locker(*mutex());
  return myRefusal;
}

void KxQSubRobotListData::postOrHoldEvent(QEvent *event)
{
  {
    std::lock_guard<QMutex> locker(*mutex());
    if (myIsHoldEvents && !testFlags(FLAG_DELETE_PENDING))
    {
      myHeldEvents.append(event);
      return;
    }
  }
  postEvent(event);
}

void KxQSubRobotListData::holdEvents()
{
  std::lock_guard<QMutex> locker(*mutex());
  myIsHoldEvents = true;
}

void KxQSubRobotListData::releaseHeldEvents()
{
  QList<QEvent *> held;
  {
    std::lock_guard<QMutex> locker(*mutex());
    myIsHoldEvents = false;
    held.swap(myHeldEvents);
  }
  for (QEvent *event : held)
    postOrHoldEvent(event);
}

void KxQSubRobotListData::customEvent(QEvent *event)
{
  if (!KXQ_ASSERT_TEXT(event != nullptr, "evt != NULL", UNIT))
    return;
  if (event->type() != QEvent::Type(KxQEmitSignalEvent::EVENT_TYPE))
  {
    KxQDataSubject::customEvent(event);
    return;
  }
  KxQEmitSignalEvent *signalEvent = static_cast<KxQEmitSignalEvent *>(event);
  const int code = signalEvent->mySignalCode;
  if (testFlags(FLAG_DELETE_PENDING) && code != SIGNAL_DESTROY)
  {
    qDebug("%sKxQSubRobotListData::customEvent() signal event id = %i while delete pending, "
           "dropping event...",
           prefix().toUtf8().constData(), code);
    return;
  }
  // A join or a leave carries the full host name and the robot name.
  QString fullHost;
  QString name;
  if (code == SIGNAL_SUB_ROBOT_ADDED || code == SIGNAL_ABOUT_TO_REMOVE_SUB_ROBOT)
  {
    if (!KXQ_ASSERT_TEXT(signalEvent->myArg1 != nullptr && signalEvent->myArg2 != nullptr,
                         "(signalEvent->getSignalParam() != NULL) && "
                         "(signalEvent->getSignalParam2() != NULL)",
                         UNIT))
      return;
    fullHost = signalEvent->myArg1->toString();
    name = signalEvent->myArg2->toString();
  }
  const KxQRobotServerInfo info(KxQRobotServerInfo::hostOfFullName(fullHost),
                                KxQRobotServerInfo::portOfFullName(fullHost), name);
  switch (code)
  {
  case SIGNAL_SUB_ROBOT_ADDED:
  {
    const QByteArray central = KxQEnv::getIt()->robotDisplayName(myCentralServerId).toUtf8();
    KxLog::log(KxLog::Normal,
               "%s[%i]: KxQSubRobotListData::customEvent() SIGNAL_SUB_ROBOT_ADDED %s (%s)",
               central.constData(), myCentralServerId, name.toUtf8().constData(),
               fullHost.toUtf8().constData());
    if (findIndex(name) >= 0)
      qWarning("%s: KxQSubRobotListData::append() adding duplicate robot %s (%s)",
               central.constData(), name.toUtf8().constData(), fullHost.toUtf8().constData());
    const int row = rowCount();
    beginInsertRows(QModelIndex(), row, row);
    {
      std::lock_guard<QMutex> locker(*mutex());
      appendRowLocked(info);
    }
    endInsertRows();
    postSubjectChanged();
    emit subRobotAdded(fullHost, name);
    break;
  }
  case SIGNAL_ABOUT_TO_REMOVE_SUB_ROBOT:
  {
    if (!KXQ_ASSERT_TEXT(findIndex(info) >= 0, "findIndex(robotServerInfo) >= 0", UNIT))
    {
      qWarning("KxQSubRobotListData cannot find %s (%s) to remove", name.toUtf8().constData(),
               fullHost.toUtf8().constData());
    }
    KxLog::log(KxLog::Normal,
               "%s[%i]: KxQSubRobotListData::customEvent() SIGNAL_ABOUT_TO_REMOVE_SUB_ROBOT %s "
               "(%s)",
               KxQEnv::getIt()->robotDisplayName(myCentralServerId).toUtf8().constData(),
               myCentralServerId, name.toUtf8().constData(), fullHost.toUtf8().constData());
    emit aboutToRemoveSubRobot(fullHost, name);
    doRemoveRobot(fullHost, name);
    postSubjectChanged();
    break;
  }
  case SIGNAL_SUB_ROBOT_CHANGED:
  {
    const int row =
        signalEvent->myArg1 != nullptr ? findIndex(signalEvent->myArg1->toString()) : -1;
    if (row >= 0)
      emit dataChanged(index(row, 0), index(row, COLUMN_COUNT - 1));
    break;
  }
  case SIGNAL_EMPTY:
    emptyRows();
    break;
  case SIGNAL_LIST_REFUSED:
    removeRefusedRows();
    emit listRefused(signalEvent->myArg1 != nullptr ? signalEvent->myArg1->toString() : QString());
    break;
  default:
    KxQDataSubject::customEvent(event);
    break;
  }
}

void KxQSubRobotListData::doRemoveRobot(const QString &fullServerHostName, const QString &robotName)
{
  if (!KXQ_ASSERT_TEXT(!robotName.isNull(), "!robotName.isNull()", UNIT))
    return;
  KxLog::log(KxLog::Normal, "KxQSubRobotListData::doRemoveRobot() removing %s (%s)",
             robotName.toUtf8().constData(), fullServerHostName.toUtf8().constData());
  // Matched by host and port: the name may have changed.
  const int row = findIndex(KxQRobotServerInfo::hostOfFullName(fullServerHostName),
                            KxQRobotServerInfo::portOfFullName(fullServerHostName));
  if (row >= 0)
  {
    beginRemoveRows(QModelIndex(), row, row);
    {
      std::lock_guard<QMutex> locker(*mutex());
      eraseRowLocked(row);
    }
    endRemoveRows();
  }
  detachMainStatus(robotName);
  if (row < 0)
    KxLog::log(KxLog::Normal, "KxQSubRobotListData::doRemoveRobot(%s, %s) main entry not found",
               fullServerHostName.toUtf8().constData(), robotName.toUtf8().constData());
}

// ---------------------------------------------------------------------------
// Main statuses
// ---------------------------------------------------------------------------

void KxQSubRobotListData::onRobotToolkitInitialized(int robotId, QString robotName)
{
  KxQRobotToolkit *toolkit = KxQEnv::getIt()->getRobotToolkit(robotId);
  if (toolkit == nullptr || toolkit->centralServerId() != myCentralServerId)
    return;
  // The toolkit is known: a look-up by name walks every robot's toolkit.
  attachMainStatus(robotName, robotId);
  KxQMainStatus *mainStatus = myMainStatuses.value(robotName).data();
  if (mainStatus != nullptr)
    updateMainStatusRow(mainStatus);
}

void KxQSubRobotListData::attachMainStatus(const QString &robotName, int robotId)
{
  if (myCentralServerId == KxQ::NULL_ROBOT_ID)
    return;
  KxQEnv *env = KxQEnv::getIt();
  if (robotId == KxQ::NULL_ROBOT_ID)
    robotId = env->subRobotId(robotName, myCentralServerId);
  KxQRobotToolkit *toolkit =
      robotId != KxQ::NULL_ROBOT_ID ? env->getRobotToolkit(robotId) : nullptr;
  if (toolkit == nullptr)
    return;
  detachMainStatus(robotName);
  KxQMainStatus *mainStatus = toolkit->getMainStatus();
  myMainStatuses.insert(robotName, mainStatus);
  if (mainStatus == nullptr)
    return;
  connect(mainStatus, SIGNAL(statusChanged()), this, SLOT(onMainStatusChanged()));
  connect(mainStatus, SIGNAL(subStatusChanged()), this, SLOT(onMainSubStatusChanged()));
}

void KxQSubRobotListData::detachMainStatus(const QString &robotName)
{
  auto it = myMainStatuses.find(robotName);
  if (it == myMainStatuses.end())
    return;
  if (!it->isNull())
    disconnect(it->data(), nullptr, this, nullptr);
  myMainStatuses.erase(it);
}

void KxQSubRobotListData::onMainStatusChanged()
{
  KxQMainStatus *mainStatus = qobject_cast<KxQMainStatus *>(sender());
  if (!KXQ_ASSERT_TEXT(mainStatus != nullptr, "mainStatus != NULL", UNIT))
    return;
  updateMainStatusRow(mainStatus);
}

void KxQSubRobotListData::onMainSubStatusChanged()
{
  onMainStatusChanged();
}

void KxQSubRobotListData::updateMainStatusRow(KxQMainStatus *mainStatus)
{
  if (mainStatus == nullptr)
    return;
  // The row of the status's robot, found by the robot's name: asking the
  // environment for each row's robot walks every toolkit once per row, for
  // every status change of a thousand robots.
  KxQRobotToolkit *toolkit = KxQEnv::getIt()->getRobotToolkit(mainStatus->robotId());
  if (toolkit == nullptr || toolkit->centralServerId() != myCentralServerId)
    return;
  const int row = findIndex(toolkit->robotName());
  if (row >= 0)
    emit dataChanged(index(row, 0), index(row, COLUMN_COUNT - 1));
}
