#include "FWETasks/FWETaskListDownloadDialog.h"

#include "FWECommand/FWECmdTask.h"
#include "FWECommand/FWECmdTaskList.h"
#include "FWECommand/FWEUndoStack.h"
#include "FWECore/FWEMainWindowServices.h"
#include "FWEWidgets/FWERobotLoginDialog.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "KxQArgModel/KxQArgModel.h"
#include "KxQGui/KxQModalGuard.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPlainText.h"
#include "KxQGui/KxQLabel.h"
#include "KxQGui/KxQOptionalMessageBox.h"
#include "KxQGui/KxQPushButtonBar.h"
#include "KxQMap/KxQMapData.h"
#include "KxQRobot/KxQRobotTaskData.h"
#include "KxQRobot/KxQRobotToolkit.h"
#include "KxQTaskModel/KxQMacroTaskData.h"
#include "KxQTaskModel/KxQTaskData.h"
#include "KxQTaskModel/KxQTaskListData.h"
#include "KxQTaskModel/KxQTaskModel.h"
#include "config/KxConfigArg.h"

#include <QApplication>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <cstring>
#include <list>

namespace
{
const char *const UNIT = "FWEGui/FWETaskListDownloadDialog";

/// A wait cursor while it lives.
class DownloadWaitCursor
{
public:
  DownloadWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~DownloadWaitCursor() { QApplication::restoreOverrideCursor(); }
  DownloadWaitCursor(const DownloadWaitCursor &) = delete;
  DownloadWaitCursor &operator=(const DownloadWaitCursor &) = delete;
};

bool isFullRange(const KxConfigArg &arg, bool isMax)
{
  return isMax ? !arg.hasMaxBound() : !arg.hasMinBound();
}

/// A bound as the comparison reads it; doubles that print alike are alike.
QByteArray boundText(const KxConfigArg &arg, bool isMax)
{
  char text[64];
  switch (arg.getType())
  {
  case KxConfigArg::INT:
    std::snprintf(text, sizeof(text), "%d", isMax ? arg.getMaxInt() : arg.getMinInt());
    break;
  case KxConfigArg::DOUBLE:
    std::snprintf(text, sizeof(text), "%g", isMax ? arg.getMaxDouble() : arg.getMinDouble());
    break;
  case KxConfigArg::LLONG:
    std::snprintf(text, sizeof(text), "%lld", isMax ? arg.getMaxLLong() : arg.getMinLLong());
    break;
  default:
    std::snprintf(text, sizeof(text), "None");
    break;
  }
  return QByteArray(text);
}

bool sameText(const char *a, const char *b)
{
  return std::strcmp(a != nullptr ? a : "", b != nullptr ? b : "") == 0;
}

/// The first difference of two parameter lists, logged; false when alike.
bool paramsDiffer(KxQTaskData *mapTask, KxQTaskData *robotTask)
{
  const QByteArray taskName = mapTask->taskName().toUtf8();
  KxQArgModel *mapParams = mapTask->params();
  KxQArgModel *robotParams = robotTask->params();
  if (mapParams == nullptr && robotParams == nullptr)
    return false;
  if ((mapParams == nullptr) != (robotParams == nullptr))
  {
    qDebug("FWETaskListDownloadDialog::findTaskChanges() %s added or removed params",
           taskName.constData());
    return true;
  }
  const std::list<KxConfigArg> &p = mapParams->args();
  const std::list<KxConfigArg> &q = robotParams->args();
  if (p.size() != q.size())
  {
    qDebug("FWETaskListDownloadDialog::findTaskChanges() %s changed number of params",
           taskName.constData());
    return true;
  }
  auto it = q.begin();
  for (const KxConfigArg &a : p)
  {
    const KxConfigArg &b = *it++;
    const char *what = nullptr;
    if (a.getType() != b.getType())
      what = "type";
    else if (!sameText(a.getName(), b.getName()))
      what = "name";
    else if (!sameText(a.getDescription(), b.getDescription()))
      what = "description";
    else if (!sameText(a.getDisplayHint(), b.getDisplayHint()))
      what = "display hint";
    else if ((!isFullRange(a, true) || !isFullRange(b, true)) &&
             boundText(a, true) != boundText(b, true))
      what = "max bound";
    else if ((!isFullRange(a, false) || !isFullRange(b, false)) &&
             boundText(a, false) != boundText(b, false))
      what = "min bound";
    if (what != nullptr)
    {
      qDebug("FWETaskListDownloadDialog::findTaskChanges() %s param %s changed %s",
             taskName.constData(), a.getName(), what);
      return true;
    }
  }
  return false;
}

bool classesDiffer(const QStringList &a, const QStringList &b)
{
  if (a.size() != b.size())
    return true;
  for (const QString &c : a)
    if (!b.contains(c))
      return true;
  for (const QString &c : b)
    if (!a.contains(c))
      return true;
  return false;
}

QModelIndex taskIndexOf(KxQTaskData *task)
{
  KxQTaskModel *model = task != nullptr ? KxQTaskData::findTaskModel(task) : nullptr;
  return model != nullptr ? model->indexForTask(task) : QModelIndex();
}
} // namespace

