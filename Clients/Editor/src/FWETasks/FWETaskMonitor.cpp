#include "FWETasks/FWETaskMonitor.h"

#include "FWEClient/FWEClientRobotCommander.h"
#include "FWECommand/FWECmdMapItem.h"
#include "FWECommand/FWEUndoStack.h"
#include "FWEWidgets/FWEGui.h"
#include "FWETasks/FWEPaneTasks.h"
#include "FWEMap/FWEEditDialogMapItem.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "KxQArgModel/KxQArgModel.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQGoalData.h"
#include "KxQGui/KxQModalGuard.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapPrototypeMgr.h"
#include "KxQMap/KxQMapViewWidget.h"
#include "KxQRobot/KxQRobotCommander.h"
#include "KxQRobot/KxQRobotCommands.h"
#include "KxQRobot/KxQRobotData.h"
#include "KxQRobot/KxQRobotToolkit.h"
#include "KxQTaskModel/KxQGoalTaskData.h"
#include "KxQTaskModel/KxQTaskData.h"
#include "KxQTaskModel/KxQTaskListData.h"
#include "config/KxConfigArg.h"

#include <QApplication>
#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QStyle>
#include <QToolButton>

#include <cmath>
#include <cstring>

namespace
{
const char *const UNIT = "FWEGui/FWETaskMonitor";

/// What the label shows of a task.
QString monitorTaskText(KxQTaskData *task)
{
  if (task == nullptr)
    return QString();
  if (task->isGoalTask())
    return task->taskName() + QLatin1Char(' ') + task->className();
  return task->detailedDisplay().trimmed();
}

bool hasMapData(FWEEditMapWindow *window)
{
  return (window != nullptr) && (window->mapView() != nullptr) && (window->mapData() != nullptr);
}
} // namespace

// ---------------------------------------------------------------- label

FWETaskMonitor::FWETaskMonitor(FWEEditMapWindow *mapWindow, QWidget *parent, const char *name)
    : KxQLabel(parent, name), myMapWindow(mapWindow)
{
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  QPalette pal = palette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    pal.setColor(group, QPalette::Window, Qt::white);
  setPalette(pal);
  setAutoFillBackground(true);
}

FWETaskMonitor::~FWETaskMonitor() = default;

KxQTaskData *FWETaskMonitor::task()
{
  return myTask.data();
}

void FWETaskMonitor::setTask(KxQTaskData *task)
{
  if (task == myTask.data())
    return;
  if (myTask)
    disconnect(myTask.data(), &KxQDataSubject::subjectChanged, this,
               &FWETaskMonitor::handleTaskSubjectChanged);
  myTask = task;
  if (myTask)
    connect(myTask.data(), &KxQDataSubject::subjectChanged, this,
            &FWETaskMonitor::handleTaskSubjectChanged);
  emit taskChanged();
  handleTaskSubjectChanged();
}

void FWETaskMonitor::handleTaskSubjectChanged()
{
  setText(monitorTaskText(myTask.data()));
}

void FWETaskMonitor::mousePressEvent(QMouseEvent *event)
{
  if (event->button() == Qt::LeftButton && myMapWindow &&
      myMapWindow->isPaneVisible(FWEEditMapWindow::ROUTE_PANE))
  {
    myIsPressed = true;
    myPressPos = event->pos();
  }
  KxQLabel::mousePressEvent(event);
}

void FWETaskMonitor::mouseReleaseEvent(QMouseEvent *event)
{
  myIsPressed = false;
  KxQLabel::mouseReleaseEvent(event);
}

void FWETaskMonitor::mouseMoveEvent(QMouseEvent *event)
{
  // The press is measured; the insert button is the way to copy the task.
  if (myIsPressed && (event->buttons() & Qt::LeftButton) &&
      (event->pos() - myPressPos).manhattanLength() >= QApplication::startDragDistance())
    myIsPressed = false;
  KxQLabel::mouseMoveEvent(event);
}

// ---------------------------------------------------------------- robot

