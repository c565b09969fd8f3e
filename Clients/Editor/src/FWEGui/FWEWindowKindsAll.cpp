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
#include "FWETasks/FWETasksDialog.h"
#include "FWERobot/FWETeskTelnetDialog.h"
#include "FWETasks/FWETraceTasksDialog.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "FWEScan/FWEEditScanWindow.h"
#include "FWEScan/FWEEditZ2dWindow.h"
#include "FWEPortalis/FWEEditPortalisWindow.h"
#include "FWESafety/FWESafetyWizard.h"

namespace
{
using Kind = FWEWindowKinds::Kind;
using Tools = FWEActionsRobotTools;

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
  kinds.append(FWEWindowKinds::robotWindowKind(
      FWEFileFormats::PORTALIS_FORMAT, &FWEEditPortalisWindow::makeTitle,
      [](const QString &server, QWidget *parent) -> FWEEditWindow *
      { return new FWEEditPortalisWindow(server, parent, "portalis", QStringLiteral("status")); }));
  kinds.append(
      FWEWindowKinds::robotWindowKind(FWEFileFormats::FLEET_FORMAT, &FWEEditFleetWindow::windowKey,
                                      [](const QString &server, QWidget *parent) -> FWEEditWindow *
                                      { return new FWEEditFleetWindow(server, parent); }));

  const struct
  {
    int dialogType;
    FWEWindowKinds::ToolCreator creator;
  } tools[] = {
      {Tools::DIGITAL_IO_DIALOG,
       [](int, QWidget *parent) -> QWidget * { return FWERobotDigitalIODialog::create(parent); }},
      {Tools::DATA_STORE_DIALOG,
       [](int, QWidget *parent) -> QWidget * { return FWERobotDataStoreDialog::create(parent); }},
      {Tools::CENTRAL_DATA_STORE_DIALOG,
       [](int, QWidget *parent) -> QWidget * { return FWECentralDataStoreDialog::create(parent); }},
      {Tools::AUDIO_DIALOG, &FWERobotMonitorDialog::create},
      {Tools::VIDEO_DIALOG, &FWERobotMonitorDialog::create},
      {Tools::TASKS_DIALOG, &FWERobotMonitorDialog::create},
      {Tools::DASHBOARD_DIALOG,
       [](int, QWidget *parent) -> QWidget * { return new FWEDashboardDialog(parent); }},
      {Tools::MACROS_DIALOG,
       [](int, QWidget *parent) -> QWidget * { return new FWEMacrosDialog(parent); }},
      {Tools::ROUTES_DIALOG,
       [](int, QWidget *parent) -> QWidget * { return new FWERoutesDialog(parent); }},
      {Tools::TRACE_TASKS_DIALOG,
       [](int, QWidget *parent) -> QWidget * { return new FWETraceTasksDialog(parent); }},
      {Tools::DEBUG_TOOLS_DIALOG,
       [](int, QWidget *parent) -> QWidget * { return FWEDebugToolsDialog::create(parent); }},
      {Tools::TESK_DIALOG,
       [](int, QWidget *parent) -> QWidget * { return FWETeskTelnetDialog::create(parent); }},
      {Tools::CENTRAL_TESK_DIALOG,
       [](int, QWidget *parent) -> QWidget * { return FWETeskTelnetDialog::create(parent); }},
      {Tools::DEBUG_REPLAY_DIALOG,
       [](int, QWidget *parent) -> QWidget * { return FWEDebugReplayDialog::create(parent); }},
      {Tools::CENTRAL_DEBUG_REPLAY_DIALOG,
       [](int, QWidget *parent) -> QWidget * { return FWEDebugReplayDialog::create(parent); }},
  };
  for (const auto &tool : tools)
    kinds.append(FWEWindowKinds::toolKind(tool.dialogType, tool.creator));

  kinds.append(FWEWindowKinds::wizardKind([](int robotId, QWidget *parent) -> QWidget *
                                          { return FWESafetyWizard::create(robotId, parent); }));
  return kinds;
}

} // namespace

void FWEWindowKinds::registerAll()
{
  setAll(everyKind());
}
