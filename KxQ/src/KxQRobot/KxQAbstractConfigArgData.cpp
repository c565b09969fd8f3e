#include "KxQRobot/KxQAbstractConfigArgData.h"

#include "KxQArgModel/KxQArgFindParamNameVisitor.h"
#include "KxQArgModel/KxQArgModel.h"
#include "KxQArgModel/KxQArgModelAbstractVisitor.h"
#include "KxQCore/KxQConfigArg.h"
#include "KxQCore/KxQEmitSignalEvent.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPostBatch.h"
#include "KxQRobot/KxQConfigArgEvent.h"

#include "config/KxConfigArg.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMimeData>
#include <QtDebug>

#include <cctype>
#include <condition_variable>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <thread>

namespace
{
const char *UNIT = "KxQRobot/KxQAbstractConfigArgData";

QString argNameOf(const KxConfigArg &arg)
{
  return QString::fromUtf8(arg.getName());
}

QString parentPathOf(const KxConfigArg &arg)
{
  return QString::fromUtf8(arg.getParentPathName('|').c_str());
}

/// Requests applied in one loop turn at least, and the time after which
/// the rest waits for the next turn.
const size_t MIN_REQUESTS_PER_TURN = 256;
const qint64 TURN_BUDGET_MS = 10;
/// Adds to one section taken as one insertion at most.
const size_t MAX_ADDS_AT_ONCE = 4096;

QEvent::Type applyEventType()
{
  static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
  return type;
}

/// The request to add a parameter to a section, or null.
KxQConfigArgEvent *addRequestOf(QEvent *event)
{
  if (event->type() != QEvent::Type(KxQConfigArgEvent::EVENT_TYPE))
    return nullptr;
  KxQConfigArgEvent *request = dynamic_cast<KxQConfigArgEvent *>(event);
  return request != nullptr && request->code() == KxQAbstractConfigArgData::ADD_CODE ? request
                                                                                     : nullptr;
}

/// Applied requests handed to a worker to free, at least: below this
/// they are freed where they were applied.
const size_t SPENT_HANDOFF = 64;

/// True when the parameter and its children carry only plain values (no
/// user data, which may share links with the model's parameters).
bool isPlainArg(const KxConfigArg &arg)
{
  if (arg.getUserData() != nullptr)
    return false;
  const size_t count = arg.getArgCount();
  for (size_t i = 0; i < count; ++i)
  {
    const KxConfigArg *child = arg.getArg(i);
    if (child != nullptr && !isPlainArg(*child))
      return false;
  }
  return true;
}

/// Frees the applied requests. The parameters in them were made by the
/// thread that posted them; freeing many of those here would wait on that
/// thread's allocations while it still posts, so the plain ones of a large
/// turn are returned, for a worker to free.
std::vector<QEvent *> releaseSpentRequests(std::vector<QEvent *> &spent)
{
  std::vector<QEvent *> handed;
  if (spent.empty())
    return handed;
  if (spent.size() >= SPENT_HANDOFF)
  {
    handed.reserve(spent.size());
    for (QEvent *&request : spent)
    {
      const KxQConfigArgEvent *argRequest =
          request->type() == QEvent::Type(KxQConfigArgEvent::EVENT_TYPE)
              ? dynamic_cast<const KxQConfigArgEvent *>(request)
              : nullptr;
      if (argRequest != nullptr && isPlainArg(argRequest->myArg))
      {
        handed.push_back(request);
        request = nullptr;
      }
    }
  }
  for (QEvent *request : spent)
    delete request;
  spent.clear();
  return handed;
}

/// A name as the parameter lists compare them: without regard to case.
std::string lowerRequestName(const char *name)
{
  std::string lower(name != nullptr ? name : "");
  for (char &c : lower)
    c = char(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}
} // namespace

/// One thread that frees handed-over requests; it frees what it holds
/// before it ends.
class KxQAbstractConfigArgData::SpentFreer
{
public:
  ~SpentFreer()
  {
    {
      std::lock_guard<std::mutex> locker(myMutex);
      myIsStopping = true;
    }
    myWake.notify_all();
    if (myThread.joinable())
      myThread.join();
  }

  void hand(std::vector<QEvent *> requests)
  {
    {
      std::lock_guard<std::mutex> locker(myMutex);
      myBatches.push_back(std::move(requests));
      if (!myThread.joinable())
        myThread = std::thread(&SpentFreer::run, this);
    }
    myWake.notify_all();
  }

private:
  void run()
  {
    for (;;)
    {
      std::vector<QEvent *> batch;
      {
        std::unique_lock<std::mutex> locker(myMutex);
        myWake.wait(locker, [this] { return myIsStopping || !myBatches.empty(); });
        if (myBatches.empty())
          return;
        batch = std::move(myBatches.front());
        myBatches.pop_front();
      }
      for (QEvent *request : batch)
        delete request;
    }
  }