FWETaskMonitorRobot::FWETaskMonitorRobot(int robotId, FWEEditMapWindow *mapWindow, QWidget *parent,
                                         const char *name)
    : FWETaskMonitor(mapWindow, parent, name), myRobotId(robotId)
{
  if (!KXQ_ASSERT_TEXT(hasMapData(mapWindow),
                       "(mapWindow != NULL) && (mapWindow->mapView() != NULL) && "
                       "(mapWindow->mapView()->mapData() != NULL)",
                       UNIT))
    return;
  KxQMapData *map = mapWindow->mapData();
  connect(map, &KxQMapData::objectRemoved, this, &FWETaskMonitorRobot::handleMapObjectRemoved);
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
  auto *commander = toolkit != nullptr
                        ? qobject_cast<FWEClientRobotCommander *>(toolkit->getRobotCommander())
                        : nullptr;
  if (!KXQ_ASSERT_TEXT((toolkit != nullptr) && (commander != nullptr),
                       "(toolkit != NULL) && (commander != NULL)", UNIT))
    return;
  myRobotDataPtr = toolkit->getRobotData();
  KxQTaskListData *masterList = map->taskList(KxQMapData::ROBOT_TASK_LIST);
  if (!KXQ_ASSERT_TEXT(masterList != nullptr, "masterList != NULL", UNIT))
    return;
  if (KxQTaskData *found = masterList->findTask(QStringLiteral("goto")))
  {
    myGoToGoalTask = qobject_cast<KxQGoalTaskData *>(found->clone());
    if (myGoToGoalTask != nullptr)
      myGoToGoalTask->setParent(this);
  }
  if (KxQTaskData *found = masterList->findTask(QStringLiteral("setHeading")))
  {
    mySetHeadingTask = found->clone();
    if (mySetHeadingTask != nullptr)
      mySetHeadingTask->setParent(this);
  }
  if (KxQTaskData *found = masterList->findTask(QStringLiteral("stop")))
  {
    myStopTask = found->clone();
    if (myStopTask != nullptr)
      myStopTask->setParent(this);
  }
  connect(commander, &KxQRobotCommander::robotCommandSent, this,
          &FWETaskMonitorRobot::handleRobotCommandSent);
  connect(commander, &FWEClientRobotCommander::goToGoalSent, this,
          &FWETaskMonitorRobot::handleGoToGoalSent);
  connect(commander, &FWEClientRobotCommander::goToLocalOnlyGoalSent, this,
          &FWETaskMonitorRobot::handleGoToLocalOnlyGoalSent);
  connect(commander, &FWEClientRobotCommander::turnSent, this,
          &FWETaskMonitorRobot::handleTurnSent);
  connect(commander, &FWEClientRobotCommander::moveSent, this,
          &FWETaskMonitorRobot::handleMoveSent);
  if (myRobotDataPtr)
    connect(myRobotDataPtr.data(), &KxQDataSubject::subjectChanged, this,
            &FWETaskMonitorRobot::handleRobotSubjectChanged);
}

FWETaskMonitorRobot::~FWETaskMonitorRobot()
{
  // Its box may be going already: nothing is announced from here.
  blockSignals(true);
}

int FWETaskMonitorRobot::robotId()
{
  return myRobotId;
}

void FWETaskMonitorRobot::handleGoToGoalSent(QString goalName)
{
  myIsGoToPending = true;
  setTask(myGoToGoalTask);
  setGoToGoalName(goalName);
}

void FWETaskMonitorRobot::handleGoToLocalOnlyGoalSent(QString goalName)
{
  handleGoToGoalSent(goalName);
}

void FWETaskMonitorRobot::setGoToGoalTask(QString goalName)
{
  setTask(myGoToGoalTask);
  setGoToGoalName(goalName);
}

void FWETaskMonitorRobot::setGoToGoalName(const QString &goalName)
{
  if (!KXQ_ASSERT_TEXT(myGoToGoalTask != nullptr, "myGoToGoalTask != NULL", UNIT) ||
      !KXQ_ASSERT_TEXT(hasMapData(myMapWindow.data()),
                       "(myMapWindow != NULL) && (myMapWindow->mapView() != NULL) && "
                       "(myMapWindow->mapView()->mapData() != NULL)",
                       UNIT))
    return;
  KxQGoalData *goal = myMapWindow->mapData()->findGoal(goalName);
  if (goal == nullptr)
  {
    setTask(nullptr);
    return;
  }
  myGoToGoalTask->setGoal(goal);
  myGoalObjectId = goal->objectId();
  handleTaskSubjectChanged();
}

void FWETaskMonitorRobot::handleTurnSent()
{
  myIsTurning = true;
  setTask(mySetHeadingTask);
  handleRobotSubjectChanged();
}

void FWETaskMonitorRobot::handleMoveSent()
{
  myIsTurning = false;
  setTask(nullptr);
  handleRobotSubjectChanged();
}

