// Every kind of window of the application: the windows sit in the folders
// below, so the table (FWECore) is filled from here.
#include "FWECore/FWEWindowKinds.h"

#include "FWECore/FWEActionsRobotTools.h"
#include "FWECore/FWEFileFormats.h"
#include "FWEConfig/FWEEditConfigWindow.h"
#include "FWEFleet/FWEEditFleetWindow.h"
#include "FWERobot/FWECentralDataStoreDialog.h"
#include "FWEFleet/FWEDashboards.h"
#include "FWERobot/FWEDebugReplayDialog.h"
#include "FWERobot/FWEDebugToolsDialog.h"
#include "FWERobot/FWERobotDataStoreDialog.h"
#include "FWERobot/FWERobotDigitalIODialog.h"
#include "FWERobot/FWERobotMonitorDialog.h"
#include "FWETasks/FWEPaneTasks.h"
#include "FWETasks/FWETaskListDownloadDialog.h"
#include "FWETasks/FWETasksDialog.h"
#include "FWERobot/FWETeskTelnetDialog.h"
#include "FWETasks/FWETraceTasksDialog.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "FWEScan/FWEEditScanWindow.h"
#include "FWEScan/FWEEditZ2dWindow.h"
#include "FWEPortalis/FWEPortalisSupport.h"
#include "FWESafety/FWESafetyWizard.h"

