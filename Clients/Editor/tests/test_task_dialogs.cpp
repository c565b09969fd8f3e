// The robot's task list in a map (comparison, add all, replace all and the
// references of the other lists), the macros and routes dialogs with their
// goals and list boxes against the robot fixture, the current task monitor
// on a map window and the task trace dialog.
#include "FWEClient/FWEClientRobotToolkit.h"
#include "FWECommand/FWECmdMapItem.h"
#include "FWECommand/FWECmdTaskList.h"
#include "FWECommand/FWEUndoStack.h"
#include "FWECore/FWEActionsRobotTools.h"
#include "FWEGui/FWEMainWindow.h"
#include "FWETasks/FWETaskListBox.h"
#include "FWETasks/FWETaskListDownloadDialog.h"
#include "FWETasks/FWETaskMonitor.h"
#include "FWETasks/FWETaskTreeView.h"
#include "FWETasks/FWETasksDialog.h"
#include "FWETasks/FWETasksGoalsBox.h"
#include "FWETasks/FWETraceTasksDialog.h"
#include "FWECore/FWEWindowKinds.h"
#include "FWEMap/FWEEditDialogMapItem.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "KxQArgModel/KxQArgModel.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGoalData.h"
#include "KxQGui/KxQAction.h"
#include "KxQGui/KxQButtonWithPopup.h"
#include "KxQGui/KxQListBox.h"
#include "KxQGui/KxQOptionalMessageBox.h"
#include "KxQGui/KxQPopupMenu.h"
#include "KxQGui/KxQPushButton.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapViewWidget.h"
#include "KxQRobot/KxQRobotCommander.h"
#include "KxQRobot/KxQRobotCommands.h"
#include "KxQRobot/KxQRobotData.h"
#include "KxQRobot/KxQRobotTaskData.h"
#include "KxQRobot/KxQRobotToolkit.h"
#include "KxQRobot/KxQRobotTraceTasksData.h"
#include "KxQRobot/KxQRouteListData.h"
#include "KxQTaskModel/KxQGoalTaskData.h"
#include "KxQTaskModel/KxQMacroTaskData.h"
#include "KxQTaskModel/KxQTaskData.h"
#include "KxQTaskModel/KxQTaskListData.h"
#include "KxQTaskModel/KxQTaskModel.h"
#include "config/KxConfigArg.h"

#include "fwtesting/MapDownloadService.h"
#include "fwtesting/RobotTaskService.h"
#include "fwtesting/TestUtil.h"
#include "fwtesting/WireCodec.h"
#include "fwtesting/qt/KxQRobotLink.h"
#include "fwtesting/qt/KxQModalAnswerer.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using kxqtest::flushEvents;
using kxqtest::MessageCapture;
using kxqtest::waitFor;

namespace fwe_task_dialogs_test
{
using AppLink = kxqtest::ToolkitLinkOf<FWEClientRobotToolkit>;
using fwtest::ConfigParam;
using fwtest::RobotTaskService;
typedef RobotTaskService::Task FixtureTask;
typedef FWETaskListDownloadDialog::TaskList TaskList;

const int TASKS_ROBOT_ID = 57;

/// The map's copy of the robot's tasks and lists that use them.
const char *const TASKS_MAP = "2D-Map-Ex4\n"
                              "MinPos: 0 0\n"
                              "MaxPos: 20000 20000\n"
                              "NumPoints: 2\n"
                              "PointsAreSorted: false\n"
                              "Resolution: 100\n"
                              "Cairn: Goal 1000 1000 0.000000 \"\" ICON \"G1\"\n"
                              "Cairn: Goal 3000 1000 0.000000 \"\" ICON \"G2\"\n"
                              "Cairn: Goal 5000 1000 0.000000 \"\" ICON \"Goal3\"\n"
                              "MapInfo: GoalType \"Name=Goal\" \"Label=Goal\" \"NameRequired=1\"\n"
                              "@TASKS@"
                              "DATA\n"
                              "0 0\n"
                              "20000 20000\n";

/// The lists that use the robot's tasks, with the tasks themselves.
const char *const TASK_INFO =
    "MacroInfo: MacroDesc \"Name=Macro1\" \"Desc=One\" \"Class=Audio\"\n"
    "MacroInfo: MacroDesc \"Name=Macro2\" \"Desc=Two\" \"Class=Movement\"\n"
    "RouteInfo: Macro \"Macro1\"\n"
    "RouteInfo: Task \"say\" \"one\"\n"
    "RouteInfo: Macro \"Macro2\"\n"
    "RouteInfo: GoalTask \"goto\" \"G2\"\n"
    "RouteInfo: Route \"R1\"\n"
    "RouteInfo: GoalTask \"goto\" \"G1\"\n"
    "RouteInfo: GoalTask \"goto\" \"G2\"\n"
    "RouteInfo: Route \"R2\"\n"
    "RouteInfo: GoalTask \"goto\" \"Goal3\"\n"
    "RouteInfo: GoalTask \"goto\" \"G1\"\n"
    "TaskInfo: GoalTaskDesc \"Name=goto\" \"Desc=Drives to a goal\" \"Class=Movement\"\n"
    "TaskInfo: ArgDesc \"Name=goal\" \"Parent=goto\" \"Type=string\" \"Priority=Important\" "
    "\"Desc=Goal\" \"Value=\" \"Label=goal\"\n"
    "TaskInfo: TaskDesc \"Name=say\" \"Desc=Says a text\" \"Class=Audio\"\n"
    "TaskInfo: ArgDesc \"Name=text\" \"Parent=say\" \"Type=string\" \"Priority=Important\" "
    "\"Desc=What\" \"Value=\" \"Label=text\"\n"
    "TaskInfo: TaskDesc \"Name=wait\" \"Desc=Waits\" \"Class=Movement\"\n"
    "TaskInfo: ArgDesc \"Name=secs\" \"Parent=wait\" \"Type=int\" \"Priority=Important\" "
    "\"Desc=Seconds\" \"Value=1\" \"Min=0\" \"Max=10\" \"Label=secs\"\n"
    "TaskInfo: TaskDesc \"Name=setHeading\" \"Desc=Turns\" \"Class=Movement\"\n"
    "TaskInfo: ArgDesc \"Name=heading\" \"Parent=setHeading\" \"Type=int\" "
    "\"Priority=Important\" \"Desc=Heading\" \"Value=0\" \"Min=-180\" \"Max=180\" "
    "\"Label=heading\"\n"
    "TaskInfo: TaskDesc \"Name=stop\" \"Desc=Stops\" \"Class=Movement\"\n";

QByteArray tasksMapText(bool hasTasks)
{
  return QByteArray(TASKS_MAP).replace("@TASKS@", hasTasks ? QByteArray(TASK_INFO) : QByteArray());
}

ConfigParam taskDialogsParam(ConfigParam p, const std::string &description)
{
  p.description = description;
  return p;
}

/// The robot's tasks: "say" renamed "speak", wait's upper bound 20 and
/// goto's description changed against the map's copy.
std::vector<FixtureTask> changedRobotTasks()
{
  return {
      {"goto",
       "Drives to a goal, carefully",
       "Movement",
       {taskDialogsParam(ConfigParam::Text("goal", "", 0), "Goal")},
       false,
       "",
       0},
      {"speak",
       "Says a text",
       "Audio",
       {taskDialogsParam(ConfigParam::Text("text", "", 0), "What")},
       false,
       "",
       0},
      {"wait",
       "Waits",
       "Movement",
       {taskDialogsParam(ConfigParam::Int("secs", 1, 0, 20, 0), "Seconds")},
       false,
       "",
       0},
      {"setHeading",
       "Turns",
       "Movement",
       {taskDialogsParam(ConfigParam::Int("heading", 0, -180, 180, 0), "Heading")},
       false,
       "",
       0},
      {"stop", "Stops", "Movement", {}, false, "", 0},
  };
}

QStringList taskNamesOf(KxQTaskListData *list)
{
  return list != nullptr ? list->taskNames() : QStringList();
}

QStringList namesOf(const TaskList &tasks)
{
  QStringList names;
  for (KxQTaskData *task : tasks)
    names.append(task != nullptr ? task->taskName() : QString("<null>"));
  return names;
}

using TaskDialogsAnswerer = kxqtest::ModalAnswerer;

KxQTaskData *plainTask(const QString &name, const QString &description, const QStringList &classes)
{
  auto *task = new KxQTaskData(name, description, QString(), nullptr);
  task->setTaskClassList(classes);
  return task;
}

/// Saves a picture of a widget for a look, when the run asks for them.
void taskDialogsPhotograph(QWidget *widget, const QString &name)
{
  const QString dir = qEnvironmentVariable("FW_SCREENSHOT_DIR");
  if (!dir.isEmpty() && widget != nullptr)
  {
    QDir().mkpath(dir);
    widget->grab().save(dir + "/" + name + ".png");
  }
}

std::vector<std::string> stringsOfBody(const fwtest::Bytes &body)
{
  std::vector<std::string> texts;
  fwtest::BodyReader reader(body);
  while (reader.remaining() > 0 && reader.ok())
    texts.push_back(reader.str());
  return texts;
}
} // namespace fwe_task_dialogs_test