void FWETaskMonitorRobot::handleRobotCommandSent(int command)
{
  switch (command)
  {
  case KxQRobotCommands::DRIVE:
  case KxQRobotCommands::RATIO_DRIVE:
    if (task() == nullptr || task() != mySetHeadingTask)
      setTask(nullptr);
    myIsGoToPending = false;
    break;
  case KxQRobotCommands::GO_TO_POINT:
    if (!(task() != nullptr && task() == myGoToGoalTask && myIsGoToPending))
      setTask(nullptr);
    myIsGoToPending = false;
    break;
  case KxQRobotCommands::GO_TO_GOAL:
    setTask(myGoToGoalTask);
    myIsTurning = false;
    myIsGoToPending = false;
    break;
  default:
    setTask(nullptr);
    myIsTurning = false;
    myIsGoToPending = false;
    break;
  }
}

void FWETaskMonitorRobot::handleMapObjectRemoved(QString, int objectId)
{
  if (objectId != myGoalObjectId || myGoToGoalTask == nullptr)
    return;
  if (task() == myGoToGoalTask)
    setTask(nullptr);
  myGoToGoalTask->setGoal(nullptr);
  myGoalObjectId = -1;
}

void FWETaskMonitorRobot::handleRobotSubjectChanged()
{
  if (!KXQ_ASSERT_TEXT(myRobotDataPtr, "myRobotDataPtr", UNIT))
    return;
  if (myIsTurning)
  {
    if (!KXQ_ASSERT_TEXT(mySetHeadingTask != nullptr, "mySetHeadingTask != NULL", UNIT))
      return;
    KxQArgModel *headingParams = mySetHeadingTask->params();
    if (!KXQ_ASSERT_TEXT(headingParams != nullptr, "headingParams != NULL", UNIT))
      return;
    int x = 0;
    int y = 0;
    double th = 0;
    myRobotDataPtr->getPosition(&x, &y, &th);
    const int heading = int(std::trunc(th));
    mySetHeadingTask->lock();
    std::list<KxConfigArg> args = headingParams->args();
    bool isChanged = false;
    for (KxConfigArg &arg : args)
    {
      if (arg.getType() != KxConfigArg::INT || std::strcmp(arg.getName(), "heading") != 0)
        continue;
      if (!arg.setInt(heading))
        qDebug("FWETaskMonitorRobot::FWETaskMonitorRobot() error setting %s", arg.getName());
      else
        isChanged = true;
    }
    if (isChanged)
      headingParams->setArgs(args);
    mySetHeadingTask->unlock();
    if (isChanged)
      mySetHeadingTask->paramsChanged(true);
    return;
  }
  const QString status = myRobotDataPtr->status();
  const QString prefix = tr("Arrived at ");
  if (status.startsWith(prefix) && !status.startsWith(tr("Arrived at point")))
  {
    const QString goalName = status.mid(prefix.size());
    qDebug("FWETaskMonitorRobot::handleRobotSubjectChanged() arrived at goal: %s",
           qUtf8Printable(goalName));
    if (hasMapData(myMapWindow.data()))
      myMapWindow->mapData()->findGoal(goalName);
  }
}

// ---------------------------------------------------------------- box

FWETaskMonitorBox::FWETaskMonitorBox(FWEEditMapWindow *mapWindow, QWidget *parent, const char *name)
    : QWidget(parent), myMapWindow(mapWindow), myWindowObject(mapWindow)
{
  if (name != nullptr)
    setObjectName(QString::fromLatin1(name));
  myLayout = new QGridLayout(this);
  myLayout->setContentsMargins(6, 6, 6, 6);
  myLayout->setSpacing(4);
  myLayout->setColumnStretch(1, 3);
  auto *title = new QLabel(tr("Current Tasks"), this);
  QFont bold = title->font();
  bold.setWeight(75);
  title->setFont(bold);
  myLayout->addWidget(title, 0, 0, 1, 3, Qt::AlignCenter);
  if (mapWindow != nullptr)
  {
    connect(mapWindow, &FWEEditMapWindow::paneVisibleChanged, this,
            &FWETaskMonitorBox::handlePaneVisibleChanged);
    handlePaneVisibleChanged(FWEEditMapWindow::ROUTE_PANE,
                             mapWindow->isPaneVisible(FWEEditMapWindow::ROUTE_PANE));
  }
}