FWETaskListDownloadDialog::FWETaskListDownloadDialog(const QString &title, int robotId,
                                                     KxQRobotTaskData *robotTasks,
                                                     FWEEditMapWindow *mapWindow, QWidget *parent,
                                                     const char *name, bool isModal,
                                                     Qt::WindowFlags flags, bool isAutomatic)
    : QDialog(parent, flags), myRobotId(robotId), myMapWindowPtr(mapWindow),
      myRobotTaskListModelPtr(robotTasks)
{
  setObjectName(QString::fromLatin1(name != nullptr ? name : "FWETaskListDownloadDialog"));
  setModal(isModal);
  if (mapWindow != nullptr)
    myMapDataPtr = mapWindow->mapData();
  if (!myMapDataPtr)
  {
    qDebug("FWETaskListDownloadDialog::ctor() cancelling because no open map");
    myIsDone = true;
    return;
  }
  setWindowTitle(title);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
  const QString robotName = toolkit != nullptr ? toolkit->robotDisplayName(true) : tr("this robot");
  if (!myRobotTaskListModelPtr && toolkit != nullptr)
    myRobotTaskListModelPtr = toolkit->getRobotTaskData();
  if (!myRobotTaskListModelPtr || myRobotTaskListModelPtr->rowCount() == 0)
  {
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);
    auto *label = new QLabel(toolkit != nullptr
                                 ? FWERobotLoginDialog::unsupportedFeatureText(
                                       toolkit, FWERobotLoginDialog::TASK_DOWNLOAD_FEATURE)
                                 : tr("An unknown error occurred.\n\nPlease select another robot."),
                             this);
    label->setObjectName(QStringLiteral("unsupportedLabel"));
    layout->addWidget(label, 0, Qt::AlignCenter);
    auto *ok = new QPushButton(tr("OK"), this);
    connect(ok, &QPushButton::clicked, this, &FWETaskListDownloadDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignHCenter | Qt::AlignVCenter);
    return;
  }
  KxQTaskListData *master = mapMasterList();
  if (master == nullptr || master->taskCount() == 0)
  {
    replaceAllRobotTasks();
    myIsDone = true;
    return;
  }
  if (isAutomatic)
  {
    const int outcome = classifyChanges();
    if (outcome == NO_MAP_TASKS || outcome == CHANGES)
    {
      const KxQModalGuard guard(this);
      applyDownload(false, true);
      if (!guard.isAlive())
        return;
    }
    myIsDone = true;
    return;
  }
  layout->setContentsMargins(10, 10, 10, 10);
  layout->setSpacing(6);
  auto *label = new KxQLabel(this, "mapLabel");
  KxQ::showAsPlainText(label);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setWordWrap(true);
  label->setText(
      tr("Map %1 already contains a list of robot tasks.").arg(mapWindow->editWindowName()));
  layout->addWidget(label);
  layout->addSpacing(6);
  myButtonGroup = new QButtonGroup(this);
  myButtonGroup->setExclusive(true);
  auto *addAll = new QRadioButton(
      tr("Add all tasks from %1, but do not delete any extra tasks in the map.").arg(robotName),
      this);
  addAll->setObjectName(QStringLiteral("addAllButton"));
  addAll->setChecked(true);
  auto *replaceAll =
      new QRadioButton(tr("Replace all tasks in the map with %1's list.").arg(robotName), this);
  replaceAll->setObjectName(QStringLiteral("replaceAllButton"));
  myButtonGroup->addButton(addAll, 0);
  myButtonGroup->addButton(replaceAll, 1);
  layout->addWidget(addAll);
  layout->addWidget(replaceAll);
  layout->addSpacing(6);
  layout->addStretch(3);
  auto *bar = new KxQPushButtonBar(this, nullptr, true, true);
  auto *ok = new QPushButton(tr("OK"), bar->buttonBar());
  ok->setObjectName(QStringLiteral("okButton"));
  ok->setDefault(true);
  auto *cancel = new QPushButton(tr("Cancel"), bar->buttonBar());
  cancel->setObjectName(QStringLiteral("cancelButton"));
  bar->buttonBar()->layout()->addWidget(ok);
  bar->buttonBar()->layout()->addWidget(cancel);
  connect(ok, &QPushButton::clicked, this, &FWETaskListDownloadDialog::handleDownloadChoice);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  layout->addWidget(bar);
}