using namespace fwe_task_dialogs_test;

// --- the comparison, task by task -----------------------------------------------

TEST(FWETaskListCompare, FieldsThatMakeAChangeAndThoseThatDoNot)
{
  struct Case
  {
    const char *what;
    std::function<void(KxQTaskData *map, KxQTaskData *robot)> edit;
    bool isParams;
    bool isClasses;
    bool isDescription;
  };
  const QList<Case> cases = {
      {"alike", [](KxQTaskData *, KxQTaskData *) {}, false, false, false},
      {"an upper bound alone",
       [](KxQTaskData *m, KxQTaskData *r)
       {
         m->addParam(new KxConfigArg("n", 1, "count", 0, 10));
         r->addParam(new KxConfigArg("n", 1, "count", 0, 11));
       },
       true, false, false},
      {"a double bound beyond %g",
       [](KxQTaskData *m, KxQTaskData *r)
       {
         m->addParam(new KxConfigArg("d", 1.0, "x", 0.0, 2.0000001));
         r->addParam(new KxConfigArg("d", 1.0, "x", 0.0, 2.0000002));
       },
       false, false, false},
      {"a double bound within %g",
       [](KxQTaskData *m, KxQTaskData *r)
       {
         m->addParam(new KxConfigArg("d", 1.0, "x", 0.0, 2.5));
         r->addParam(new KxConfigArg("d", 1.0, "x", 0.0, 2.6));
       },
       true, false, false},
      {"a parameter's description",
       [](KxQTaskData *m, KxQTaskData *r)
       {
         m->addParam(new KxConfigArg("n", 1, "count"));
         r->addParam(new KxConfigArg("n", 1, "Count"));
       },
       true, false, false},
      {"one more parameter",
       [](KxQTaskData *m, KxQTaskData *r)
       {
         m->addParam(new KxConfigArg("n", 1, "count"));
         r->addParam(new KxConfigArg("n", 1, "count"));
         r->addParam(new KxConfigArg("k", 1, "count"));
       },
       true, false, false},
      {"description case",
       [](KxQTaskData *, KxQTaskData *r) { r->setDescription(QStringLiteral("drives")); }, false,
       false, true},
      {"classes in another order",
       [](KxQTaskData *m, KxQTaskData *r)
       {
         m->setTaskClassList({"A", "B"});
         r->setTaskClassList({"B", "A"});
       },
       false, false, false},
      {"a duplicated class",
       [](KxQTaskData *m, KxQTaskData *r)
       {
         m->setTaskClassList({"A", "B"});
         r->setTaskClassList({"A", "B", "B"});
       },
       false, true, false},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    KxQRobotTaskData robot(TASKS_ROBOT_ID, nullptr);
    KxQTaskListData map(1);
    KxQTaskData *m = plainTask("t", "Drives", {"A"});
    KxQTaskData *r = plainTask("t", "Drives", {"A"});
    c.edit(m, r);
    map.append(m, false);
    ASSERT_TRUE(robot.appendTask(r));
    FWETaskListDownloadDialog::Changes changes;
    bool isClassesChanged = false;
    const bool isChanged =
        FWETaskListDownloadDialog::findTaskChanges(&robot, &map, &changes, &isClassesChanged);
    EXPECT_EQ(c.isParams || c.isClasses || c.isDescription, isChanged);
    EXPECT_EQ(c.isParams, !changes.mapParams.isEmpty());
    EXPECT_EQ(c.isClasses, !changes.mapClasses.isEmpty());
    EXPECT_EQ(c.isClasses, isClassesChanged);
    EXPECT_EQ(c.isDescription, !changes.robotDescriptions.isEmpty());
    EXPECT_TRUE(changes.notOnRobot.isEmpty());
    EXPECT_TRUE(changes.newTasks.isEmpty());
    map.clear(false, true);
  }
  EXPECT_EQ(QString("     A\n     B\n"), FWETaskListDownloadDialog::formatTaskList(
                                             {plainTask("A", "", {}), plainTask("B", "", {})}));
}

// --- the download into a map window ----------------------------------------------

class FWETaskDownloadTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    FWEMainWindow::getIt()->show();
    flushEvents();
  }

  void connectRobot(const std::vector<FixtureTask> &tasks,
                    std::vector<std::string> names = {"update", "stop"})
  {
    link.reset(new AppLink(names, TASKS_ROBOT_ID, "Tasker"));
    service.reset(new RobotTaskService(link->server, {"getRobotTaskListV7", "getRobotTaskList"}));
    service->setTasks(tasks);
    ASSERT_NE(nullptr, link->connect());
    robotTasks = link->toolkit->getRobotTaskData();
    ASSERT_NE(nullptr, robotTasks.data());
    ASSERT_TRUE(waitFor([&] { return robotTasks->rowCount() == int(tasks.size()); }));
  }

  void openMap(bool hasTasks)
  {
    FWEWindowKinds::registerAll();
    ASSERT_TRUE(myDir.isValid());
    const QString file = myDir.filePath(QStringLiteral("tasks%1.map").arg(++myMapCount));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(tasksMapText(hasTasks));
    out.close();
    window = qobject_cast<FWEEditMapWindow *>(
        FWEMainWindow::getIt()->addEditWindow(file, FWEEditWindow::ADD_ACTION_NONE));
    ASSERT_NE(nullptr, window.data());
    ASSERT_TRUE(waitFor(
        [this]
        {
          return window->mapData() != nullptr &&
                 window->mapData()->readState() == KxQMapData::READ_SUCCEEDED &&
                 window->mapViewWidget() != nullptr &&
                 window->mapViewWidget()->map()->areMapItemsCreated();
        }));
    flushEvents();
    data = window->mapData();
    stack = window->undoStack();
    stack->clear();
    stack->setClean();
  }

  void TearDown() override
  {
    TaskDialogsAnswerer answer({QStringLiteral("OK"), QStringLiteral("No")},
                               [](QDialog *dialog) { dialog->reject(); });
    if (!window.isNull())
    {
      window->undoStack()->clear();
      window->undoStack()->setClean();
      window->close();
      EXPECT_TRUE(waitFor([this] { return window.isNull(); }));
    }
    flushEvents();
    link.reset();
    service.reset();
    kxqtest::clearToolkits();
    flushEvents();
  }

  FWETaskListDownloadDialog *makeDialog(bool isAutomatic = false)
  {
    auto *dialog = new FWETaskListDownloadDialog(
        QStringLiteral("Robot Tasks"), TASKS_ROBOT_ID, robotTasks.data(), window.data(),
        FWEMainWindow::getIt(), nullptr, false, Qt::WindowFlags(), isAutomatic);
    dialogs.emplace_back(dialog);
    return dialog;
  }

  KxQTaskListData *master() { return data->taskList(KxQMapData::ROBOT_TASK_LIST); }
  KxQTaskData *macro(const QString &name)
  {
    return data->taskList(KxQMapData::MACRO_TASK_LIST)->findTask(name);
  }
  QStringList childNames(KxQTaskData *container)
  {
    return container != nullptr && container->taskListCount() > 0
               ? container->taskList(0)->taskNames()
               : QStringList();
  }

  QTemporaryDir myDir;
  int myMapCount = 0;
  std::unique_ptr<AppLink> link;
  std::unique_ptr<RobotTaskService> service;
  QPointer<KxQRobotTaskData> robotTasks;
  QPointer<FWEEditMapWindow> window;
  QPointer<KxQMapData> data;
  FWEUndoStack *stack = nullptr;
  std::vector<QPointer<FWETaskListDownloadDialog>> dialogs;
};

TEST_F(FWETaskDownloadTest, AMapWithoutRobotTasksTakesTheRobotsListSilently)
{
  connectRobot(changedRobotTasks());
  openMap(false);
  ASSERT_NE(nullptr, master());
  ASSERT_EQ(0, master()->taskCount());
  const bool wasTaskClean = stack->isTaskDataClean();
  TaskDialogsAnswerer answer({QStringLiteral("OK")});
  FWETaskListDownloadDialog *dialog = makeDialog();
  dialog->showUnlessDone();
  flushEvents();
  EXPECT_TRUE(dialog->isDone());
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_TRUE(answer.texts.isEmpty());
  EXPECT_EQ((QStringList{"goto", "speak", "wait", "setHeading", "stop"}), taskNamesOf(master()));
  EXPECT_EQ(wasTaskClean, stack->isTaskDataClean());
  ASSERT_EQ(1, stack->count());
  EXPECT_EQ(QStringLiteral("Download robot tasks"), stack->undoText());
  // Now alike: nothing to do.
  EXPECT_EQ(int(FWETaskListDownloadDialog::NO_CHANGES), makeDialog(true)->classifyChanges());
}

TEST_F(FWETaskDownloadTest, TheComparisonFindsTheRenameTheBoundAndTheDescription)
{
  connectRobot(changedRobotTasks());
  openMap(true);
  ASSERT_EQ((QStringList{"goto", "say", "wait", "setHeading", "stop"}), taskNamesOf(master()));
  FWETaskListDownloadDialog::Changes changes;
  EXPECT_TRUE(FWETaskListDownloadDialog::findTaskChanges(robotTasks, master(), &changes));
  EXPECT_EQ(QStringList{"say"}, namesOf(changes.notOnRobot));
  EXPECT_EQ(QStringList{"speak"}, namesOf(changes.newTasks));
  EXPECT_EQ(QStringList{"wait"}, namesOf(changes.mapParams));
  EXPECT_EQ(QStringList{"wait"}, namesOf(changes.robotParams));
  EXPECT_TRUE(changes.mapClasses.isEmpty());
  EXPECT_EQ(QStringList{"goto"}, namesOf(changes.mapDescriptions));

  // The interactive dialog offers the two choices.
  FWETaskListDownloadDialog *dialog = makeDialog();
  EXPECT_EQ(int(FWETaskListDownloadDialog::CHANGES), dialog->classifyChanges());
  ASSERT_FALSE(dialog->isDone());
  ASSERT_NE(nullptr, dialog->buttonGroup());
  EXPECT_EQ(0, dialog->buttonGroup()->checkedId());
  dialog->showUnlessDone();
  flushEvents();
  EXPECT_TRUE(dialog->isVisible());
  taskDialogsPhotograph(dialog, "task_list_download");
  dialog->close();
}

TEST_F(FWETaskDownloadTest, AddAllKeepsTheOldNameAndAppendsTheNew)
{
  connectRobot(changedRobotTasks());
  openMap(true);
  // The notification is not the subject here.
  KxQOptionalMessageBox::setShowMessage(QStringLiteral("/notifyTaskListUpdate"), false);
  auto restore = qScopeGuard(
      [] { KxQOptionalMessageBox::setShowMessage(QStringLiteral("/notifyTaskListUpdate"), true); });
  FWETaskListDownloadDialog *dialog = makeDialog();
  dialog->show();
  dialog->buttonGroup()->button(0)->setChecked(true);
  QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("okButton")), Qt::LeftButton);
  flushEvents();
  // Every robot task is replaced and so moves to the end; "say" stays.
  EXPECT_EQ((QStringList{"say", "goto", "speak", "wait", "setHeading", "stop"}),
            taskNamesOf(master()));
  EXPECT_EQ(QStringLiteral("Drives to a goal, carefully"),
            master()->findTask("goto")->description());
  // The routes' goto references took the new description.
  KxQTaskData *r1 = data->taskList(KxQMapData::ROUTE_LIST)->findTask("R1");
  ASSERT_NE(nullptr, r1);
  ASSERT_GT(r1->taskList(0)->taskCount(), 0);
  EXPECT_EQ(QStringLiteral("Drives to a goal, carefully"),
            r1->taskList(0)->taskAt(0)->description());
  ASSERT_EQ(1, stack->count());
  stack->undo();
  flushEvents();
  EXPECT_EQ((QStringList{"goto", "say", "wait", "setHeading", "stop"}), taskNamesOf(master()));
  EXPECT_EQ(QStringLiteral("Drives to a goal"), r1->taskList(0)->taskAt(0)->description());
}