FWETaskMonitorBox::~FWETaskMonitorBox()
{
  // The rows go after this box's own part: they no longer reach it.
  for (FWETaskMonitorRobot *monitor : myMonitors)
    if (monitor != nullptr)
      disconnect(monitor, nullptr, this, nullptr);
  // The window and its panes may be part way through their own end here:
  // they are let go of as plain objects.
  if (!myWindowObject.isNull())
    disconnect(myWindowObject.data(), nullptr, this, nullptr);
  if (!myPaneObject.isNull())
    disconnect(myPaneObject.data(), nullptr, this, nullptr);
}

QToolButton *FWETaskMonitorBox::makeIconButton(const QString &iconName)
{
  auto *button = new QToolButton(this);
  const QIcon icon = KxQEnv::getIt()->icon(iconName, QStringLiteral("tasks/"));
  button->setIcon(icon);
  const int side = style()->pixelMetric(QStyle::PM_SmallIconSize);
  button->setIconSize(icon.actualSize(QSize(side, side)).isValid()
                          ? icon.actualSize(QSize(side, side))
                          : QSize(side, side));
  return button;
}

FWETaskMonitorRobot *FWETaskMonitorBox::addRobotRow(int robotId)
{
  const int row = myLayout->rowCount();
  myLayout->addWidget(new QLabel(tr("Robot:"), this), row, 0);
  auto *monitor = new FWETaskMonitorRobot(robotId, myMapWindow.data(), this);
  monitor->setToolTip(tr("Drag & drop task to list in Route Builder"));
  connect(monitor, &FWETaskMonitor::taskChanged, this, &FWETaskMonitorBox::handleTaskChanged);
  myLayout->addWidget(monitor, row, 1);
  QToolButton *button = makeIconButton(QStringLiteral("add_current_task.png"));
  button->setToolTip(tr("Add task to selected Route Builder list"));
  connect(button, &QToolButton::clicked, this, &FWETaskMonitorBox::handleInsertButtonClicked);
  myLayout->addWidget(button, row, 2);
  myMonitors.append(monitor);
  myInsertButtons.append(button);
  return monitor;
}

void FWETaskMonitorBox::addMakeGoalButton(int robotId)
{
  myRobotId = robotId;
  myMakeGoalButton = makeIconButton(QStringLiteral("make_goal.png"));
  myMakeGoalButton->setText(tr("New Goal at Robot"));
  myMakeGoalButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  myMakeGoalButton->setToolTip(tr("Create a new goal at the robot's current position"));
  myLayout->addWidget(myMakeGoalButton, myLayout->rowCount(), 0, 1, 3, Qt::AlignCenter);
  connect(myMakeGoalButton, &QToolButton::clicked, this,
          &FWETaskMonitorBox::handleMakeGoalButtonClicked);
}

void FWETaskMonitorBox::finishLayout()
{
  myLayout->setRowStretch(myLayout->rowCount() - 1, 3);
  handleTargetInsertableChanged(myTasksPanePtr ? myTasksPanePtr->isTargetInsertable() : false);
}

void FWETaskMonitorBox::handlePaneVisibleChanged(int pane, bool isVisible)
{
  if (pane != FWEEditMapWindow::ROUTE_PANE)
    return;
  if (myTasksPanePtr)
    disconnect(myTasksPanePtr.data(), &FWEPaneTasks::targetInsertableChanged, this,
               &FWETaskMonitorBox::handleTargetInsertableChanged);
  myTasksPanePtr =
      myMapWindow ? qobject_cast<FWEPaneTasks *>(myMapWindow->pane(FWEEditMapWindow::ROUTE_PANE))
                  : nullptr;
  myPaneObject = myTasksPanePtr.data();
  if (isVisible && myTasksPanePtr)
  {
    connect(myTasksPanePtr.data(), &FWEPaneTasks::targetInsertableChanged, this,
            &FWETaskMonitorBox::handleTargetInsertableChanged);
    handleTargetInsertableChanged(myTasksPanePtr->isTargetInsertable());
    return;
  }
  handleTargetInsertableChanged(false);
}

void FWETaskMonitorBox::handleTargetInsertableChanged(bool isInsertable)
{
  for (int i = 0; i < myInsertButtons.size(); ++i)
  {
    QToolButton *button = myInsertButtons.at(i);
    FWETaskMonitorRobot *monitor = myMonitors.value(i, nullptr);
    if (!KXQ_ASSERT_TEXT(button != nullptr, "button != NULL", UNIT) ||
        !KXQ_ASSERT_TEXT(monitor != nullptr, "monitor != NULL", UNIT))
      continue;
    button->setEnabled(isInsertable && monitor->task() != nullptr);
  }
}