FWETaskListDownloadDialog::~FWETaskListDownloadDialog() = default;

void FWETaskListDownloadDialog::setMapData(KxQMapData *mapData)
{
  myMapDataPtr = mapData;
}

void FWETaskListDownloadDialog::showUnlessDone()
{
  if (!myIsDone)
    show();
}

void FWETaskListDownloadDialog::showEvent(QShowEvent *event)
{
  if (!myIsDone)
    QDialog::showEvent(event);
}

void FWETaskListDownloadDialog::accept()
{
  QDialog::accept();
}

KxQRobotTaskData *FWETaskListDownloadDialog::robotTaskModel()
{
  return myRobotTaskListModelPtr.data();
}

KxQTaskListData *FWETaskListDownloadDialog::mapMasterList()
{
  return myMapDataPtr ? myMapDataPtr->taskList(KxQMapData::ROBOT_TASK_LIST) : nullptr;
}

void FWETaskListDownloadDialog::handleDownloadChoice()
{
  if (!KXQ_ASSERT_TEXT(myMapWindowPtr && (myButtonGroup != nullptr),
                       "myMapWindowPtr && (myButtonGroup != NULL)", UNIT))
    return;
  applyDownload(myButtonGroup->checkedId() == 1, true);
}

// ------------------------------------------------------------- comparison

QString FWETaskListDownloadDialog::formatTaskList(const TaskList &tasks)
{
  QString text;
  for (KxQTaskData *task : tasks)
    if (task != nullptr)
      text += QStringLiteral("     %1\n").arg(task->className());
  return text;
}

FWETaskListDownloadDialog::TaskList
FWETaskListDownloadDialog::mergeTaskLists(const TaskList &first, const TaskList &second)
{
  TaskList merged = first;
  for (KxQTaskData *task : second)
    if (!merged.contains(task))
      merged.append(task);
  return merged;
}

KxQTaskData *FWETaskListDownloadDialog::findTaskByName(const QString &name, const TaskList &tasks)
{
  for (KxQTaskData *task : tasks)
    if (task != nullptr && task->taskName() == name)
      return task;
  return nullptr;
}