TEST_F(FWETaskDownloadTest, ReplaceAllAsksWhileAMacroUsesTheOldTask)
{
  connectRobot(changedRobotTasks());
  openMap(true);
  ASSERT_EQ(QStringList{"say"}, childNames(macro("Macro1")));
  const QStringList before = taskNamesOf(master());

  // Cancel changes nothing.
  {
    TaskDialogsAnswerer answer({QStringLiteral("Cancel"), QStringLiteral("OK")});
    FWETaskListDownloadDialog *dialog = makeDialog();
    EXPECT_FALSE(dialog->applyDownload(true, true));
    ASSERT_GE(answer.texts.size(), 1);
    EXPECT_TRUE(answer.texts.first().contains("Continue to replace all tasks?"));
    EXPECT_TRUE(answer.texts.first().contains("     say\n"));
    EXPECT_EQ(before, taskNamesOf(master()));
    EXPECT_EQ(QStringList{"say"}, childNames(macro("Macro1")));
    EXPECT_EQ(0, stack->count());
  }
  // Continue removes the reference, then the task.
  {
    TaskDialogsAnswerer answer({QStringLiteral("Continue"), QStringLiteral("OK")});
    FWETaskListDownloadDialog *dialog = makeDialog();
    EXPECT_TRUE(dialog->applyDownload(true, true));
    flushEvents();
    EXPECT_EQ((QStringList{"goto", "speak", "wait", "setHeading", "stop"}), taskNamesOf(master()));
    EXPECT_TRUE(childNames(macro("Macro1")).isEmpty());
  }
  // One undo restores the task model.
  ASSERT_EQ(1, stack->count());
  EXPECT_EQ(QStringLiteral("Download robot tasks"), stack->undoText());
  stack->undo();
  flushEvents();
  EXPECT_EQ(before, taskNamesOf(master()));
  EXPECT_EQ(QStringList{"say"}, childNames(macro("Macro1")));
}

TEST_F(FWETaskDownloadTest, OutcomesOfTheAutomaticMode)
{
  connectRobot(changedRobotTasks());
  openMap(true);
  KxQTaskModel *model = data->taskModel();
  // A list that changed: the automatic dialog adds all and is done unseen.
  FWETaskListDownloadDialog *first = makeDialog(true);
  EXPECT_TRUE(first->isDone());
  EXPECT_EQ((QStringList{"say", "goto", "speak", "wait", "setHeading", "stop"}),
            taskNamesOf(master()));
  EXPECT_EQ(1, stack->count());
  // Only "say" is left that the robot lacks: nothing more happens.
  EXPECT_EQ(int(FWETaskListDownloadDialog::ONLY_NOT_ON_ROBOT), first->classifyChanges());
  makeDialog(true);
  EXPECT_EQ(1, stack->count());
  // No robot tasks in the map.
  stack->push(new FWECmdTaskListClearBranch(model->indexForListType(KxQMapData::ROBOT_TASK_LIST)));
  EXPECT_EQ(int(FWETaskListDownloadDialog::NO_MAP_TASKS), first->classifyChanges());
  stack->undo();
  // Alike after a replace.
  first->replaceAllRobotTasks();
  EXPECT_EQ(int(FWETaskListDownloadDialog::NO_CHANGES), first->classifyChanges());
  // A map task that the robot lacks changes nothing in automatic mode.
  auto *extra = plainTask("extra", "Extra", {"Movement"});
  extra->setOwner(data);
  stack->push(
      new FWECmdTaskListAppend(model->indexForListType(KxQMapData::ROBOT_TASK_LIST), extra));
  const int steps = stack->count();
  FWETaskListDownloadDialog *automatic = makeDialog(true);
  EXPECT_EQ(int(FWETaskListDownloadDialog::ONLY_NOT_ON_ROBOT), automatic->classifyChanges());
  EXPECT_EQ(steps, stack->count());
  EXPECT_TRUE(automatic->isDone());
}

TEST_F(FWETaskDownloadTest, GoalReferencesKeepTheirParametersAndTakeClassesAndDescription)
{
  connectRobot(changedRobotTasks());
  openMap(true);
  KxQTaskData *mapGoto = master()->findTask("goto");
  ASSERT_NE(nullptr, mapGoto);
  FWETaskListDownloadDialog *dialog = makeDialog();
  TaskList containers;
  TaskList referred;
  dialog->findTaskReferences({mapGoto}, &containers, &referred);
  EXPECT_EQ((QStringList{"Macro2", "R1", "R2"}),
            [&]
            {
              QStringList names = namesOf(containers);
              names.sort();
              return names;
            }());
  EXPECT_EQ(QStringList{"goto"}, namesOf(referred));
  std::unique_ptr<KxQTaskData> robotGoto(plainTask("goto", "Drives anew", {"Driving"}));
  robotGoto->addParam(new KxConfigArg("speed", 1, "Speed"));
  KxQTaskData *reference =
      data->taskList(KxQMapData::ROUTE_LIST)->findTask("R1")->taskList(0)->taskAt(0);
  const int paramCount = reference->params()->rowCount();
  stack->beginMacro("refs");
  dialog->updateTaskReferences(containers, referred, {robotGoto.get()}, {robotGoto.get()},
                               {robotGoto.get()});
  stack->endMacro();
  EXPECT_EQ(paramCount, reference->params()->rowCount());
  EXPECT_EQ(QStringList{"Driving"}, reference->taskClassList());
  EXPECT_EQ(QStringLiteral("Drives anew"), reference->description());
  stack->undo();
  EXPECT_EQ(QStringList{"Movement"}, reference->taskClassList());
}

TEST_F(FWETaskDownloadTest, RemovingATaskNoModelHoldsEnds)
{
  connectRobot(changedRobotTasks());
  openMap(true);
  // A container outside every model: its tasks have no index to remove by.
  KxQMacroTaskData loose(QStringLiteral("Loose"), QStringLiteral("Not in a map"), nullptr);
  ASSERT_GT(loose.taskListCount(), 0);
  loose.taskList(0)->append(plainTask("say", "", {"Audio"}), false);
  std::unique_ptr<KxQTaskData> say(plainTask("say", "", {"Audio"}));
  MessageCapture capture(true);
  FWETaskListDownloadDialog *dialog = makeDialog();
  dialog->removeTaskReferences({&loose}, {say.get()});
  EXPECT_TRUE(capture.contains("could not remove say"));
  EXPECT_EQ(QStringList{"say"}, loose.taskList(0)->taskNames());
}

// --- the macros and routes dialogs -------------------------------------------------

namespace fwe_task_dialogs_test
{
const char *const ROBOT_MAP =
    "2D-Map-Ex4\n"
    "MinPos: 0 0\n"
    "MaxPos: 20000 20000\n"
    "NumPoints: 2\n"
    "PointsAreSorted: false\n"
    "Resolution: 100\n"
    "Cairn: Goal 1000 1000 0.000000 \"\" ICON \"G1\"\n"
    "Cairn: Goal 3000 1000 0.000000 \"\" ICON \"G2\"\n"
    "Cairn: Goal 5000 1000 0.000000 \"\" ICON \"G3\"\n"
    "MacroInfo: MacroDesc \"Name=M1\" \"Desc=Visits G1\" \"Class=Movement\"\n"
    "MacroInfo: MacroDesc \"Name=M2\" \"Desc=Visits G2\" \"Class=Movement\"\n"
    "MapInfo: GoalType \"Name=Goal\" \"Label=Goal\" \"NameRequired=1\"\n"
    "RouteInfo: Macro \"M1\"\n"
    "RouteInfo: GoalTask \"goto\" \"G1\"\n"
    "RouteInfo: Macro \"M2\"\n"
    "RouteInfo: GoalTask \"goto\" \"G2\"\n"
    "RouteInfo: Route \"R1\"\n"
    "RouteInfo: GoalTask \"goto\" \"G1\"\n"
    "RouteInfo: GoalTask \"goto\" \"G2\"\n"
    "RouteInfo: Route \"R2\"\n"
    "RouteInfo: GoalTask \"goto\" \"G1\"\n"
    "RouteInfo: GoalTask \"goto\" \"G3\"\n"
    "TaskInfo: GoalTaskDesc \"Name=goto\" \"Desc=Drives to a goal\" \"Class=Movement\"\n"
    "TaskInfo: ArgDesc \"Name=goal\" \"Parent=goto\" \"Type=string\" \"Priority=Important\" "
    "\"Desc=Goal\" \"Value=\" \"Label=goal\"\n"
    "DATA\n"
    "0 0\n"
    "20000 20000\n";

std::vector<std::string> dialogRobotNames(bool isIndexed, bool isPausing, bool hasRouteGoal)
{
  std::vector<std::string> names = {
      "update",           "stop",          "gotoGoal", "executeMacro",
      "patrolRouteCount", "switchToRoute", "patrol",   "resumePatrolRoute"};
  if (hasRouteGoal)
    names.push_back("gotoRouteGoal");
  if (isIndexed)
    names.push_back("gotoIndexedRouteGoal");
  if (isPausing)
    names.push_back("pauseScheduler");
  return names;
}
} // namespace fwe_task_dialogs_test

class FWETaskDialogsRobotTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    FWEMainWindow::getIt()->show();
    flushEvents();
  }

  void connectRobot(bool isIndexed, bool isPausing, bool hasRouteGoal = true)
  {
    // The real pictures, so that the in-progress mark is an icon.
    if (mySavedIconPath.isNull())
      mySavedIconPath = KxQEnv::getIt()->iconPath();
    KxQEnv::getIt()->setIconPath(QStringLiteral(FW_EDITOR_SOURCE_DIR "/../../resources/icons/"));
    link.reset(new AppLink(dialogRobotNames(isIndexed, isPausing, hasRouteGoal), TASKS_ROBOT_ID,
                           "Patroller"));
    maps.reset(new fwtest::MapDownloadService(link->server, {"getMapBinary"}));
    service.reset(new RobotTaskService(
        link->server, {"getRoutes", "patrolInProgress", "patrolResumable", "traceTasks"}));
    service->setRoutes({{"R1", {"G1", "G2"}}, {"R2", {"G1", "G3"}}});
    ASSERT_TRUE(maps->setMap("site.map", dir.write("site.map", ROBOT_MAP)));
    ASSERT_NE(nullptr, link->connect());
    ASSERT_TRUE(waitFor(
        [&]
        {
          KxQMapData *map = link->toolkit->getMapData();
          return map != nullptr && map->isInitialized() &&
                 map->taskList(KxQMapData::ROUTE_LIST) != nullptr &&
                 map->taskList(KxQMapData::ROUTE_LIST)->taskCount() == 2;
        }));
    ASSERT_TRUE(waitFor([&] { return link->toolkit->getRouteListData() != nullptr; }));
    actions.reset(new FWEActionsRobotTools(0, &owner, false));
    actions->setRobotId(TASKS_ROBOT_ID);
  }

  void TearDown() override
  {
    for (int dt : {FWEActionsRobotTools::MACROS_DIALOG, FWEActionsRobotTools::ROUTES_DIALOG,
                   FWEActionsRobotTools::TRACE_TASKS_DIALOG})
      if (actions && actions->dialog(dt) != nullptr)
        delete actions->dialog(dt);
    actions.reset();
    flushEvents();
    link.reset();
    maps.reset();
    service.reset();
    kxqtest::clearToolkits();
    flushEvents();
    if (!mySavedIconPath.isNull())
      KxQEnv::getIt()->setIconPath(mySavedIconPath);
  }

  FWETasksDialog *openDialog(int dialogType)
  {
    KxQAction *action = actions->dialogAction(dialogType);
    if (action == nullptr || !action->isEnabled())
      return nullptr;
    action->setChecked(true);
    flushEvents();
    return dynamic_cast<FWETasksDialog *>(actions->dialog(dialogType));
  }

  /// The list box row of a text.
  void selectEntry(FWETasksGoalsBox *box, const QString &text)
  {
    KxQListBox *list = box->taskListBox()->listBox();
    const QList<QListWidgetItem *> found = list->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(1, found.size()) << text.toStdString();
    list->setCurrentItem(found.first());
    flushEvents();
  }

  QStringList listEntries(FWETasksGoalsBox *box)
  {
    QStringList texts;
    KxQListBox *list = box->taskListBox()->listBox();
    for (int i = 0; i < list->count(); ++i)
      texts.append(list->item(i)->text());
    return texts;
  }

  QStringList goalRows(FWETasksGoalsBox *box)
  {
    FWETaskTreeView *view = box->taskTreeView();
    QStringList texts;
    QAbstractItemModel *model = view->model();
    const QModelIndex root = view->rootIndex();
    for (int r = 0; r < model->rowCount(root); ++r)
    {
      const QModelIndex row = model->index(r, 0, root);
      texts.append(row.data().toString());
      for (int c = 0; c < model->rowCount(row); ++c)
        texts.append("  " + model->index(c, 0, row).data().toString());
    }
    return texts;
  }

  /// The command requests the robot received until a stop, by name.
  std::vector<fwtest::SimulatedRobot::Command> sentUntilStop() { return link->commandsUntilStop(); }

  fwtest::TempDir dir;
  QWidget owner;
  std::unique_ptr<AppLink> link;
  std::unique_ptr<fwtest::MapDownloadService> maps;
  std::unique_ptr<RobotTaskService> service;
  std::unique_ptr<FWEActionsRobotTools> actions;
  QString mySavedIconPath;
};

TEST_F(FWETaskDialogsRobotTest, MacrosDialogListsTheMacrosAndExecutesOne)
{
  connectRobot(true, false);
  FWETasksDialog *dialog = openDialog(FWEActionsRobotTools::MACROS_DIALOG);
  ASSERT_NE(nullptr, dialog);
  EXPECT_EQ(QStringLiteral("FWEMacrosDialog"), dialog->objectName());
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(dialog->windowTitle().endsWith(" - Patroller"));
  FWETasksGoalsBox *box = dialog->goalsBox();
  ASSERT_NE(nullptr, box);
  ASSERT_TRUE(waitFor([&] { return listEntries(box).size() == 3; }));
  EXPECT_EQ((QStringList{"< All >", "M1", "M2"}), listEntries(box));
  // "< All >": every goal, Go To on, Execute and Patrol off.
  EXPECT_TRUE(box->taskListBox()->isAllSelected());
  EXPECT_FALSE(box->executeButton()->isEnabled());
  EXPECT_TRUE(box->goToButton()->isEnabled());
  EXPECT_TRUE(goalRows(box).contains("G3"));
  selectEntry(box, "M2");
  EXPECT_EQ(QStringLiteral("M2"), box->highlightedName());
  EXPECT_TRUE(box->executeButton()->isEnabled());
  EXPECT_FALSE(box->executeButton()->isHidden());
  link->robot.clearCommands();
  QTest::mouseClick(box->executeButton(), Qt::LeftButton);
  const auto sent = sentUntilStop();
  ASSERT_EQ(1u, sent.size());
  EXPECT_EQ("executeMacro", sent[0].name);
  EXPECT_EQ(std::vector<std::string>{"M2"}, stringsOfBody(sent[0].body));
  // The same id twice keeps the box.
  QPointer<FWETasksGoalsBox> kept = box;
  dialog->setRobotId(TASKS_ROBOT_ID);
  EXPECT_EQ(kept.data(), dialog->goalsBox());
}