void FWETaskMonitorBox::handleTaskChanged()
{
  handleTargetInsertableChanged(myTasksPanePtr ? myTasksPanePtr->isTargetInsertable() : false);
}

void FWETaskMonitorBox::handleInsertButtonClicked()
{
  if (!KXQ_ASSERT_TEXT(myTasksPanePtr, "myTasksPanePtr", UNIT))
    return;
  const int row = myInsertButtons.indexOf(qobject_cast<QToolButton *>(sender()));
  FWETaskMonitorRobot *monitor = myMonitors.value(row, nullptr);
  if (!KXQ_ASSERT_TEXT((monitor != nullptr) && (monitor->task() != nullptr),
                       "(monitor != NULL) && (monitor->task() != NULL)", UNIT))
  {
    FWEGui::beep();
    return;
  }
  KxQTaskData *copy = monitor->task()->clone();
  const bool isSuccess = copy != nullptr && myTasksPanePtr->addTaskToTarget(copy);
  if (!KXQ_ASSERT_TEXT(isSuccess, "isSuccess", UNIT))
    FWEGui::beep();
}

void FWETaskMonitorBox::handleMakeGoalButtonClicked()
{
  FWEEditMapWindow *window = myMapWindow.data();
  if (!KXQ_ASSERT_TEXT((window != nullptr) && (window->mapViewWidget() != nullptr) &&
                           (window->mapViewWidget()->map() != nullptr) &&
                           (window->mapData() != nullptr),
                       "(myMapWindow != NULL) && (myMapWindow->mapView() != NULL) && "
                       "(myMapWindow->mapView()->map() != NULL)",
                       UNIT))
    return;
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(myRobotId);
  if (!KXQ_ASSERT_TEXT(toolkit != nullptr, "toolkit != NULL", UNIT))
    return;
  KxQRobotData *robotData = toolkit->getRobotData();
  if (!KXQ_ASSERT_TEXT(robotData != nullptr, "robotData != NULL", UNIT))
    return;
  KxQMapData *mapData = window->mapData();
  KxQMap *map = window->mapViewWidget()->map();
  const QString goalType = QStringLiteral("Goal");
  KxQCoordDataSubject *subjectPrototype = mapData->prototypeMgr() != nullptr
                                              ? mapData->prototypeMgr()->subjectPrototype(goalType)
                                              : nullptr;
  if (!KXQ_ASSERT_TEXT(subjectPrototype != nullptr, "subjectPrototype != NULL", UNIT))
    return;
  const QString name = mapData->autoGenerateObjectName(goalType, QString());
  auto *newSubject =
      qobject_cast<KxQPoseData *>(subjectPrototype->clone(name.toUtf8().constData()));
  if (!KXQ_ASSERT_TEXT(newSubject != nullptr, "newSubject != NULL", UNIT))
    return;
  int x = 0;
  int y = 0;
  double th = 0;
  robotData->getPosition(&x, &y, &th);
  newSubject->setPoint(x, y);
  newSubject->setHasHeading(true);
  newSubject->setHeading(th);
  auto *command = new FWECmdMapItemAdd(map, newSubject);
  FWEUndoStack *stack = window->undoStack();
  FWEEditDialogMapItem *dialog = window->editItemDialog();
  auto *goal = qobject_cast<KxQGoalData *>(newSubject);
  if (goal != nullptr && newSubject->isTagRequired() && dialog != nullptr && stack != nullptr)
  {
    stack->beginMacro(command->text());
    const KxQModalGuard guard({this, window, stack});
    const int result = dialog->editItem(newSubject, window->mapViewWidget()->center(), true);
    // The map window, and its stack with it, may go while the dialog is up.
    if (!guard.isAlive())
    {
      delete command;
      return;
    }
    if (result != QDialog::Accepted)
    {
      // Nothing was added: whatever the dialog pushed goes, and no redo
      // step is left behind.
      stack->cancelMacro();
      delete command;
      return;
    }
    stack->push(command);
    stack->endMacro();
    const QString tag = newSubject->tag();
    for (FWETaskMonitorRobot *monitor : myMonitors)
      if (monitor != nullptr && monitor->robotId() == myRobotId)
        monitor->setGoToGoalTask(tag);
    window->addGoalAtRobotLocation(tag);
    return;
  }
  if (stack != nullptr)
    stack->push(command);
  else
    delete command;
}