bool FWETaskListDownloadDialog::findTaskChanges(KxQRobotTaskData *robotTasks,
                                                KxQTaskListData *mapTasks, Changes *changes,
                                                bool *isClassesChanged)
{
  if (!KXQ_ASSERT_TEXT(robotTasks != nullptr && mapTasks != nullptr && changes != nullptr,
                       "(robotTaskModel != NULL) && (mapTaskList != NULL)", UNIT))
    return false;
  const int robotCount = robotTasks->rowCount();
  // The robot's tasks by name: the first of a name counts.
  QHash<QString, KxQTaskData *> robotByName;
  for (int r = robotCount - 1; r >= 0; --r)
  {
    const QModelIndex index = robotTasks->index(r, 0);
    KxQTaskData *task = index.isValid() ? robotTasks->taskForIndex(index) : nullptr;
    if (KXQ_ASSERT_TEXT(task != nullptr, "task != NULL", UNIT))
      robotByName.insert(task->taskName(), task);
  }
  const int mapCount = mapTasks->taskCount();
  for (int i = 0; i < mapCount; ++i)
  {
    KxQTaskData *m = mapTasks->taskAt(i);
    if (!KXQ_ASSERT_TEXT(m != nullptr, "task != NULL", UNIT))
      continue;
    const QByteArray name = m->taskName().toUtf8();
    KxQTaskData *r = robotByName.value(m->taskName(), nullptr);
    if (r == nullptr)
    {
      qDebug("FWETaskListDownloadDialog::findTaskChanges() %s in map not on robot list",
             name.constData());
      changes->notOnRobot.append(m);
      continue;
    }
    if (classesDiffer(m->taskClassList(), r->taskClassList()))
    {
      qDebug("FWETaskListDownloadDialog::findTaskChanges() %s changed classes", name.constData());
      changes->mapClasses.append(m);
      changes->robotClasses.append(r);
    }
    if (paramsDiffer(m, r))
    {
      changes->mapParams.append(m);
      changes->robotParams.append(r);
    }
    if (m->description() != r->description())
    {
      qDebug("FWETaskListDownloadDialog::findTaskChanges() %s changed description\n    \"%s\"\n    "
             "\"%s\"",
             name.constData(), qUtf8Printable(m->description()), qUtf8Printable(r->description()));
      changes->mapDescriptions.append(m);
      changes->robotDescriptions.append(r);
    }
  }
  for (int row = 0; row < robotCount; ++row)
  {
    const QModelIndex index = robotTasks->index(row, 0);
    if (!KXQ_ASSERT_TEXT(index.isValid(), "index.isValid()", UNIT))
      continue;
    KxQTaskData *task = robotTasks->taskForIndex(index);
    if (!KXQ_ASSERT_TEXT(task != nullptr, "task != NULL", UNIT))
      continue;
    if (mapTasks->findTask(task->taskName()) == nullptr)
    {
      qDebug("FWETaskListDownloadDialog::findTaskChanges() %s is new",
             qUtf8Printable(task->taskName()));
      changes->newTasks.append(task);
    }
  }
  if (isClassesChanged != nullptr)
    *isClassesChanged = !changes->mapClasses.isEmpty();
  return !(changes->notOnRobot.isEmpty() && changes->newTasks.isEmpty() &&
           changes->mapParams.isEmpty() && changes->mapClasses.isEmpty() &&
           changes->mapDescriptions.isEmpty());
}

int FWETaskListDownloadDialog::classifyChanges()
{
  KxQTaskListData *master = mapMasterList();
  if (master == nullptr || master->taskCount() == 0)
    return NO_MAP_TASKS;
  Changes changes;
  bool isClassesChanged = false;
  if (!findTaskChanges(robotTaskModel(), master, &changes, &isClassesChanged))
    return NO_CHANGES;
  if (changes.newTasks.isEmpty() && changes.mapParams.isEmpty() && !isClassesChanged &&
      changes.mapDescriptions.isEmpty())
    return ONLY_NOT_ON_ROBOT;
  return CHANGES;
}

// ------------------------------------------------------------- references

void FWETaskListDownloadDialog::findTaskReferences(const TaskList &tasks, TaskList *containers,
                                                   TaskList *referred)
{
  if (!myMapDataPtr || containers == nullptr || referred == nullptr)
    return;
  for (int listType = KxQMapData::SPECIAL_TASK_LIST; listType < KxQMapData::TASK_LIST_COUNT;
       ++listType)
  {
    KxQTaskListData *list = myMapDataPtr->taskList(listType);
    if (list == nullptr)
      continue;
    list->lock();
    const int count = list->taskCount();
    for (int i = 0; i < count; ++i)
    {
      KxQTaskData *task = list->taskAt(i);
      if (!KXQ_ASSERT_TEXT(task != nullptr, "task != NULL", UNIT))
        continue;
      for (KxQTaskData *x : tasks)
      {
        if (x == nullptr)
          continue;
        for (int c = 0; c < task->taskListCount(); ++c)
        {
          KxQTaskListData *child = task->taskList(c);
          if (child == nullptr || child->isEmpty())
            continue;
          if (child->findTask(x->taskName()) == nullptr)
            continue;
          if (!containers->contains(task))
            containers->append(task);
          if (!referred->contains(x))
            referred->append(x);
          break;
        }
      }
    }
    list->unlock();
  }
}