TEST_F(FWETaskDialogsRobotTest, RoutesDialogPatrolsOnceInALoopAndGoesToARouteGoal)
{
  connectRobot(true, false);
  FWETasksDialog *dialog = openDialog(FWEActionsRobotTools::ROUTES_DIALOG);
  ASSERT_NE(nullptr, dialog);
  FWETasksGoalsBox *box = dialog->goalsBox();
  ASSERT_NE(nullptr, box);
  ASSERT_TRUE(waitFor([&] { return listEntries(box).size() == 3; }));
  EXPECT_EQ((QStringList{"< All >", "R1", "R2"}), listEntries(box));
  ASSERT_NE(nullptr, box->patrolButton());
  ASSERT_NE(nullptr, box->patrolMenu());
  EXPECT_FALSE(box->patrolButton()->isEnabled());
  EXPECT_EQ(QStringLiteral("&Patrol (Loop)  "), box->patrolButton()->text());
  selectEntry(box, "R2");
  EXPECT_TRUE(box->patrolButton()->isEnabled());
  EXPECT_FALSE(box->goToButton()->isEnabled());
  EXPECT_EQ((QStringList{"R2", "  G1", "  G3"}), goalRows(box));
  box->taskTreeView()->expandAll();
  dialog->resize(320, 420);
  taskDialogsPhotograph(dialog, "routes_dialog");

  // "Once" from the popup sends one counted patrol at once.
  link->robot.clearCommands();
  QAction *once = box->patrolMenu()->actions().at(0);
  ASSERT_EQ(QStringLiteral("Once"), once->text());
  once->trigger();
  EXPECT_EQ(QStringLiteral("&Patrol (Once)  "), box->patrolButton()->text());
  ASSERT_TRUE(waitFor([&] { return !link->robot.commandBodies("patrolRouteCount").empty(); }));
  {
    const auto sent = sentUntilStop();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ("patrolRouteCount", sent[0].name);
    fwtest::BodyReader reader(sent[0].body);
    EXPECT_EQ("R2", reader.str());
    EXPECT_EQ(1, reader.i32());
  }
  // "Continuous Loop" patrols the route.
  QAction *loop = box->patrolMenu()->actions().at(1);
  loop->trigger();
  EXPECT_EQ(QStringLiteral("&Patrol (Loop)  "), box->patrolButton()->text());
  ASSERT_TRUE(waitFor([&] { return !link->robot.commandBodies("patrol").empty(); }));
  {
    const auto sent = sentUntilStop();
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ("switchToRoute", sent[0].name);
    EXPECT_EQ("patrol", sent[1].name);
  }
  // Go To a goal of the route sends its row.
  FWETaskTreeView *view = box->taskTreeView();
  const QModelIndex r2 = view->model()->index(0, 0, view->rootIndex());
  const QModelIndex g3 = view->model()->index(1, 0, r2);
  ASSERT_EQ(QStringLiteral("G3"), g3.data().toString());
  view->selectionModel()->select(g3,
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  flushEvents();
  EXPECT_TRUE(box->goToButton()->isEnabled());
  QTest::mouseClick(box->goToButton(), Qt::LeftButton);
  {
    const auto sent = sentUntilStop();
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ("switchToRoute", sent[0].name);
    EXPECT_EQ("gotoIndexedRouteGoal", sent[1].name);
    fwtest::BodyReader reader(sent[1].body);
    EXPECT_EQ("G3", reader.str());
    EXPECT_EQ(1, reader.i16());
  }
  // "< All >" turns Patrol off again.
  selectEntry(box, "< All >");
  EXPECT_FALSE(box->patrolButton()->isEnabled());
  EXPECT_TRUE(box->goToButton()->isEnabled());

  // The route in progress carries the icon; an unknown one marks nothing.
  FWETaskListBox *list = box->taskListBox();
  service->setPatrol("R1", 0, true);
  ASSERT_TRUE(waitFor([&] { return list->inProgressRow() == 1; }));
  EXPECT_FALSE(list->listBox()->item(1)->icon().isNull());
  service->setPatrol("Elsewhere", 0, true);
  ASSERT_TRUE(waitFor([&] { return list->inProgressRow() == -1; }));
  EXPECT_TRUE(list->listBox()->item(1)->icon().isNull());
}

TEST(FWETaskListBoxIcon, ScalesByAWholeFactorOnlyForALargeFont)
{
  QPixmap icon(10, 16);
  icon.fill(Qt::red);
  EXPECT_EQ(QSize(10, 16), FWETaskListBox::scaledInProgressPixmap(icon, 20).size());
  EXPECT_EQ(QSize(10, 16), FWETaskListBox::scaledInProgressPixmap(icon, 24).size());
  EXPECT_EQ(QSize(20, 32), FWETaskListBox::scaledInProgressPixmap(icon, 48).size());
  EXPECT_EQ(QSize(30, 48), FWETaskListBox::scaledInProgressPixmap(icon, 70).size());
}

// Go To on R1's second goal, from the Routes window's button: a robot
// without indexed goals gets the route goal by name; one without either
// route command gets the goal itself.
TEST_F(FWETaskDialogsRobotTest, ARobotWithoutIndexedGoalsGetsTheRouteGoalByName)
{
  for (bool hasRouteGoal : {true, false})
  {
    SCOPED_TRACE(hasRouteGoal);
    connectRobot(false, false, hasRouteGoal);
    FWETasksDialog *dialog = openDialog(FWEActionsRobotTools::ROUTES_DIALOG);
    ASSERT_NE(nullptr, dialog);
    FWETasksGoalsBox *box = dialog->goalsBox();
    ASSERT_TRUE(waitFor([&] { return listEntries(box).size() == 3; }));
    selectEntry(box, "R1");
    FWETaskTreeView *view = box->taskTreeView();
    const QModelIndex r1 = view->model()->index(0, 0, view->rootIndex());
    const QModelIndex g2 = view->model()->index(1, 0, r1);
    ASSERT_EQ(QStringLiteral("G2"), g2.data().toString());
    view->selectionModel()->select(g2,
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    flushEvents();
    ASSERT_TRUE(box->goToButton()->isEnabled());
    link->robot.clearCommands();
    QTest::mouseClick(box->goToButton(), Qt::LeftButton);
    const auto sent = sentUntilStop();
    ASSERT_EQ(hasRouteGoal ? 2u : 1u, sent.size());
    EXPECT_EQ(hasRouteGoal ? "gotoRouteGoal" : "gotoGoal", sent.back().name);
    EXPECT_EQ((std::vector<std::string>{"G2"}), stringsOfBody(sent.back().body));
    // The next case's robot and window.
    delete dialog;
    actions.reset();
    link.reset();
    maps.reset();
    service.reset();
    kxqtest::clearToolkits();
    flushEvents();
  }
}

TEST_F(FWETaskDialogsRobotTest, APausingRobotNeverLoopsAndResumeFollowsTheRoute)
{
  connectRobot(true, true);
  FWETasksDialog *dialog = openDialog(FWEActionsRobotTools::ROUTES_DIALOG);
  ASSERT_NE(nullptr, dialog);
  FWETasksGoalsBox *box = dialog->goalsBox();
  ASSERT_TRUE(waitFor([&] { return listEntries(box).size() == 3; }));
  EXPECT_FALSE(box->patrolMenu()->actions().at(1)->isEnabled());
  EXPECT_TRUE(box->patrolMenu()->actions().at(0)->isEnabled());
  EXPECT_EQ(QStringLiteral("&Patrol (Once)  "), box->patrolButton()->text());
  EXPECT_FALSE(box->isPatrolLoopAvailable());
  selectEntry(box, "R1");
  link->robot.clearCommands();
  QTest::mouseClick(box->patrolButton(), Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return !link->robot.commandBodies("patrolRouteCount").empty(); }));
  for (const auto &command : sentUntilStop())
    EXPECT_NE("patrol", command.name);

  // Resume only while the selected route is resumable.
  ASSERT_NE(nullptr, box->resumeButton());
  EXPECT_FALSE(box->resumeButton()->isEnabled());
  service->setResumable("R1", true);
  ASSERT_TRUE(waitFor([&] { return box->resumeButton()->isEnabled(); }));
  selectEntry(box, "R2");
  EXPECT_FALSE(box->resumeButton()->isEnabled());
  selectEntry(box, "R1");
  EXPECT_TRUE(box->resumeButton()->isEnabled());
  link->robot.clearCommands();
  QTest::mouseClick(box->resumeButton(), Qt::LeftButton);
  {
    const auto sent = sentUntilStop();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ("resumePatrolRoute", sent[0].name);
  }
  service->setResumable("R1", false);
  ASSERT_TRUE(waitFor([&] { return !box->resumeButton()->isEnabled(); }));

  // The list's own menu: a loop is the counted patrol with -1.
  FWETaskListBox *list = box->taskListBox();
  const QList<QListWidgetItem *> items = list->listBox()->findItems("R2", Qt::MatchExactly);
  ASSERT_EQ(1, items.size());
  const QPoint at = list->listBox()->visualItemRect(items.first()).center();
  list->handleContextMenuRequested(at);
  ASSERT_NE(nullptr, list->contextMenu());
  QStringList entries;
  for (QAction *action : list->contextMenu()->actions())
    entries.append(action->text() + (action->isEnabled() ? "" : "(off)"));
  list->contextMenu()->hide();
  EXPECT_EQ((QStringList{"Patrol (Once)", "Patrol (Loop)(off)"}), entries);
  link->robot.clearCommands();
  list->handlePopupActivated(list->contextMenu()->actions().at(1));
  {
    const auto sent = sentUntilStop();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ("patrolRouteCount", sent[0].name);
    fwtest::BodyReader reader(sent[0].body);
    EXPECT_EQ("R2", reader.str());
    EXPECT_EQ(-1, reader.i32());
  }
  // "< All >" opens no menu.
  const QPoint all = list->listBox()->visualItemRect(list->listBox()->item(0)).center();
  list->handleContextMenuRequested(all);
  EXPECT_FALSE(list->contextMenu()->isVisible());
}