  std::mutex myMutex;
  std::condition_variable myWake;
  std::deque<std::vector<QEvent *>> myBatches;
  bool myIsStopping = false;
  std::thread myThread;
};

KxQAbstractConfigArgData::KxQAbstractConfigArgData(int robotId, QObject *producer,
                                                   const QString &objectName)
    : KxQDataSubject(nullptr, nullptr, nullptr, false), myRobotId(robotId), myArgModel(nullptr),
      myIsApplyPosted(false), myIsApplying(false)
{
  myArgModel = new KxQArgModel(robotId, 0, -1, this);
  setObjectName(objectName);
  setProducer(producer);
  myArgModel->setData(QModelIndex(), false, KxQArgModel::EDITABLE_ROLE);
  connectArgModel();
}

KxQAbstractConfigArgData::~KxQAbstractConfigArgData()
{
  for (QEvent *request : mySpentRequests)
    delete request;
  for (QEvent *request : myTakenRequests)
    delete request;
  std::lock_guard<std::mutex> locker(myRequestMutex);
  for (QEvent *request : myRequests)
    delete request;
}

KxQArgModel *KxQAbstractConfigArgData::argModel() const
{
  return myArgModel;
}

QModelIndex KxQAbstractConfigArgData::firstColumn(const QModelIndex &index)
{
  return index.isValid() && index.column() != 0 ? index.sibling(index.row(), 0) : index;
}

// ---------------------------------------------------------------------------
// Index translation: both models use the parameter as internal pointer.

QModelIndex KxQAbstractConfigArgData::mapToArgModel(const QModelIndex &index) const
{
  if (!index.isValid())
    return QModelIndex();
  return myArgModel->indexForArg(index.row(), index.column(),
                                 static_cast<KxConfigArg *>(index.internalPointer()));
}

QModelIndex KxQAbstractConfigArgData::mapFromArgModel(const QModelIndex &argIndex) const
{
  if (!argIndex.isValid())
    return QModelIndex();
  return createIndex(argIndex.row(), argIndex.column(), argIndex.internalPointer());
}

QItemSelection
KxQAbstractConfigArgData::mapSelectionFromArgModel(const QItemSelection &selection) const
{
  QItemSelection result;
  for (const QItemSelectionRange &range : selection)
    result.append(QItemSelectionRange(mapFromArgModel(range.topLeft()),
                                      mapFromArgModel(range.bottomRight())));
  return result;
}

QItemSelection
KxQAbstractConfigArgData::mapSelectionToArgModel(const QItemSelection &selection) const
{
  QItemSelection result;
  for (const QItemSelectionRange &range : selection)
    result.append(
        QItemSelectionRange(mapToArgModel(range.topLeft()), mapToArgModel(range.bottomRight())));
  return result;
}

// ---------------------------------------------------------------------------
// Item model

QModelIndex KxQAbstractConfigArgData::index(int row, int column, const QModelIndex &parent) const
{
  return mapFromArgModel(myArgModel->index(row, column, mapToArgModel(parent)));
}

QModelIndex KxQAbstractConfigArgData::parent(const QModelIndex &child) const
{
  return mapFromArgModel(myArgModel->parent(mapToArgModel(child)));
}

int KxQAbstractConfigArgData::rowCount(const QModelIndex &parent) const
{
  if (!KXQ_ASSERT_TEXT(!parent.isValid() || parent.model() == this,
                       "!parent.isValid() || parent.model() == this", UNIT))
    return 0;
  return myArgModel->rowCount(mapToArgModel(parent));
}

int KxQAbstractConfigArgData::columnCount(const QModelIndex &parent) const
{
  if (!KXQ_ASSERT_TEXT(!parent.isValid() || parent.model() == this,
                       "!parent.isValid() || parent.model() == this", UNIT))
    return 0;
  return myArgModel->columnCount(mapToArgModel(parent));
}

bool KxQAbstractConfigArgData::hasChildren(const QModelIndex &parent) const
{
  if (!KXQ_ASSERT_TEXT(!parent.isValid() || parent.model() == this,
                       "!parent.isValid() || parent.model() == this", UNIT))
    return false;
  return myArgModel->hasChildren(mapToArgModel(parent));
}

QVariant KxQAbstractConfigArgData::data(const QModelIndex &index, int role) const
{
  if (!KXQ_ASSERT_TEXT(!index.isValid() || index.model() == this,
                       "!index.isValid() || index.model() == this", UNIT))
    return QVariant();
  return myArgModel->data(mapToArgModel(index), role);
}

bool KxQAbstractConfigArgData::setData(const QModelIndex &index, const QVariant &value, int role)
{
  if (!KXQ_ASSERT_TEXT(!index.isValid() || index.model() == this,
                       "!index.isValid() || index.model() == this", UNIT))
    return false;
  return myArgModel->setData(mapToArgModel(index), value, role);
}

bool KxQAbstractConfigArgData::setItemData(const QModelIndex &index,
                                           const QMap<int, QVariant> &roles)
{
  if (!KXQ_ASSERT_TEXT(!index.isValid() || index.model() == this,
                       "!index.isValid() || index.model() == this", UNIT))
    return false;
  return myArgModel->setItemData(mapToArgModel(index), roles);
}

Qt::ItemFlags KxQAbstractConfigArgData::flags(const QModelIndex &index) const
{
  if (!KXQ_ASSERT_TEXT(!index.isValid() || index.model() == this,
                       "!index.isValid() || index.model() == this", UNIT))
    return Qt::NoItemFlags;
  return myArgModel->flags(mapToArgModel(index));
}

QVariant KxQAbstractConfigArgData::headerData(int section, Qt::Orientation orientation,
                                              int role) const
{
  return myArgModel->headerData(section, orientation, role);
}

bool KxQAbstractConfigArgData::setHeaderData(int section, Qt::Orientation orientation,
                                             const QVariant &value, int role)
{
  return myArgModel->setHeaderData(section, orientation, value, role);
}

bool KxQAbstractConfigArgData::insertRows(int row, int count, const QModelIndex &parent)
{
  if (!KXQ_ASSERT_TEXT(!parent.isValid() || parent.model() == this,
                       "!parent.isValid() || parent.model() == this", UNIT))
    return false;
  return myArgModel->insertRows(row, count, mapToArgModel(parent));
}

bool KxQAbstractConfigArgData::removeRows(int row, int count, const QModelIndex &parent)
{
  if (!KXQ_ASSERT_TEXT(!parent.isValid() || parent.model() == this,
                       "!parent.isValid() || parent.model() == this", UNIT))
    return false;
  return myArgModel->removeRows(row, count, mapToArgModel(parent));
}

void KxQAbstractConfigArgData::sort(int column, Qt::SortOrder order)
{
  myArgModel->sort(column, order);
}

QStringList KxQAbstractConfigArgData::mimeTypes() const
{
  return myArgModel->mimeTypes();
}

QMimeData *KxQAbstractConfigArgData::mimeData(const QModelIndexList &indexes) const
{
  QModelIndexList mapped;
  for (const QModelIndex &index : indexes)
    mapped.append(mapToArgModel(index));
  return myArgModel->mimeData(mapped);
}

QSize KxQAbstractConfigArgData::span(const QModelIndex &index) const
{
  return myArgModel->span(mapToArgModel(index));
}

// ---------------------------------------------------------------------------
// Data subject

void KxQAbstractConfigArgData::clearProducer()
{
  KxQDataSubject::clearProducer();
  clearArgs();
}

void KxQAbstractConfigArgData::destroyLater()
{
  // The inner model's reset reaches the views through this model.
  clearArgs();
  KxQDataSubject::destroyLater();
}

int KxQAbstractConfigArgData::robotId() const
{
  return myRobotId;
}

void KxQAbstractConfigArgData::postRequest(QEvent *event)
{
  if (event == nullptr)
    return;
  {
    std::lock_guard<std::mutex> locker(myRequestMutex);
    myRequests.push_back(event);
    if (myIsApplyPosted)
      return;
    myIsApplyPosted = true;
  }
  KxQPostBatch::post(this, new QEvent(applyEventType()));
}

void KxQAbstractConfigArgData::postApply()
{
  {
    std::lock_guard<std::mutex> locker(myRequestMutex);
    if (myIsApplyPosted)
      return;
    myIsApplyPosted = true;
  }
  KxQPostBatch::post(this, new QEvent(applyEventType()));
}

bool KxQAbstractConfigArgData::event(QEvent *event)
{
  if (event->type() == applyEventType())
  {
    {
      std::lock_guard<std::mutex> locker(myRequestMutex);
      myIsApplyPosted = false;
    }
    applyRequests(false);
    return true;
  }
  // Whatever was posted after the requests finds them applied.
  if (event->type() >= QEvent::User && !myIsApplying)
    applyRequests(true);
  return KxQDataSubject::event(event);
}

void KxQAbstractConfigArgData::applyRequests(bool isAll)
{
  // A request whose signals lead back here is applied where it stands.
  if (myIsApplying)
    return;
  myIsApplying = true;
  QElapsedTimer clock;
  clock.start();
  size_t applied = 0;
  bool isRest = false;
  for (;;)
  {
    if (myTakenRequests.empty())
    {
      std::lock_guard<std::mutex> locker(myRequestMutex);
      if (myRequests.empty())
        break;
      myTakenRequests.insert(myTakenRequests.end(), myRequests.begin(), myRequests.end());
      myRequests.clear();
    }
    if (!isAll && applied >= MIN_REQUESTS_PER_TURN && clock.elapsed() >= TURN_BUDGET_MS)
    {
      isRest = true;
      break;
    }
    applied += applyFrontRequests();
  }
  myIsApplying = false;
  std::vector<QEvent *> handed = releaseSpentRequests(mySpentRequests);
  if (!handed.empty())
  {
    if (!mySpentFreer)
      mySpentFreer.reset(new SpentFreer);
    mySpentFreer->hand(std::move(handed));
  }
  if (isRest)
    postApply();
}

size_t KxQAbstractConfigArgData::applyFrontRequests()
{
  QEvent *front = myTakenRequests.front();
  KxQConfigArgEvent *firstAdd = addRequestOf(front);
  if (firstAdd == nullptr)
  {
    myTakenRequests.pop_front();
    mySpentRequests.push_back(front);
    QCoreApplication::sendEvent(this, front);
    return 1;
  }
  // The adds to one section that follow each other.
  size_t count = 1;
  while (count < myTakenRequests.size() && count < MAX_ADDS_AT_ONCE)
  {
    KxQConfigArgEvent *next = addRequestOf(myTakenRequests[count]);
    if (next == nullptr || next->myPath != firstAdd->myPath)
      break;
    ++count;
  }
  if (count == 1)
  {
    myTakenRequests.pop_front();
    mySpentRequests.push_back(front);
    QCoreApplication::sendEvent(this, front);
    return 1;
  }
  std::vector<QEvent *> owned;
  owned.reserve(count);
  for (size_t i = 0; i < count; ++i)
  {
    owned.push_back(myTakenRequests.front());
    mySpentRequests.push_back(myTakenRequests.front());
    myTakenRequests.pop_front();
  }
  const QString sectionName = firstAdd->myPath;
  std::vector<const KxConfigArg *> run;
  std::set<std::string> runNames;
  auto addRun = [&]
  {
    if (run.empty())
      return;
    const QModelIndex parentIndex = findSectionIndex(sectionName, KxQArgModel::NAME_COLUMN);
    myArgModel->addRows(run, mapToArgModel(parentIndex));
    run.clear();
    runNames.clear();
  };
  for (QEvent *request : owned)
  {
    const KxConfigArg &arg = static_cast<KxQConfigArgEvent *>(request)->myArg;
    // A subclass's own handling of a parameter sees the ones before it.
    if (!runNames.insert(lowerRequestName(arg.getName())).second)
      addRun();
    if (updateExisting(arg))
      continue;
    if (run.empty() && !findSectionIndex(sectionName, KxQArgModel::NAME_COLUMN).isValid())
    {
      add(arg, sectionName);
      continue;
    }
    run.push_back(&arg);
  }
  addRun();
  return count;
}

void KxQAbstractConfigArgData::customEvent(QEvent *event)
{
  if (!KXQ_ASSERT_TEXT(event != nullptr, "evt != NULL", UNIT))
    return;
  if (event->type() == QEvent::Type(KxQEmitSignalEvent::EVENT_TYPE))
  {
    KxQEmitSignalEvent *signalEvent = dynamic_cast<KxQEmitSignalEvent *>(event);
    if (!KXQ_ASSERT_TEXT(signalEvent != nullptr, "signalEvent != NULL", UNIT))
      return;
    switch (signalEvent->mySignalCode)
    {
    case ADD_SECTION_CODE:
    {
      const QVariantList args =
          signalEvent->myArg1 != nullptr ? signalEvent->myArg1->toList() : QVariantList();
      if (args.size() == 4)
        addSection(args.at(0).toString(), args.at(1).toString(), args.at(2).toString(),
                   args.at(3).toString());
      return;
    }
    case CLEAR_CODE:
      clearArgs();
      return;
    case SET_INITIALIZED_CODE:
      if (signalEvent->myArg1 != nullptr)
        setInitialized(signalEvent->myArg1->toBool());
      return;
    default:
      break;
    }
  }
  else if (event->type() == QEvent::Type(KxQConfigArgEvent::EVENT_TYPE))
  {
    KxQConfigArgEvent *argEvent = dynamic_cast<KxQConfigArgEvent *>(event);
    if (!KXQ_ASSERT_TEXT(argEvent != nullptr, "argEvent != NULL", UNIT))
      return;
    switch (argEvent->code())
    {
    case ADD_CODE:
      add(argEvent->myArg, argEvent->myPath);
      return;
    case UPDATE_CODE:
      update(argEvent->myArg, argEvent->myPath);
      return;
    case UPDATE_DEFAULT_CODE:
      if (argEvent->myValue != nullptr)
        updateDefault(argEvent->myArg, argEvent->myPath, *argEvent->myValue);
      return;
    case ARG_VALUE_CODE:
      setArgValue(argEvent->myArg, argEvent->myPath.toInt(),
                  argEvent->myValue != nullptr ? *argEvent->myValue : QVariant());
      return;
    default:
      break;
    }
  }
  KxQDataSubject::customEvent(event);
}

// ---------------------------------------------------------------------------
// Posted requests

void KxQAbstractConfigArgData::postAddSection(const QString &sectionName, const QString &comment,
                                              const QString &categoryName,
                                              const QString &displayName)
{
  const QVariantList args = {sectionName, comment, categoryName,
                             displayName.isEmpty() ? sectionName : displayName};
  postRequest(new KxQEmitSignalEvent(ADD_SECTION_CODE, new QVariant(args)));
}

void KxQAbstractConfigArgData::postAdd(const KxConfigArg &arg, const QString &sectionName)
{
  postRequest(new KxQConfigArgEvent(arg, sectionName, new QVariant(int(ADD_CODE))));
}

void KxQAbstractConfigArgData::postUpdate(const KxConfigArg &arg, const QString &path)
{
  postRequest(new KxQConfigArgEvent(arg, path, new QVariant(int(UPDATE_CODE))));
}

void KxQAbstractConfigArgData::postUpdateDefault(const KxConfigArg &arg, const QString &path,
                                                 const QVariant &value)
{
  postRequest(new KxQConfigArgEvent(arg, path, new QVariant(int(UPDATE_DEFAULT_CODE)),
                                    new QVariant(value)));
}

void KxQAbstractConfigArgData::postClear()
{
  postRequest(new KxQEmitSignalEvent(CLEAR_CODE));
}

void KxQAbstractConfigArgData::postSetInitialized(bool isInitialized)
{
  postRequest(new KxQEmitSignalEvent(SET_INITIALIZED_CODE, new QVariant(isInitialized)));
}

void KxQAbstractConfigArgData::postArgValue(const KxConfigArg &arg, int column,
                                            const QVariant &value)
{
  postRequest(new KxQConfigArgEvent(arg, QString::number(column), new QVariant(int(ARG_VALUE_CODE)),
                                    new QVariant(value)));
}

// ---------------------------------------------------------------------------
// Lookups

QModelIndex KxQAbstractConfigArgData::findSectionIndex(const QString &name, int column)
{
  if (name.isEmpty())
    return QModelIndex();
  if (!KXQ_ASSERT_TEXT(column >= 0, "column >= 0", UNIT))
    return QModelIndex();
  if (column == KxQArgModel::NAME_COLUMN && myLastSection.isValid() &&
      myLastSection.data(Qt::DisplayRole).toString() == name)
    return mapFromArgModel(myLastSection);
  const int categories = myArgModel->rowCount();
  for (int i = 0; i < categories; ++i)
  {
    const QModelIndex category = myArgModel->index(i, 0);
    const int sections = myArgModel->rowCount(category);
    for (int j = 0; j < sections; ++j)
    {
      const QModelIndex si = myArgModel->index(j, column, category);
      if (!KXQ_ASSERT_TEXT(si.isValid(), "si.isValid()", UNIT))
        continue;
      if (si.data(Qt::DisplayRole).toString() == name)
      {
        if (column == KxQArgModel::NAME_COLUMN)
          myLastSection = si;
        return mapFromArgModel(si);
      }
    }
  }
  return QModelIndex();
}

QModelIndex KxQAbstractConfigArgData::findArgIndex(const QString &name, const QString &path)
{
  QString usedPath = path;
  if (usedPath.isEmpty())
  {
    if (KxConfigArg *arg = findParam(name))
      usedPath = parentPathOf(*arg);
  }
  return mapFromArgModel(myArgModel->findIndexByPath(name, usedPath));
}

QModelIndex KxQAbstractConfigArgData::findChildIndex(const QString &name, const QModelIndex &parent)
{
  if (name.isEmpty())
    return QModelIndex();
  if (parent.isValid())
  {
    if (!KXQ_ASSERT_TEXT(parent.model() == this, "parentIndex.model() == this", UNIT))
      return QModelIndex();
    KxConfigArg *parentArg = static_cast<KxConfigArg *>(parent.internalPointer());
    if (!KXQ_ASSERT_TEXT(parentArg != nullptr, "parentArg != NULL", UNIT))
      return QModelIndex();
    const int row = parentArg->findIndex(name.toUtf8().constData());
    if (row < 0)
      return QModelIndex();
    return index(row, 0, firstColumn(parent));
  }
  const int rows = rowCount();
  for (int i = 0; i < rows; ++i)
  {
    const QModelIndex category = index(i, KxQArgModel::NAME_COLUMN);
    if (category.data(Qt::DisplayRole).toString() == name)
      return category;
  }
  return QModelIndex();
}

bool KxQAbstractConfigArgData::setArgValue(const KxConfigArg &arg, int column,
                                           const QVariant &value)
{
  const QModelIndex sectionIndex = findSectionIndex(argNameOf(arg), KxQArgModel::NAME_COLUMN);
  if (!KXQ_ASSERT_TEXT(sectionIndex.isValid(), "sectionIndex.isValid()", UNIT))
    return false;
  const QModelIndex target = index(sectionIndex.row(), column, sectionIndex.parent());
  if (!target.isValid())
    return false;
  if (column == KxQArgModel::DESCRIPTION_COLUMN)
  {
    // A section's comment is its description, which the parameter model
    // does not edit.
    KxConfigArg *sectionArg = static_cast<KxConfigArg *>(target.internalPointer());
    const QByteArray text = value.toString().toUtf8();
    if (qstrcmp(sectionArg->getDescription(), text.constData()) == 0)
      return false;
    sectionArg->setDescription(text.constData());
    emit dataChanged(target, target);
    return true;
  }
  return myArgModel->setData(mapToArgModel(target), value, Qt::EditRole);
}

bool KxQAbstractConfigArgData::hasListeners(const QString &itemName, const QString &path)
{
  if (!KXQ_ASSERT_TEXT(!itemName.isEmpty(), "!KxQ::isStringEmpty(itemName)", UNIT))
    return false;
  const QModelIndex found = findArgIndex(itemName, path);
  if (!KXQ_ASSERT_TEXT(found.isValid(), "index.isValid()", UNIT))
    return false;
  return myArgModel->data(mapToArgModel(found), KxQArgModel::HAS_LISTENERS_ROLE).toBool();
}

bool KxQAbstractConfigArgData::updateExisting(const KxConfigArg &)
{
  return false;
}

KxQArgModel *KxQAbstractConfigArgData::cloneArgModel()
{
  KxQArgModel *cloned = myArgModel->clone();
  KXQ_ASSERT_TEXT(cloned != nullptr, "clonedArgModel != NULL", UNIT);
  return cloned;
}

std::list<KxConfigArg> KxQAbstractConfigArgData::copyArgValues() const
{
  return myArgModel->copyArgValues();
}

void KxQAbstractConfigArgData::log(const QString &name)
{
  myArgModel->log(name);
}

KxConfigArg *KxQAbstractConfigArgData::findParam(const QString &name, int type)
{
  KxQArgFindParamNameVisitor visitor(name);
  if (type != -1)
    visitor.setTypeFilter(type);
  myArgModel->visit(&visitor);
  return visitor.getFoundArg();
}

KxConfigArg *KxQAbstractConfigArgData::argForIndex(const QModelIndex &index)
{
  if (!KXQ_ASSERT_TEXT(index.isValid(), "index.isValid()", UNIT))
    return nullptr;
  if (!KXQ_ASSERT_TEXT(index.model() == this, "index.model() == this", UNIT))
    return nullptr;
  return static_cast<KxConfigArg *>(index.internalPointer());
}

// ---------------------------------------------------------------------------
// Changes (owning thread)

void KxQAbstractConfigArgData::addSection(const QString &sectionName, const QString &comment,
                                          const QString &categoryName, const QString &displayName)
{
  if (!KXQ_ASSERT_TEXT(!categoryName.isEmpty(), "!KxQ::isStringEmpty(categoryName)", UNIT))
    return;
  const QModelIndex existing = findSectionIndex(sectionName, KxQArgModel::NAME_COLUMN);
  if (existing.isValid())
  {
    const QString modelDisplayName =
        existing.sibling(existing.row(), KxQArgModel::DISPLAY_NAME_COLUMN).data().toString();
    KXQ_ASSERT_TEXT(displayName.compare(modelDisplayName) == 0,
                    "sectionDisplayName.compare(modelSectionDisplayName) == 0", UNIT);
    return;
  }
  const QByteArray name = sectionName.toUtf8();
  const QByteArray description = comment.toUtf8();
  KxConfigArg section =
      KxConfigArg::initForType(KxConfigArg::LIST, name.constData(), description.constData());
  section.setDisplayName(displayName.toUtf8().constData());

  // Categories are top-level rows.
  QModelIndex category;
  const int rows = myArgModel->rowCount();
  for (int i = 0; i < rows && !category.isValid(); ++i)
  {
    const QModelIndex candidate = myArgModel->index(i, 0);
    if (myArgModel->data(candidate.sibling(i, KxQArgModel::NAME_COLUMN)).toString() == categoryName)
      category = candidate;
  }
  if (category.isValid())
  {
    myArgModel->addRow(&section, category);
    return;
  }
  KxConfigArg newCategory =
      KxConfigArg::initForType(KxConfigArg::LIST, categoryName.toUtf8().constData(), "");
  newCategory.addArg(section);
  myArgModel->addRow(&newCategory, QModelIndex());
}

void KxQAbstractConfigArgData::add(const KxConfigArg &arg, const QString &sectionName)
{
  if (updateExisting(arg))
    return;
  const QModelIndex parentIndex = findSectionIndex(sectionName, KxQArgModel::NAME_COLUMN);
  if (!KXQ_ASSERT_TEXT(parentIndex.isValid(), "parentIndex.isValid()", UNIT))
  {
    qDebug() << "KxQAbstractConfigArgData::add()" << arg.getName() << " section" << sectionName
             << " does not exist";
    return;
  }
  KxConfigArg copy(arg);
  myArgModel->addRow(&copy, mapToArgModel(parentIndex));
}

bool KxQAbstractConfigArgData::update(const KxConfigArg &arg, const QString &path)
{
  QString usedPath = parentPathOf(arg);
  if (usedPath.isEmpty())
    usedPath = path;
  const QModelIndex existingIndex = findArgIndex(argNameOf(arg), usedPath);
  if (!KXQ_ASSERT_TEXT(existingIndex.isValid(), "existingIndex.isValid()", UNIT))
  {
    qDebug() << "KxQAbstractConfigArgData::update() failed to find model item for " << usedPath
             << ":" << arg.getName();
    return false;
  }
  const bool result = myArgModel->setData(mapToArgModel(existingIndex),
                                          KxQConfigArg::valueToVariant(&arg), Qt::EditRole);
  for (size_t i = 0; i < arg.getArgCount(); ++i)
  {
    const KxConfigArg *child = arg.getArg(i);
    if (!KXQ_ASSERT_TEXT(child != nullptr, "child != NULL", UNIT))
      continue;
    if (!update(*child, parentPathOf(*child)))
    {
      KxConfigArg copy(*child);
      myArgModel->addRow(&copy, mapToArgModel(firstColumn(existingIndex)));
    }
  }
  return result;
}

bool KxQAbstractConfigArgData::updateDefault(const KxConfigArg &arg, const QString &path,
                                             const QVariant &value)
{
  const QString itemName = arg.getType() == KxConfigArg::DESCRIPTION_HOLDER
                               ? QString::fromUtf8(arg.getDescription())
                               : argNameOf(arg);
  QString usedPath = path;
  const QStringList parts = path.split(QLatin1Char('|'));
  if (!parts.isEmpty())
  {
    const QModelIndex section = findSectionIndex(parts.first(), KxQArgModel::NAME_COLUMN);
    if (section.isValid())
    {
      const QString category = section.data(KxQArgModel::PARENT_PATH_ROLE).toString();
      if (!category.isEmpty())
        usedPath = category + QLatin1Char('|') + path;
    }
  }
  const QModelIndex found = findArgIndex(itemName, usedPath);
  if (!found.isValid())
    return false;
  const QModelIndex defaultIndex = found.sibling(found.row(), KxQArgModel::DEFAULT_COLUMN);
  if (!KXQ_ASSERT_TEXT(defaultIndex.isValid(), "defaultIndex.isValid()", UNIT))
    return false;
  return myArgModel->setData(mapToArgModel(defaultIndex), value, Qt::EditRole);
}

void KxQAbstractConfigArgData::clearArgs()
{
  myLastSection = QPersistentModelIndex();
  myArgModel->clear();
}

// ---------------------------------------------------------------------------
// Walks and the parameter model interface

bool KxQAbstractConfigArgData::walk(KxQArgModelAbstractVisitor *visitor, const QModelIndex &parent)
{
  for (int i = 0; i < rowCount(parent); ++i)
  {
    const QModelIndex child = index(i, 0, parent);
    if (!KXQ_ASSERT_TEXT(child.isValid(), "index.isValid()", UNIT))
      continue;
    if (!visitor->visitArgData(child))
      return false;
    if (hasChildren(child) && !walk(visitor, child))
      return false;
  }
  return true;
}

bool KxQAbstractConfigArgData::visit(KxQArgModelAbstractVisitor *visitor, const QModelIndex &parent)
{
  if (!KXQ_ASSERT_TEXT(visitor != nullptr, "visitor != NULL", UNIT))
    return false;
  return walk(visitor, firstColumn(parent));
}

QAbstractItemModel *KxQAbstractConfigArgData::model()
{
  return this;
}

const QAbstractItemModel *KxQAbstractConfigArgData::model() const
{
  return this;
}

QModelIndex KxQAbstractConfigArgData::findIndex(const QString &name,
                                                const QModelIndex &parent) const
{
  return mapFromArgModel(myArgModel->findIndex(name, mapToArgModel(parent)));
}

QModelIndex KxQAbstractConfigArgData::findIndexByPath(const QString &name,
                                                      const QString &path) const
{
  return mapFromArgModel(myArgModel->findIndexByPath(name, path));
}

void KxQAbstractConfigArgData::updateRefObjects(bool *isOk)
{
  myArgModel->updateRefObjects(isOk);
}

void KxQAbstractConfigArgData::addListener(QObject *listener, const QModelIndex &index)
{
  if (!KXQ_ASSERT_TEXT(listener != nullptr, "listener != NULL", UNIT))
    return;
  myArgModel->addListener(listener, mapToArgModel(index));
}

void KxQAbstractConfigArgData::removeListener(QObject *listener, const QModelIndex &index)
{
  if (!KXQ_ASSERT_TEXT(listener != nullptr, "listener != NULL", UNIT))
    return;
  myArgModel->removeListener(listener, mapToArgModel(index));
}

QModelIndexList KxQAbstractConfigArgData::findMatches(const QModelIndex &start, const QString &text,
                                                      int flags)
{
  QModelIndexList result;
  for (const QModelIndex &found : myArgModel->findMatchesFrom(mapToArgModel(start), text, flags))
    result.append(mapFromArgModel(found));
  return result;
}

// ---------------------------------------------------------------------------
// The inner model's signals in terms of this model

void KxQAbstractConfigArgData::connectArgModel()
{
  disconnect(myArgModel, nullptr, this, nullptr);
  using Model = QAbstractItemModel;
  using Self = KxQAbstractConfigArgData;
  connect(myArgModel, &Model::columnsAboutToBeInserted, this, &Self::onColumnsAboutToBeInserted);
  connect(myArgModel, &Model::columnsAboutToBeMoved, this, &Self::onColumnsAboutToBeMoved);
  connect(myArgModel, &Model::columnsAboutToBeRemoved, this, &Self::onColumnsAboutToBeRemoved);
  connect(myArgModel, &Model::columnsInserted, this, &Self::onColumnsInserted);
  connect(myArgModel, &Model::columnsMoved, this, &Self::onColumnsMoved);
  connect(myArgModel, &Model::columnsRemoved, this, &Self::onColumnsRemoved);
  connect(myArgModel, &Model::dataChanged, this, &Self::onDataChanged);
  connect(myArgModel, &Model::headerDataChanged, this, &Model::headerDataChanged);
  connect(myArgModel, SIGNAL(layoutAboutToBeChanged()), this, SIGNAL(layoutAboutToBeChanged()));
  connect(myArgModel, SIGNAL(layoutChanged()), this, SIGNAL(layoutChanged()));
  connect(myArgModel, &Model::modelAboutToBeReset, this, &Self::onModelAboutToBeReset);
  connect(myArgModel, &Model::modelReset, this, &Self::onModelReset);
  connect(myArgModel, &Model::rowsAboutToBeInserted, this, &Self::onRowsAboutToBeInserted);
  connect(myArgModel, &Model::rowsAboutToBeMoved, this, &Self::onRowsAboutToBeMoved);
  connect(myArgModel, &Model::rowsAboutToBeRemoved, this, &Self::onRowsAboutToBeRemoved);
  connect(myArgModel, &Model::rowsInserted, this, &Self::onRowsInserted);
  connect(myArgModel, &Model::rowsMoved, this, &Self::onRowsMoved);
  connect(myArgModel, &Model::rowsRemoved, this, &Self::onRowsRemoved);
  connect(myArgModel, &KxQArgModel::listenersChanged, this, &Self::onListenersChanged);
  connect(myArgModel, &KxQArgModel::searchResultsSelectedChanged, this,
          &Self::onSearchResultsSelectedChanged);
}

void KxQAbstractConfigArgData::onColumnsAboutToBeInserted(const QModelIndex &parent, int start,
                                                          int end)
{
  beginInsertColumns(mapFromArgModel(parent), start, end);
}

void KxQAbstractConfigArgData::onColumnsAboutToBeMoved(const QModelIndex &sourceParent,
                                                       int sourceStart, int sourceEnd,
                                                       const QModelIndex &destinationParent,
                                                       int destinationColumn)
{
  beginMoveColumns(mapFromArgModel(sourceParent), sourceStart, sourceEnd,
                   mapFromArgModel(destinationParent), destinationColumn);
}

void KxQAbstractConfigArgData::onColumnsAboutToBeRemoved(const QModelIndex &parent, int start,
                                                         int end)
{
  beginRemoveColumns(mapFromArgModel(parent), start, end);
}

void KxQAbstractConfigArgData::onColumnsInserted(const QModelIndex &, int, int)
{
  endInsertColumns();
}

void KxQAbstractConfigArgData::onColumnsMoved(const QModelIndex &, int, int, const QModelIndex &,
                                              int)
{
  endMoveColumns();
}

void KxQAbstractConfigArgData::onColumnsRemoved(const QModelIndex &, int, int)
{
  endRemoveColumns();
}

void KxQAbstractConfigArgData::onDataChanged(const QModelIndex &topLeft,
                                             const QModelIndex &bottomRight)
{
  emit dataChanged(mapFromArgModel(topLeft), mapFromArgModel(bottomRight), QVector<int>());
}

void KxQAbstractConfigArgData::onRowsAboutToBeInserted(const QModelIndex &parent, int start,
                                                       int end)
{
  beginInsertRows(mapFromArgModel(parent), start, end);
}

void KxQAbstractConfigArgData::onRowsAboutToBeMoved(const QModelIndex &sourceParent,
                                                    int sourceStart, int sourceEnd,
                                                    const QModelIndex &destinationParent,
                                                    int destinationRow)
{
  beginMoveRows(mapFromArgModel(sourceParent), sourceStart, sourceEnd,
                mapFromArgModel(destinationParent), destinationRow);
}

void KxQAbstractConfigArgData::onRowsAboutToBeRemoved(const QModelIndex &parent, int start, int end)
{
  beginRemoveRows(mapFromArgModel(parent), start, end);
}

void KxQAbstractConfigArgData::onRowsInserted(const QModelIndex &, int, int)
{
  endInsertRows();
}

void KxQAbstractConfigArgData::onRowsMoved(const QModelIndex &, int, int, const QModelIndex &, int)
{
  endMoveRows();
}

void KxQAbstractConfigArgData::onRowsRemoved(const QModelIndex &, int, int)
{
  endRemoveRows();
}

void KxQAbstractConfigArgData::onListenersChanged(const QModelIndex &index)
{
  emit listenersChanged(mapFromArgModel(index));
}

void KxQAbstractConfigArgData::onSearchResultsSelectedChanged(const QModelIndex &index,
                                                              const QString &searchString)
{
  emit searchResultsSelectedChanged(mapFromArgModel(index), searchString);
}

void KxQAbstractConfigArgData::onModelAboutToBeReset()
{
  beginResetModel();
}

void KxQAbstractConfigArgData::onModelReset()
{
  endResetModel();
}