void FWETaskListDownloadDialog::updateTaskReferences(const TaskList &containers,
                                                     const TaskList &referred,
                                                     const TaskList &robotParams,
                                                     const TaskList &robotClasses,
                                                     const TaskList &robotDescriptions)
{
  FWEUndoStack *stack = myMapWindowPtr ? myMapWindowPtr->undoStack() : nullptr;
  if (!KXQ_ASSERT_TEXT((myMapWindowPtr) && (stack != nullptr),
                       "(myMapWindowPtr) && (myMapWindowPtr->undoStack() != NULL)", UNIT))
    return;
  if (containers.isEmpty() || referred.isEmpty())
    return;
  DownloadWaitCursor wait;
  for (KxQTaskData *refTask : containers)
  {
    if (!KXQ_ASSERT_TEXT(refTask != nullptr, "refTask != NULL", UNIT))
      continue;
    for (int c = 0; c < refTask->taskListCount(); ++c)
    {
      KxQTaskListData *child = refTask->taskList(c);
      if (child == nullptr || child->isEmpty())
        continue;
      for (int i = 0; i < child->taskCount(); ++i)
      {
        KxQTaskData *childTask = child->taskAt(i);
        if (!KXQ_ASSERT_TEXT(childTask != nullptr, "childTask != NULL", UNIT))
          continue;
        const QString name = childTask->taskName();
        if (findTaskByName(name, referred) == nullptr)
          continue;
        const QModelIndex index = taskIndexOf(childTask);
        if (!childTask->isGoalTask() && !childTask->isMacro())
          if (KxQTaskData *robotTask = findTaskByName(name, robotParams))
            stack->push(new FWECmdTaskChangeParams(index, robotTask->params()));
        if (KxQTaskData *robotTask = findTaskByName(name, robotClasses))
        {
          stack->push(new FWECmdTaskChangeClasses(index, robotTask->taskClassList()));
          if (!refTask->canContain(childTask))
            childTask->setValid(false);
        }
        if (KxQTaskData *robotTask = findTaskByName(name, robotDescriptions))
          stack->push(new FWECmdTaskSetDescription(index, robotTask->description(), true));
      }
    }
  }
  for (KxQTaskData *refTask : containers)
  {
    auto *macro = qobject_cast<KxQMacroTaskData *>(refTask);
    if (refTask == nullptr || !refTask->isMacro() || macro == nullptr)
      continue;
    for (int c = 0; c < macro->taskListCount(); ++c)
    {
      KxQTaskListData *child = macro->taskList(c);
      if (child == nullptr)
        continue;
      for (int i = 0; i < child->taskCount(); ++i)
      {
        KxQTaskData *childTask = child->taskAt(i);
        if (childTask != nullptr && childTask->isValid() &&
            findTaskByName(childTask->taskName(), referred) != nullptr &&
            !macro->canContain(childTask))
          childTask->setValid(false);
      }
    }
  }
}

void FWETaskListDownloadDialog::removeTaskReferences(const TaskList &containers,
                                                     const TaskList &tasks)
{
  FWEUndoStack *stack = myMapWindowPtr ? myMapWindowPtr->undoStack() : nullptr;
  if (!KXQ_ASSERT_TEXT((myMapWindowPtr) && (stack != nullptr),
                       "(myMapWindowPtr) && (myMapWindowPtr->undoStack() != NULL)", UNIT))
    return;
  if (containers.isEmpty() || tasks.isEmpty())
    return;
  DownloadWaitCursor wait;
  for (KxQTaskData *useTask : containers)
  {
    if (!KXQ_ASSERT_TEXT(useTask != nullptr, "useTask != NULL", UNIT))
      continue;
    for (int c = 0; c < useTask->taskListCount(); ++c)
    {
      KxQTaskListData *child = useTask->taskList(c);
      if (child == nullptr || child->isEmpty())
        continue;
      for (KxQTaskData *task : tasks)
      {
        if (task == nullptr)
          continue;
        const QString name = task->taskName();
        while (KxQTaskData *found = child->findTask(name))
        {
          const int before = child->taskCount();
          const QModelIndex index = taskIndexOf(found);
          if (index.isValid())
            stack->push(new FWECmdTaskListRemove(index.parent(), index.row(), {}));
          // A removal that changes nothing would repeat for ever.
          if (child->taskCount() == before && child->findTask(name) == found)
          {
            qWarning("FWETaskListDownloadDialog::removeTaskReferences() could not remove %s "
                     "from %s",
                     qUtf8Printable(name), qUtf8Printable(useTask->taskName()));
            break;
          }
        }
      }
    }
  }
}

// ------------------------------------------------------------- applying

QString FWETaskListDownloadDialog::robotNameText()
{
  QString name;
  if (myMapWindowPtr)
  {
    const int remoteId = myMapWindowPtr->findRemoteRobotId(true);
    KxQRobotToolkit *toolkit = remoteId != 0 ? KxQRobotToolkit::getIt(remoteId) : nullptr;
    if (toolkit != nullptr)
      name = toolkit->robotDisplayName(false);
    if (name.isEmpty())
      name = myMapWindowPtr->remoteRobotName();
  }
  return name;
}