TEST(FWETasksDialogPrefs, GeometryRoundTripsUnderItsGroup)
{
  FWEMainWindow::getIt();
  {
    std::unique_ptr<QSettings> settings(KxQEnv::getIt()->createSettings());
    settings->remove(QStringLiteral("/Dialog/Macros"));
  }
  KxQUserPrefs *shared = FWEMainWindow::getIt()->userPrefsOfType(17);
  ASSERT_NE(nullptr, qobject_cast<FWEMacrosDialogUserPrefs *>(shared));
  {
    FWEMacrosDialogUserPrefs fresh(QStringLiteral("Macros"), true);
    EXPECT_EQ(280, fresh.getWidth());
    EXPECT_EQ(200, fresh.getHeight());
    // Whatever an earlier dialog left in the shared object goes too.
    shared->setPrefs(&fresh);
  }
  {
    FWEMacrosDialog dialog(FWEMainWindow::getIt());
    EXPECT_EQ(QSize(280, 200), dialog.size());
    dialog.resize(333, 222);
    dialog.move(40, 50);
  }
  FWEMacrosDialogUserPrefs reread(QStringLiteral("Macros"), true);
  EXPECT_EQ(333, reread.getWidth());
  EXPECT_EQ(222, reread.getHeight());
  {
    std::unique_ptr<QSettings> settings(KxQEnv::getIt()->createSettings());
    EXPECT_EQ(333, settings->value(QStringLiteral("/Dialog/Macros/Dimensions/width")).toInt())
        << settings->allKeys().join(",").toStdString();
  }
  // Each class copies only its own kind.
  FWERoutesDialogUserPrefs routes(QStringLiteral("Routes"), false);
  EXPECT_FALSE(routes.setPrefs(&reread));
  FWEMacrosDialogUserPrefs copy(QString(), false);
  EXPECT_TRUE(copy.setPrefs(&reread));
  EXPECT_EQ(333, copy.getWidth());
}

// --- the current task monitor ------------------------------------------------------

class FWETaskMonitorTest : public FWETaskDownloadTest
{
protected:
  void makeBox()
  {
    box = new FWETaskMonitorBox(window.data(), window.data());
    monitor = box->addRobotRow(TASKS_ROBOT_ID);
    box->addMakeGoalButton(TASKS_ROBOT_ID);
    box->finishLayout();
  }

  QPointer<FWETaskMonitorBox> box;
  QPointer<FWETaskMonitorRobot> monitor;
};

TEST_F(FWETaskMonitorTest, ShowsTheGoalTheRobotWasSentToUntilAStopOrTheGoalGoes)
{
  connectRobot(changedRobotTasks(), {"stop", "gotoGoal", "gotoPose"});
  openMap(true);
  makeBox();
  ASSERT_NE(nullptr, monitor->goToGoalTask());
  ASSERT_NE(nullptr, monitor->setHeadingTask());
  KxQRobotCommander *commander = KxQRobotCommander::getIt(TASKS_ROBOT_ID);
  ASSERT_NE(nullptr, commander);
  commander->sendCommand(KxQRobotCommands::GO_TO_GOAL, QStringLiteral("Goal3"));
  flushEvents();
  ASSERT_EQ(monitor->goToGoalTask(), monitor->task());
  EXPECT_TRUE(monitor->text().contains("Goal3")) << monitor->text().toStdString();
  // A goal sent as a pose: the go-to-pose that follows keeps the task.
  monitor->handleGoToLocalOnlyGoalSent(QStringLiteral("Goal3"));
  monitor->handleRobotCommandSent(KxQRobotCommands::GO_TO_POINT);
  EXPECT_EQ(monitor->goToGoalTask(), monitor->task());
  // A go-to-pose of its own does not.
  monitor->handleRobotCommandSent(KxQRobotCommands::GO_TO_POINT);
  EXPECT_EQ(nullptr, monitor->task());
  commander->sendCommand(KxQRobotCommands::GO_TO_GOAL, QStringLiteral("Goal3"));
  flushEvents();
  ASSERT_NE(nullptr, monitor->task());
  commander->sendCommand(KxQRobotCommands::STOP);
  ASSERT_TRUE(waitFor([&] { return monitor->task() == nullptr; }));
  EXPECT_TRUE(monitor->text().isEmpty());

  // Deleting the goal takes the task away.
  commander->sendCommand(KxQRobotCommands::GO_TO_GOAL, QStringLiteral("Goal3"));
  flushEvents();
  ASSERT_NE(nullptr, monitor->task());
  KxQCoordDataSubject *goal = data->findGoal("Goal3");
  ASSERT_NE(nullptr, goal);
  stack->push(new FWECmdMapItemDelete(window->mapViewWidget()->map(), {goal}));
  ASSERT_TRUE(waitFor([&] { return monitor->task() == nullptr; }));
}