namespace
{
using Kind = FWEWindowKinds::Kind;
using Tools = FWEActionsRobotTools;
using Action = FWEWindowKinds::ToolAction;

/// The table: documents in the order their extensions are tested.
QList<Kind> everyKind()
{
  FWEFileFormats *formats = FWEFileFormats::getIt();
  QList<Kind> kinds;
  for (const QString &format : {FWEFileFormats::MAP_FORMAT, FWEFileFormats::ZIPPED_MAP_FORMAT})
    kinds.append(
        FWEWindowKinds::fileKind(format, formats->extension(format), &FWEEditMapWindow::create));
  kinds.append(FWEWindowKinds::fileKind(FWEFileFormats::SCAN_FORMAT,
                                        formats->extension(FWEFileFormats::SCAN_FORMAT),
                                        &FWEEditScanWindow::create));
  kinds.append(FWEWindowKinds::fileKind(FWEFileFormats::ZIPPED_SCAN_FORMAT,
                                        formats->extension(FWEFileFormats::ZIPPED_SCAN_FORMAT),
                                        &FWEEditZ2dWindow::create));

  kinds.append(FWEWindowKinds::robotWindowKind(
      FWEFileFormats::CONFIG_FORMAT, &FWEEditConfigWindow::configWindowTitle,
      [](const QString &server, QWidget *parent) -> FWEEditWindow *
      { return new FWEEditConfigWindow(server, parent); }));
  kinds.append(FWEWindowKinds::robotWindowKind(FWEFileFormats::PORTALIS_FORMAT,
                                               &FWEPortalisSupport::makeTitle,
                                               &FWEPortalisSupport::makeWindow));
  kinds.append(
      FWEWindowKinds::robotWindowKind(FWEFileFormats::FLEET_FORMAT, &FWEEditFleetWindow::windowKey,
                                      [](const QString &server, QWidget *parent) -> FWEEditWindow *
                                      { return new FWEEditFleetWindow(server, parent); }));

  // The robot tool windows in the order of their dialog types, each with
  // the action that opens it.
  const struct
  {
    int dialogType;
    Action action;
    FWEWindowKinds::ToolCreator creator;
  } tools[] = {
      {Tools::DIGITAL_IO_DIALOG,
       {"/DigitalIO", QT_TRANSLATE_NOOP("FWEActionsRobotTools", "&Digital I/O"),
        QT_TRANSLATE_NOOP("FWEActionsRobotTools", "Show the digital I/O of the robot"),
        SLOT(handleShowDigitalIO(bool)), "robot/", FWEWindowKinds::FOR_ROBOT, false},
       [](int, QWidget *parent) -> QWidget * { return FWERobotDigitalIODialog::create(parent); }},
      {Tools::DATA_STORE_DIALOG,
       {"/DataStore", QT_TRANSLATE_NOOP("FWEActionsRobotTools", "De&tails"),
        QT_TRANSLATE_NOOP("FWEActionsRobotTools", "Show the robot's data details"),
        SLOT(handleShowDataStore(bool)), "robot/", FWEWindowKinds::FOR_ROBOT, false},
       [](int, QWidget *parent) -> QWidget * { return FWERobotDataStoreDialog::create(parent); }},
      {Tools::CENTRAL_DATA_STORE_DIALOG,
       {"/CentralDataStore", QT_TRANSLATE_NOOP("FWEActionsRobotTools", "%1 D&etails"),
        QT_TRANSLATE_NOOP("FWEActionsRobotTools", "Show the %1's data details"),
        SLOT(handleShowCentralDataStore(bool)), "robot/", FWEWindowKinds::FOR_CENTRAL, false},
       [](int, QWidget *parent) -> QWidget * { return FWECentralDataStoreDialog::create(parent); }},
      {Tools::AUDIO_DIALOG,
       {"/Audio", QT_TRANSLATE_NOOP("FWEActionsRobotTools", "&Audio"),
        QT_TRANSLATE_NOOP("FWEActionsRobotTools", "Show the audio of the robot"),
        SLOT(handleShowAudio(bool)), "robot/", FWEWindowKinds::FOR_ROBOT, true},
       &FWERobotMonitorDialog::create},
      {Tools::VIDEO_DIALOG,
       {"/Video", QT_TRANSLATE_NOOP("FWEActionsRobotTools", "&Video"),
        QT_TRANSLATE_NOOP("FWEActionsRobotTools", "Show the video of the robot"),
        SLOT(handleShowVideo(bool)), "robot/", FWEWindowKinds::FOR_ROBOT, true},
       &FWERobotMonitorDialog::create},
      {Tools::TASKS_DIALOG,
       {"/Tasks", QT_TRANSLATE_NOOP("FWEActionsRobotTools", "&Tasks"),
        QT_TRANSLATE_NOOP("FWEActionsRobotTools", "Show the current task of the robot"),
        SLOT(handleShowTasks(bool)), "robot/", FWEWindowKinds::FOR_ROBOT, true},
       &FWERobotMonitorDialog::create},
      {Tools::DASHBOARD_DIALOG,
       {"/Dashboard", QT_TRANSLATE_NOOP("FWEActionsRobotTools", "&Dashboard"),
        QT_TRANSLATE_NOOP("FWEActionsRobotTools", "Show the dashboard of the robot"),
        SLOT(handleShowDashboard(bool)), "robot/", FWEWindowKinds::FOR_ROBOT_OR_CENTRAL, false},
       [](int, QWidget *parent) -> QWidget * { return new FWEDashboardDialog(parent); }},
      {Tools::MACROS_DIALOG,
       {"/Macros", QT_TRANSLATE_NOOP("FWEActionsRobotTools", "&Macros"),
        QT_TRANSLATE_NOOP("FWEActionsRobotTools", "Show the macros of the robot"),
        SLOT(handleShowMacros(bool)), "robot/", FWEWindowKinds::FOR_ROBOT, false},
       [](int, QWidget *parent) -> QWidget * { return new FWEMacrosDialog(parent); }},
      {Tools::ROUTES_DIALOG,
       {"/Routes", QT_TRANSLATE_NOOP("FWEActionsRobotTools", "&Routes"),
        QT_TRANSLATE_NOOP("FWEActionsRobotTools", "Show the routes of the robot"),
        SLOT(handleShowRoutes(bool)), "robot/", FWEWindowKinds::FOR_ROBOT, false},
       [](int, QWidget *parent) -> QWidget * { return new FWERoutesDialog(parent); }},
      {Tools::TRACE_TASKS_DIALOG,
       {"/TraceTasks", QT_TRANSLATE_NOOP("FWEActionsRobotTools", "&Trace Tasks"),
        QT_TRANSLATE_NOOP("FWEActionsRobotTools", "Show the traces of the tasks of the robot"),
        SLOT(handleShowTraceTasks(bool)), "robot/", FWEWindowKinds::FOR_ROBOT, false},
       [](int, QWidget *parent) -> QWidget * { return new FWETraceTasksDialog(parent); }},
      {Tools::DEBUG_TOOLS_DIALOG,
       {"/Tools", QT_TRANSLATE_NOOP("FWEActionsRobotTools", "T&ools"),
        QT_TRANSLATE_NOOP("FWEActionsRobotTools", "Show the debug tools of the robot"),
        SLOT(handleShowDebugTools(bool)), "robot/", FWEWindowKinds::FOR_ROBOT, false},
       [](int, QWidget *parent) -> QWidget * { return FWEDebugToolsDialog::create(parent); }},
      {Tools::TESK_DIALOG,
       {"/TESKWindow", QT_TRANSLATE_NOOP("FWEActionsRobotTools", "&TESK Window"),
        QT_TRANSLATE_NOOP("FWEActionsRobotTools", "Show the Robot TESK Window"),
        SLOT(handleShowTeskWindow(bool)), "robot/", FWEWindowKinds::FOR_ROBOT, false},
       [](int, QWidget *parent) -> QWidget * { return FWETeskTelnetDialog::create(parent); }},
      {Tools::CENTRAL_TESK_DIALOG,
       {"/CentralTESKWindow", QT_TRANSLATE_NOOP("FWEActionsRobotTools", "%1 TE&SK Window"),
        QT_TRANSLATE_NOOP("FWEActionsRobotTools", "Show the %1 TESK Window"),
        SLOT(handleShowCentralTeskWindow(bool)), "/central", FWEWindowKinds::FOR_CENTRAL, false},
       [](int, QWidget *parent) -> QWidget * { return FWETeskTelnetDialog::create(parent); }},
      {Tools::DEBUG_REPLAY_DIALOG,
       {"/DebugReplay", QT_TRANSLATE_NOOP("FWEActionsRobotTools", "Robot Replay"),
        QT_TRANSLATE_NOOP("FWEActionsRobotTools",
                          "Show the Robot Replay transport control toolbar"),
        SLOT(handleShowDebugReplayWindow(bool)), "robot/", FWEWindowKinds::FOR_ROBOT, false},
       [](int, QWidget *parent) -> QWidget * { return FWEDebugReplayDialog::create(parent); }},
      {Tools::CENTRAL_DEBUG_REPLAY_DIALOG,
       {"/CentralDebugReplay", QT_TRANSLATE_NOOP("FWEActionsRobotTools", "%1 R&eplay"),
        QT_TRANSLATE_NOOP("FWEActionsRobotTools", "Show the %1 Replay transport control toolbar"),
        SLOT(handleShowCentralDebugReplayWindow(bool)), "central/", FWEWindowKinds::FOR_CENTRAL,
        false},
       [](int, QWidget *parent) -> QWidget * { return FWEDebugReplayDialog::create(parent); }},
  };
  for (const auto &tool : tools)
    kinds.append(FWEWindowKinds::toolKind(tool.dialogType, tool.action, tool.creator));

  // The map window's parts from the task folder.
  kinds.append(FWEWindowKinds::taskPaneKind(
      [](FWEEditWindow *window) -> QWidget *
      {
        auto *mapWindow = qobject_cast<FWEEditMapWindow *>(window);
        if (mapWindow == nullptr)
          return nullptr;
        return new FWEPaneTasks(mapWindow, mapWindow->undoStack(), mapWindow->taskUndoProxyModel(),
                                nullptr, nullptr);
      }));
  kinds.append(FWEWindowKinds::taskListDialogKind(
      [](const QString &title, int robotId, KxQRobotTaskData *robotTasks, FWEEditWindow *window,
         QWidget *parent) -> QDialog *
      {
        auto *mapWindow = qobject_cast<FWEEditMapWindow *>(window);
        if (mapWindow == nullptr)
          return nullptr;
        auto *dialog = new FWETaskListDownloadDialog(title, robotId, robotTasks, mapWindow, parent);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->showUnlessDone();
        if (!dialog->isDone())
          return dialog;
        dialog->deleteLater();
        return nullptr;
      }));

  kinds.append(FWEWindowKinds::wizardKind([](int robotId, QWidget *parent) -> QWidget *
                                          { return FWESafetyWizard::create(robotId, parent); }));
  return kinds;
}

} // namespace

void FWEWindowKinds::registerAll()
{
  setAll(everyKind());
}