bool FWETaskListDownloadDialog::applyDownload(bool isReplaceAll, bool isAcceptWhenDone)
{
  if (!KXQ_ASSERT_TEXT(myMapWindowPtr && myMapDataPtr, "myMapWindowPtr && myMapDataPtr", UNIT))
    return false;
  KxQTaskListData *master = mapMasterList();
  Changes changes;
  if (master != nullptr && master->taskCount() > 0 &&
      findTaskChanges(robotTaskModel(), master, &changes) &&
      KxQOptionalMessageBox::isShowMessage(QStringLiteral("/notifyTaskListUpdate")))
  {
    KxQEnv *env = KxQEnv::getIt();
    const QString robotName = robotNameText();
    const QString closing =
        myMapWindowPtr->isEditable()
            ? tr("Click \"Save\" to write the updated map file on %1.").arg(robotName)
            : tr("Open the map file on the %1 to apply and save the changes.")
                  .arg(KxQEnv::getIt()->centralServerName());
    const QString text =
        tr("<p><nobr>%1 has detected that the tasks have changed</nobr> on %2.</p><p>%3 has been "
           "updated to reflect these changes.</p><p>%4</p>")
            .arg(env->appName().toHtmlEscaped(), robotName.toHtmlEscaped(),
                 myMapWindowPtr->titleFileName().toHtmlEscaped(), closing.toHtmlEscaped());
    auto *box =
        new KxQOptionalMessageBox(QStringLiteral("/notifyTaskListUpdate"),
                                  FWEMainWindowServices::existingWindow(), "notifyTaskListUpdate");
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(env->appName());
    box->setText(text);
    box->setButtonText(0, tr("OK"));
    box->setModal(false);
    box->show();
    myNotificationBox = box;
  }

  TaskList removeContainers;
  TaskList removeReferred;
  if (isReplaceAll && !changes.notOnRobot.isEmpty())
  {
    {
      DownloadWaitCursor wait;
      findTaskReferences(changes.notOnRobot, &removeContainers, &removeReferred);
    }
    if (!removeReferred.isEmpty())
    {
      KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(myRobotId);
      const QString robotName = toolkit != nullptr ? toolkit->robotDisplayName(true) : QString();
      const QString detail =
          tr("The following tasks are not in %1's task\nlist, but are currently used in other "
             "lists:\n%2\nIf all tasks are replaced, then these tasks\nwill also be deleted from "
             "the other lists.")
              .arg(robotName, formatTaskList(removeReferred));
      QMessageBox box(QMessageBox::Warning, KxQEnv::getIt()->appName(),
                      tr("%1\n\nContinue to replace all tasks?").arg(detail), QMessageBox::NoButton,
                      FWEMainWindowServices::existingWindow());
      box.setObjectName(QStringLiteral("replaceAllTasksBox"));
      // The robot's name and its task names.
      KxQ::showAsPlainText(&box);
      QPushButton *go = box.addButton(tr("Continue"), QMessageBox::AcceptRole);
      QPushButton *cancel = box.addButton(tr("Cancel"), QMessageBox::RejectRole);
      box.setDefaultButton(cancel);
      box.setEscapeButton(cancel);
      if (!KxQModalGuard::exec(box, this) || box.clickedButton() != go)
        return false;
    }
  }

  TaskList containers;
  TaskList referred;
  const TaskList *mapSides[3] = {&changes.mapParams, &changes.mapClasses, &changes.mapDescriptions};
  for (const TaskList *side : mapSides)
  {
    if (side->isEmpty())
      continue;
    DownloadWaitCursor wait;
    TaskList kindContainers;
    TaskList kindReferred;
    findTaskReferences(*side, &kindContainers, &kindReferred);
    containers = mergeTaskLists(containers, kindContainers);
    referred = mergeTaskLists(referred, kindReferred);
  }

  myMapDataPtr->setEdited(KxQMapData::TASK_INFO_DATA, true);
  FWEUndoStack *stack = myMapWindowPtr->undoStack();
  const bool isTaskClean = stack != nullptr ? stack->isTaskDataClean() : true;
  if (stack != nullptr)
    stack->beginMacro(tr("Download robot tasks"));
  updateTaskReferences(containers, referred, changes.robotParams, changes.robotClasses,
                       changes.robotDescriptions);
  if (isReplaceAll)
  {
    removeTaskReferences(removeContainers, removeReferred);
    replaceAllRobotTasks();
  }
  else
    addRobotTasks(true);
  if (stack != nullptr)
  {
    stack->endMacro();
    stack->changeClean(stack->isMapDataClean(), isTaskClean);
  }
  if (isAcceptWhenDone)
    accept();
  return true;
}