TEST_F(FWETaskMonitorTest, NewGoalAtRobotAddsOneStepOrNothing)
{
  connectRobot(changedRobotTasks(), {"update", "stop"});
  // The robot's own updates and the pose set here differ only in fractions.
  link->robot.change([](fwtest::SimulatedRobot::State &state) { state.pose = {1234, -50, 90}; });
  openMap(true);
  makeBox();
  KxQRobotData *robotData = link->toolkit->getRobotData();
  ASSERT_NE(nullptr, robotData);
  ASSERT_TRUE(waitFor(
      [&]
      {
        int x = 0;
        robotData->getPosition(&x, nullptr, nullptr);
        return x == 1234;
      }));
  robotData->setPose(1234.7, -50.2, 90);
  flushEvents();
  const int goalsBefore = data->taskList(KxQMapData::GOAL_LIST)->taskCount();

  // Rejected: the map, the undo and the redo steps stay as they were.
  {
    TaskDialogsAnswerer answer({QStringLiteral("OK")}, [](QDialog *dialog) { dialog->reject(); });
    QTest::mouseClick(box->makeGoalButton(), Qt::LeftButton);
    EXPECT_EQ(1, answer.dialogs);
  }
  flushEvents();
  EXPECT_EQ(0, stack->count());
  EXPECT_FALSE(stack->canRedo());
  EXPECT_EQ(goalsBefore, data->taskList(KxQMapData::GOAL_LIST)->taskCount());

  // Accepted: a goal at the robot's whole millimetres, with its heading.
  {
    TaskDialogsAnswerer answer({QStringLiteral("OK")}, [](QDialog *dialog) { dialog->accept(); });
    QTest::mouseClick(box->makeGoalButton(), Qt::LeftButton);
    EXPECT_EQ(1, answer.dialogs);
  }
  flushEvents();
  ASSERT_EQ(1, stack->count());
  ASSERT_NE(nullptr, monitor->task());
  auto *goalTask = qobject_cast<KxQGoalTaskData *>(monitor->task());
  ASSERT_NE(nullptr, goalTask);
  KxQGoalData *goal = goalTask->goal();
  ASSERT_NE(nullptr, goal);
  EXPECT_EQ(1234, goal->x());
  EXPECT_EQ(-50, goal->y());
  EXPECT_TRUE(goal->hasHeading());
  EXPECT_DOUBLE_EQ(90, goal->heading());
  EXPECT_EQ(goal, data->findGoal(goal->tag()));
  box->resize(300, 120);
  taskDialogsPhotograph(box, "current_tasks");
}

// --- the trace ----------------------------------------------------------------------

TEST_F(FWETaskDialogsRobotTest, TraceDialogListsTheRobotsTasksColouredByResult)
{
  connectRobot(false, false);
  ASSERT_TRUE(waitFor(
      [&]
      {
        return actions->dialogAction(FWEActionsRobotTools::TRACE_TASKS_DIALOG) != nullptr &&
               actions->isDialogAvailable(FWEActionsRobotTools::TRACE_TASKS_DIALOG);
      }));
  actions->dialogAction(FWEActionsRobotTools::TRACE_TASKS_DIALOG)->setChecked(true);
  flushEvents();
  auto *dialog = qobject_cast<FWETraceTasksDialog *>(
      actions->dialog(FWEActionsRobotTools::TRACE_TASKS_DIALOG));
  ASSERT_NE(nullptr, dialog);
  EXPECT_TRUE(dialog->windowTitle().endsWith(" - Patroller"));
  ASSERT_TRUE(waitFor([&] { return link->server.subscribers("traceTasks").size() > 0; }));
  const QDateTime at(QDate(2026, 3, 1), QTime(9, 15, 2));
  const uint64_t secs = uint64_t(at.toSecsSinceEpoch());
  service->pushTrace(RobotTaskService::traceRecord(secs, true, 0, "goto", "Goal1", true, 1, ""));
  service->pushTrace(RobotTaskService::traceRecord(secs, true, 3, "say", "hi", true, 1, ""));
  service->pushTrace(RobotTaskService::traceRecord(secs, true, 3, "say", "hi", false, -1, "info"));
  service->pushTrace(RobotTaskService::traceRecord(secs, true, 0, "goto", "Goal1", false, 1, ""));
  service->pushTrace(RobotTaskService::traceRecord(secs, true, 0, "wait", "", false, 7, ""));
  QPlainTextEdit *text = dialog->textView();
  ASSERT_TRUE(waitFor([&] { return text->document()->blockCount() >= 5; }));
  const QStringList lines = text->toPlainText().split('\n');
  ASSERT_EQ(5, lines.size());
  EXPECT_EQ(QStringLiteral("09:15:02goto(Goal1) BEGIN"), lines[0]);
  EXPECT_EQ(QStringLiteral("09:15:02      say(hi) BEGIN"), lines[1]);
  EXPECT_EQ(QStringLiteral("09:15:02      say(hi) END FAILED [info]"), lines[2]);
  EXPECT_EQ(QStringLiteral("09:15:02goto(Goal1) END SUCCEEDED"), lines[3]);
  EXPECT_EQ(QStringLiteral("09:15:02wait() END UNKNOWN"), lines[4]);
  auto colourOf = [&](int line)
  {
    return text->document()
        ->findBlockByNumber(line)
        .begin()
        .fragment()
        .charFormat()
        .foreground()
        .color();
  };
  EXPECT_EQ(QColor(Qt::black), colourOf(0));
  EXPECT_EQ(QColor("#ed1c24"), colourOf(2));
  EXPECT_EQ(QColor("#39b149").darker(200), colourOf(3));
  EXPECT_EQ(QColor(Qt::black), colourOf(4));
  dialog->resize(420, 200);
  taskDialogsPhotograph(dialog, "trace_dialog");
}

TEST(FWETraceTasksDialogLines, IndentIsCappedAndTheOldestLineGoes)
{
  FWEMainWindow::getIt();
  const QDateTime at(QDate(2026, 3, 1), QTime(9, 15, 2));
  EXPECT_EQ(QStringLiteral("09:15:02") + QString(256, ' ') + "deep() BEGIN",
            FWETraceTasksDialog::lineText(at, 200, "deep", "", true, 1, ""));
  EXPECT_EQ(QStringLiteral("09:15:02x() END INTERRUPTED"),
            FWETraceTasksDialog::lineText(at, 0, "x", "", false, 0, ""));
  FWETraceTasksDialog dialog(FWEMainWindow::getIt());
  for (int i = 0; i < FWETraceTasksDialog::MAX_LINES + 1; ++i)
    dialog.onTaskTrace(at, true, 0, QString("t%1").arg(i), "", true,
                       KxQRobotTraceTasksData::SUCCEEDED, "");
  QTextDocument *doc = dialog.textView()->document();
  EXPECT_EQ(FWETraceTasksDialog::MAX_LINES, doc->blockCount());
  EXPECT_EQ(QStringLiteral("09:15:02t1() BEGIN"), doc->firstBlock().text());
  EXPECT_EQ(QStringLiteral("09:15:02t10000() BEGIN"), doc->lastBlock().text());
}