void FWETaskListDownloadDialog::addRobotTasks(bool isReplaceExisting)
{
  if (!KXQ_ASSERT_TEXT(myRobotTaskListModelPtr && myMapDataPtr,
                       "myRobotTaskListModelPtr && myMapDataPtr", UNIT))
    return;
  FWEUndoStack *stack = myMapWindowPtr ? myMapWindowPtr->undoStack() : nullptr;
  if (!KXQ_ASSERT_TEXT((myMapWindowPtr) && (stack != nullptr),
                       "(myMapWindowPtr) && (myMapWindowPtr->undoStack() != NULL)", UNIT))
    return;
  KxQTaskModel *mapTaskModel = myMapDataPtr->taskModel();
  if (!KXQ_ASSERT_TEXT(mapTaskModel != nullptr, "mapTaskModel != NULL", UNIT))
    return;
  const QModelIndex masterTaskListRootIndex =
      mapTaskModel->indexForListType(KxQMapData::ROBOT_TASK_LIST);
  if (!KXQ_ASSERT_TEXT(masterTaskListRootIndex.isValid(), "masterTaskListRootIndex.isValid()",
                       UNIT))
    return;
  KxQRobotTaskData *robotTasks = myRobotTaskListModelPtr.data();
  const int count = robotTasks->rowCount();
  for (int row = 0; row < count; ++row)
  {
    const QModelIndex index = robotTasks->index(row, 0);
    if (!KXQ_ASSERT_TEXT(index.isValid(), "index.isValid()", UNIT))
      continue;
    KxQTaskData *robotTask = robotTasks->taskForIndex(index);
    if (!KXQ_ASSERT_TEXT(robotTask != nullptr, "robotTask != NULL", UNIT))
      continue;
    const QModelIndex rootIndex = mapTaskModel->indexForListType(KxQMapData::ROBOT_TASK_LIST);
    const QModelIndex found = mapTaskModel->findChildByText(
        robotTask->taskName(), KxQTaskModelInterface::TASK_TASKNAME_COLUMN, rootIndex);
    const QByteArray name = robotTask->taskName().toUtf8();
    if (found.isValid())
    {
      if (!isReplaceExisting)
        continue;
      qDebug("FWETaskListDownloadDialog::addRobotTasks() replacing task %s", name.constData());
      stack->push(new FWECmdTaskListRemove(found.parent(), found.row(), {}));
    }
    else
      qDebug("FWETaskListDownloadDialog::addRobotTasks() adding new task %s", name.constData());
    KxQTaskData *copy = robotTask->clone();
    if (!KXQ_ASSERT_TEXT(copy != nullptr, "copy != NULL", UNIT))
      continue;
    copy->setOwner(myMapDataPtr.data());
    stack->push(new FWECmdTaskListAppend(
        mapTaskModel->indexForListType(KxQMapData::ROBOT_TASK_LIST), copy));
  }
}

void FWETaskListDownloadDialog::replaceAllRobotTasks()
{
  if (!KXQ_ASSERT_TEXT(myMapDataPtr, "myMapDataPtr", UNIT))
    return;
  FWEUndoStack *stack = myMapWindowPtr ? myMapWindowPtr->undoStack() : nullptr;
  if (!KXQ_ASSERT_TEXT((myMapWindowPtr) && (stack != nullptr),
                       "(myMapWindowPtr) && (myMapWindowPtr->undoStack() != NULL)", UNIT))
    return;
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(myRobotId);
  KxQRobotTaskData *tModel = toolkit != nullptr ? toolkit->getRobotTaskData() : nullptr;
  if (tModel == nullptr)
    tModel = myRobotTaskListModelPtr.data();
  KxQTaskListData *mapTasks = mapMasterList();
  KxQTaskModel *mapTaskModel = myMapDataPtr->taskModel();
  if (!KXQ_ASSERT_TEXT((tModel != nullptr) && (tModel->rowCount() > 0) && (mapTasks != nullptr) &&
                           (mapTaskModel != nullptr),
                       "(tModel != NULL) && (tModel->rowCount() > 0) && (mapTasks != NULL)", UNIT))
    return;
  DownloadWaitCursor wait;
  const bool isTaskClean = stack->isTaskDataClean();
  stack->beginMacro(tr("Download robot tasks"));
  // An empty list has nothing to clear (and its clearing could not be undone).
  if (mapTasks->taskCount() > 0)
    stack->push(
        new FWECmdTaskListClearBranch(mapTaskModel->indexForListType(KxQMapData::ROBOT_TASK_LIST)));
  const int count = tModel->rowCount();
  for (int row = 0; row < count; ++row)
  {
    const QModelIndex index = tModel->index(row, 0);
    if (!KXQ_ASSERT_TEXT(index.isValid(), "index.isValid()", UNIT))
      continue;
    KxQTaskData *task = tModel->taskForIndex(index);
    if (!KXQ_ASSERT_TEXT(task != nullptr, "task != NULL", UNIT))
      continue;
    KxQTaskData *copy = task->clone();
    if (!KXQ_ASSERT_TEXT(copy != nullptr, "copy != NULL", UNIT))
      continue;
    copy->setOwner(myMapDataPtr.data());
    stack->push(new FWECmdTaskListAppend(
        mapTaskModel->indexForListType(KxQMapData::ROBOT_TASK_LIST), copy));
  }
  stack->endMacro();
  myMapDataPtr->setEdited(KxQMapData::TASK_INFO_DATA, true);
  stack->changeClean(stack->isMapDataClean(), isTaskClean);
  mapTasks->setInitialized(true);
  for (int i = 0; i < mapTasks->taskCount(); ++i)
    if (KxQTaskData *task = mapTasks->taskAt(i))
      task->setInitialized(true);
}

// ------------------------------------------------------------- resolution

FWETaskListParamsChangedDialog::FWETaskListParamsChangedDialog(
    const QString &title, int robotId, bool isParamsChanged, bool isClassesChanged,
    const QString &message, QWidget *parent, const char *name, bool isModal, Qt::WindowFlags flags)
    : QDialog(parent, flags), myRobotId(robotId)
{
  setObjectName(QString::fromLatin1(name != nullptr ? name : "FWETaskListParamsChangedDialog"));
  setModal(isModal);
  setWindowTitle(title);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 10, 10, 10);
  layout->setSpacing(6);
  layout->addWidget(new QLabel(message, this));
  layout->addSpacing(6);
  QString kind;
  if (isParamsChanged && isClassesChanged)
    kind = tr("parameter and class");
  else if (isParamsChanged)
    kind = tr("parameter");
  else if (isClassesChanged)
    kind = tr("class");
  else
    qDebug("FWETaskListParamsChangedDialog::ctor() invalid params");
  layout->addWidget(new QLabel(tr("To resolve the %1 changes:").arg(kind), this));
  myButtonGroup = new QButtonGroup(this);
  myButtonGroup->setExclusive(true);
  const QString texts[3] = {
      tr("Mark only the tasks that have important %1 changes.\nAllow %2 to resolve all other "
         "changes.")
          .arg(kind, KxQEnv::getIt()->appName()),
      tr("Mark all of the changed tasks as invalid."),
      tr("Delete all occurrences of the changed tasks.")};
  for (int i = 0; i < 3; ++i)
  {
    auto *radio = new QRadioButton(texts[i], this);
    radio->setChecked(i == 0);
    myButtonGroup->addButton(radio, i);
    layout->addWidget(radio);
  }
  layout->addSpacing(3);
  if (isParamsChanged)
  {
    layout->addWidget(new QLabel(
        tr("Note that you must manually correct the parameters of marked tasks."), this));
    layout->addSpacing(6);
  }
  layout->addStretch(3);
  auto *bar = new KxQPushButtonBar(this, nullptr, true, true);
  auto *go = new QPushButton(tr("Continue"), bar->buttonBar());
  auto *cancel = new QPushButton(tr("Cancel"), bar->buttonBar());
  bar->buttonBar()->layout()->addWidget(go);
  bar->buttonBar()->layout()->addWidget(cancel);
  connect(go, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  layout->addWidget(bar);
}

int FWETaskListParamsChangedDialog::selectedResolution() const
{
  const int id = myButtonGroup != nullptr ? myButtonGroup->checkedId() : -1;
  return id >= 0 ? id : 1;
}
