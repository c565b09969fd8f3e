#include "FWECore/FWEActionsRobotTools.h"

#include "FWECore/FWEMainWindowServices.h"
#include "FWECore/FWEMainWindowUserPrefs.h"
#include "KxQClient/KxQAudioData.h"
#include "KxQClient/KxQClientConfigData.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQHasModifiableRobotId.h"
#include "KxQGui/KxQAction.h"
#include "KxQRobot/KxQCameraCollectionData.h"
#include "KxQRobot/KxQRobotToolkit.h"
#include "KxQRobot/KxQRobotTraceTasksData.h"
#include "KxQTaskModel/KxQTaskListData.h"

#include <QDialog>

namespace
{
const char *UNIT = "src/FWEGui/FWEActionsRobotTools";
const char *const TESK_SECTION = "Robot Interface|TESK server setup";

const FWEWindowKinds::Kind *toolKindOf(int dialogType)
{
  return FWEWindowKinds::find(FWEWindowKinds::TOOL_WINDOW, QString(), dialogType);
}

KxQHasModifiableRobotId *robotIdHolder(QWidget *w)
{
  return dynamic_cast<KxQHasModifiableRobotId *>(w);
}
} // namespace

void FWEActionsRobotTools::setDialogCreator(int dialogType, DialogCreator creator)
{
  KXQ_ASSERT_TEXT(FWEWindowKinds::setToolCreator(dialogType, creator),
                  "FWEWindowKinds::setToolCreator(dt)", UNIT);
}

FWEActionsRobotTools::DialogCreator FWEActionsRobotTools::dialogCreator(int dialogType)
{
  return FWEWindowKinds::toolCreator(dialogType);
}

void FWEActionsRobotTools::setWizardCreator(WizardCreator creator)
{
  if (creator != nullptr)
    FWEWindowKinds::add(FWEWindowKinds::wizardKind(creator));
  else
    FWEWindowKinds::remove(FWEWindowKinds::WIZARD, QString());
}

FWEActionsRobotTools::WizardCreator FWEActionsRobotTools::wizardCreator()
{
  return FWEWindowKinds::wizardCreator();
}

QVariant FWEActionsRobotTools::textServerSetting(KxQRobotToolkit *toolkit, const char *name)
{
  if (toolkit == nullptr)
    return QVariant();
  KxQClientConfigData *config =
      toolkit->isCentralServer() ? toolkit->getServerConfigData() : toolkit->getConfigData();
  if (config == nullptr)
    return QVariant();
  const QModelIndex index = config->findArgIndex(QLatin1String(name), QLatin1String(TESK_SECTION));
  if (!index.isValid())
    return QVariant();
  return index.data(Qt::EditRole);
}

bool FWEActionsRobotTools::isTextServerOpen(KxQRobotToolkit *toolkit)
{
  const QVariant value = textServerSetting(toolkit, "OpenTextServer");
  if (!value.isValid())
    return false;
  return value.toString().compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0 ||
         value.toInt() != 0;
}

bool FWEActionsRobotTools::isTextServerOpen(int robotId)
{
  return isTextServerOpen(KxQRobotToolkit::getIt(robotId));
}

FWEActionsRobotTools::FWEActionsRobotTools(int robotId, QObject *parent, bool isRobotIdListener)
    : KxQActionsRobotTools(robotId, qobject_cast<QWidget *>(parent), parent, isRobotIdListener)
{
  connect(KxQEnv::getIt(), &KxQEnv::robotToolkitShutdown, this,
          &FWEActionsRobotTools::handleRobotToolkitShutdown);
  FWEMainWindowServices *mainWindow = FWEMainWindowServices::existingIt();
  if (mainWindow != nullptr)
    mainWindow->connectTo(SIGNAL(replacingRobotId(int, int)), this,
                          SLOT(handleReplacingRobotId(int, int)));
}

FWEActionsRobotTools::~FWEActionsRobotTools()
{
  closeDialogs();
}

KxQRobotToolkit *FWEActionsRobotTools::ownToolkit()
{
  return robotId() != 0 ? KxQRobotToolkit::getIt(robotId()) : nullptr;
}

bool FWEActionsRobotTools::isOwnCentralServer()
{
  KxQRobotToolkit *toolkit = ownToolkit();
  return toolkit != nullptr && toolkit->isCentralServer();
}

int FWEActionsRobotTools::centralRobotId()
{
  KxQRobotToolkit *toolkit = ownToolkit();
  if (toolkit == nullptr)
    return 0;
  return toolkit->isCentralServer() ? robotId() : toolkit->centralServerId();
}

KxQAction *FWEActionsRobotTools::safetyCommissioningAction()
{
  if (mySafetyAction == nullptr)
  {
    mySafetyAction = createAction(QString(), QStringLiteral("robot/"), tr("Safet&y Commissioning"),
                                  tr("Show the Safety Commissioning wizard"),
                                  SLOT(handleSafetyCommissioningSelected()),
                                  QStringLiteral("/Safety"), QString());
    mySafetyAction->setEnabled(wizardCreator() != nullptr);
  }
  return mySafetyAction;
}

KxQAction *FWEActionsRobotTools::virtualTouchscreenAction()
{
  if (myTouchscreenAction == nullptr)
  {
    myTouchscreenAction =
        createAction(QString(), QStringLiteral("robot/"), tr("Virtual &Touchscreen"),
                     tr("Show the simulated touchscreen"), SLOT(handleTouchscreenViewerSelected()),
                     QStringLiteral("/VirtualTouchscreen"), QString());
    // No touchscreen window exists.
    myTouchscreenAction->setEnabled(false);
  }
  return myTouchscreenAction;
}

KxQAction *FWEActionsRobotTools::dialogAction(int dialogType)
{
  KxQAction *made = myDialogActions.value(dialogType);
  if (made != nullptr)
    return made;
  const FWEWindowKinds::Kind *kind = toolKindOf(dialogType);
  if (kind == nullptr)
    return nullptr;
  const FWEWindowKinds::ToolAction &row = kind->toolAction;
  QString text = tr(row.text);
  QString tip = tr(row.toolTip);
  if (row.scope == FWEWindowKinds::FOR_CENTRAL)
  {
    KxQEnv *env = KxQEnv::getIt();
    const bool isReplay = dialogType == CENTRAL_DEBUG_REPLAY_DIALOG;
    text = text.arg(isReplay ? env->centralServerName() : env->centralServerShortName());
    tip = tip.arg(env->centralServerName());
  }
  KxQAction *action = createToggleAction(QString(), QLatin1String(row.iconDir), text, tip, row.slot,
                                         QLatin1String(row.key));
  action->setEnabled(kind->makeTool != nullptr);
  myDialogActions.insert(dialogType, action);
  return action;
}

KxQAction *FWEActionsRobotTools::digitalIOAction()
{
  return dialogAction(DIGITAL_IO_DIALOG);
}
KxQAction *FWEActionsRobotTools::dataStoreAction()
{
  return dialogAction(DATA_STORE_DIALOG);
}
KxQAction *FWEActionsRobotTools::centralDataStoreAction()
{
  return dialogAction(CENTRAL_DATA_STORE_DIALOG);
}
KxQAction *FWEActionsRobotTools::audioAction()
{
  return dialogAction(AUDIO_DIALOG);
}
KxQAction *FWEActionsRobotTools::videoAction()
{
  return dialogAction(VIDEO_DIALOG);
}
KxQAction *FWEActionsRobotTools::tasksAction()
{
  return dialogAction(TASKS_DIALOG);
}
KxQAction *FWEActionsRobotTools::dashboardAction()
{
  return dialogAction(DASHBOARD_DIALOG);
}
KxQAction *FWEActionsRobotTools::macrosAction()
{
  return dialogAction(MACROS_DIALOG);
}
KxQAction *FWEActionsRobotTools::routesAction()
{
  return dialogAction(ROUTES_DIALOG);
}
KxQAction *FWEActionsRobotTools::traceTasksAction()
{
  return dialogAction(TRACE_TASKS_DIALOG);
}
KxQAction *FWEActionsRobotTools::debugToolsAction()
{
  return dialogAction(DEBUG_TOOLS_DIALOG);
}
KxQAction *FWEActionsRobotTools::teskWindowAction()
{
  return dialogAction(TESK_DIALOG);
}
KxQAction *FWEActionsRobotTools::centralTeskWindowAction()
{
  return dialogAction(CENTRAL_TESK_DIALOG);
}
KxQAction *FWEActionsRobotTools::debugReplayAction()
{
  return dialogAction(DEBUG_REPLAY_DIALOG);
}
KxQAction *FWEActionsRobotTools::centralDebugReplayAction()
{
  return dialogAction(CENTRAL_DEBUG_REPLAY_DIALOG);
}

bool FWEActionsRobotTools::isSafetyCommissioningAvailable()
{
  KxQRobotToolkit *toolkit = ownToolkit();
  return wizardCreator() != nullptr && toolkit != nullptr &&
         toolkit->getSafetyStatusData() != nullptr;
}

bool FWEActionsRobotTools::isVirtualTouchscreenAvailable()
{
  return false;
}

bool FWEActionsRobotTools::isDigitalIOAvailable()
{
  KxQRobotToolkit *toolkit = ownToolkit();
  return toolkit != nullptr && toolkit->getDigitalInputData() != nullptr;
}

bool FWEActionsRobotTools::isDataStoreAvailable()
{
  KxQRobotToolkit *toolkit = ownToolkit();
  return toolkit != nullptr && !toolkit->isCentralServer() &&
         toolkit->getDataStoreData() != nullptr;
}

bool FWEActionsRobotTools::isCentralDataStoreAvailable()
{
  const int central = centralRobotId();
  KxQRobotToolkit *toolkit = central != 0 ? KxQRobotToolkit::getIt(central) : nullptr;
  return toolkit != nullptr && toolkit->getDataStoreData() != nullptr;
}

bool FWEActionsRobotTools::isAudioAvailable()
{
  KxQRobotToolkit *toolkit = ownToolkit();
  KxQAudioData *audio = toolkit != nullptr ? toolkit->getAudioData() : nullptr;
  return audio != nullptr && (audio->canListen() || audio->canTalk() ||
                              audio->canSetRobotVolume() || audio->canSetRobotRecordLevel());
}

bool FWEActionsRobotTools::isVideoAvailable()
{
  KxQRobotToolkit *toolkit = ownToolkit();
  KxQCameraCollectionData *cameras =
      toolkit != nullptr ? toolkit->getCameraCollectionData() : nullptr;
  if (cameras == nullptr)
    return false;
  const QStringList names = cameras->getCameraNames();
  for (const QString &name : names)
  {
    if (toolkit->getCameraData(name) != nullptr)
      return true;
  }
  return false;
}

bool FWEActionsRobotTools::isTasksAvailable()
{
  KxQRobotToolkit *toolkit = ownToolkit();
  if (toolkit == nullptr || toolkit->isCentralServer())
    return false;
  KxQTaskListData *tasks = toolkit->getTaskListData();
  return tasks != nullptr && tasks->taskCount() > 0;
}

bool FWEActionsRobotTools::isDashboardAvailable()
{
  int id = centralRobotId();
  if (id == 0)
    id = robotId();
  KxQRobotToolkit *toolkit = id != 0 ? KxQRobotToolkit::getIt(id) : nullptr;
  if (!KXQ_ASSERT_TEXT(toolkit != NULL, "toolkit != NULL", UNIT))
    return false;
  return toolkit->getQueueData() != nullptr || toolkit->getSubRobotListData() != nullptr;
}

bool FWEActionsRobotTools::isRoutesAvailable()
{
  KxQRobotToolkit *toolkit = ownToolkit();
  return toolkit != nullptr && !toolkit->isCentralServer() &&
         toolkit->getRouteListData() != nullptr;
}

bool FWEActionsRobotTools::isMacrosAvailable()
{
  KxQRobotToolkit *toolkit = ownToolkit();
  return toolkit != nullptr && !toolkit->isCentralServer() && toolkit->getMapData() != nullptr;
}

bool FWEActionsRobotTools::isTraceTasksAvailable()
{
  KxQRobotToolkit *toolkit = ownToolkit();
  if (toolkit == nullptr || toolkit->isCentralServer())
    return false;
  KxQRobotTraceTasksData *traces = toolkit->getRobotTraceTasksData();
  return traces != nullptr && traces->isTraceAvailable();
}

bool FWEActionsRobotTools::isDebugToolsAvailable()
{
  KxQRobotToolkit *toolkit = ownToolkit();
  return toolkit != nullptr && !toolkit->isCentralServer();
}

bool FWEActionsRobotTools::isTeskWindowAvailable()
{
  return ownToolkit() != nullptr && !isOwnCentralServer() && isTextServerOpen(robotId());
}

bool FWEActionsRobotTools::isCentralTeskWindowAvailable()
{
  const int central = centralRobotId();
  return central != 0 && isTextServerOpen(central);
}

bool FWEActionsRobotTools::isDebugReplayAvailable()
{
  KxQRobotToolkit *toolkit = ownToolkit();
  return toolkit != nullptr && !toolkit->isCentralServer() &&
         toolkit->getDebugReplayData() != nullptr;
}

bool FWEActionsRobotTools::isCentralDebugReplayAvailable()
{
  const int central = centralRobotId();
  KxQRobotToolkit *toolkit = central != 0 ? KxQRobotToolkit::getIt(central) : nullptr;
  return toolkit != nullptr && toolkit->getDebugReplayData() != nullptr;
}

bool FWEActionsRobotTools::isDialogAvailable(int dialogType)
{
  if (dialogCreator(dialogType) == nullptr)
    return false;
  switch (dialogType)
  {
  case DIGITAL_IO_DIALOG:
    return isDigitalIOAvailable();
  case DATA_STORE_DIALOG:
    return isDataStoreAvailable();
  case CENTRAL_DATA_STORE_DIALOG:
    return isCentralDataStoreAvailable();
  case AUDIO_DIALOG:
    return isAudioAvailable();
  case VIDEO_DIALOG:
    return isVideoAvailable();
  case TASKS_DIALOG:
    return isTasksAvailable();
  case DASHBOARD_DIALOG:
    return isDashboardAvailable();
  case MACROS_DIALOG:
    return isMacrosAvailable();
  case ROUTES_DIALOG:
    return isRoutesAvailable();
  case TRACE_TASKS_DIALOG:
    return isTraceTasksAvailable();
  case DEBUG_TOOLS_DIALOG:
    return isDebugToolsAvailable();
  case TESK_DIALOG:
    return isTeskWindowAvailable();
  case CENTRAL_TESK_DIALOG:
    return isCentralTeskWindowAvailable();
  case DEBUG_REPLAY_DIALOG:
    return isDebugReplayAvailable();
  case CENTRAL_DEBUG_REPLAY_DIALOG:
    return isCentralDebugReplayAvailable();
  default:
    return false;
  }
}

QWidget *FWEActionsRobotTools::dialog(int dialogType) const
{
  return myDialogPtrs.value(dialogType).data();
}

QWidget *FWEActionsRobotTools::safetyWizard(int robotId) const
{
  return mySafetyWizards.value(robotId).data();
}

void FWEActionsRobotTools::showKind(int dialogType, bool isShow)
{
  const FWEWindowKinds::Kind *kind = toolKindOf(dialogType);
  if (kind == nullptr)
    return;
  if (dialog(dialogType) == nullptr)
  {
    // Not offered while its window cannot be made.
    if (kind->makeTool == nullptr)
    {
      if (KxQAction *action = myDialogActions.value(dialogType))
        action->setChecked(false);
      return;
    }
    QWidget *parent = kind->toolAction.isMonitor ? findMonitorParent(robotId())
                                                 : FWEMainWindowServices::existingWindow();
    myDialogPtrs.insert(dialogType, kind->makeTool(dialogType, parent));
  }
  switch (kind->toolAction.scope)
  {
  case FWEWindowKinds::FOR_CENTRAL:
    showDialogForCentral(dialogType, isShow);
    break;
  case FWEWindowKinds::FOR_ROBOT_OR_CENTRAL:
    showDialogForRobotOrCentral(dialogType, isShow);
    break;
  default:
    showDialogForRobot(dialogType, isShow);
    break;
  }
}

void FWEActionsRobotTools::handleShowDigitalIO(bool isShow)
{
  showKind(DIGITAL_IO_DIALOG, isShow);
}
void FWEActionsRobotTools::handleShowDataStore(bool isShow)
{
  showKind(DATA_STORE_DIALOG, isShow);
}
void FWEActionsRobotTools::handleShowCentralDataStore(bool isShow)
{
  showKind(CENTRAL_DATA_STORE_DIALOG, isShow);
}
void FWEActionsRobotTools::handleShowAudio(bool isShow)
{
  showKind(AUDIO_DIALOG, isShow);
}
void FWEActionsRobotTools::handleShowVideo(bool isShow)
{
  showKind(VIDEO_DIALOG, isShow);
}
void FWEActionsRobotTools::handleShowTasks(bool isShow)
{
  showKind(TASKS_DIALOG, isShow);
}
void FWEActionsRobotTools::handleShowDashboard(bool isShow)
{
  showKind(DASHBOARD_DIALOG, isShow);
}
void FWEActionsRobotTools::handleShowMacros(bool isShow)
{
  showKind(MACROS_DIALOG, isShow);
}
void FWEActionsRobotTools::handleShowRoutes(bool isShow)
{
  showKind(ROUTES_DIALOG, isShow);
}
void FWEActionsRobotTools::handleShowTraceTasks(bool isShow)
{
  showKind(TRACE_TASKS_DIALOG, isShow);
}
void FWEActionsRobotTools::handleShowDebugTools(bool isShow)
{
  showKind(DEBUG_TOOLS_DIALOG, isShow);
}
void FWEActionsRobotTools::handleShowTeskWindow(bool isShow)
{
  showKind(TESK_DIALOG, isShow);
}
void FWEActionsRobotTools::handleShowCentralTeskWindow(bool isShow)
{
  showKind(CENTRAL_TESK_DIALOG, isShow);
}
void FWEActionsRobotTools::handleShowDebugReplayWindow(bool isShow)
{
  showKind(DEBUG_REPLAY_DIALOG, isShow);
}
void FWEActionsRobotTools::handleShowCentralDebugReplayWindow(bool isShow)
{
  showKind(CENTRAL_DEBUG_REPLAY_DIALOG, isShow);
}

void FWEActionsRobotTools::showDialogForRobot(int dialogType, bool isShow)
{
  KxQRobotToolkit *toolkit = ownToolkit();
  if (toolkit == nullptr || toolkit->isCentralServer())
    return;
  showDialog(dialogType, robotId(), isShow);
}

void FWEActionsRobotTools::showDialogForCentral(int dialogType, bool isShow)
{
  const int target = centralRobotId();
  if (target != 0)
    showDialog(dialogType, target, isShow);
}

void FWEActionsRobotTools::showDialogForRobotOrCentral(int dialogType, bool isShow)
{
  if (ownToolkit() == nullptr)
    return;
  int target = centralRobotId();
  if (target == 0)
    target = robotId();
  showDialog(dialogType, target, isShow);
}

void FWEActionsRobotTools::showDialog(int dialogType, int robotId, bool isShow)
{
  QWidget *window = dialog(dialogType);
  if (!KXQ_ASSERT_TEXT(window != NULL, "myDialogPtrs[dt]", UNIT))
    return;
  KxQHasModifiableRobotId *holder = robotIdHolder(window);
  if (isShow)
  {
    if (holder != nullptr)
      holder->setRobotId(robotId);
    if (QDialog *d = qobject_cast<QDialog *>(window))
      connect(d, &QDialog::finished, this, &FWEActionsRobotTools::onDialogForRobotIdFinished,
              Qt::UniqueConnection);
    window->show();
  }
  else
  {
    if (holder != nullptr)
      holder->setRobotId(0);
    window->close();
  }
  setActionChecked(dialogType, window->isVisible());
}

void FWEActionsRobotTools::setActionChecked(int dialogType, bool isChecked)
{
  KxQAction *action = myDialogActions.value(dialogType);
  if (action == nullptr)
    return;
  const bool wasBlocked = action->blockSignals(true);
  action->setChecked(isChecked);
  action->blockSignals(wasBlocked);
}

void FWEActionsRobotTools::onDialogForRobotIdFinished()
{
  QObject *source = sender();
  for (auto it = myDialogPtrs.cbegin(); it != myDialogPtrs.cend(); ++it)
  {
    if (it.value().data() != source)
      continue;
    setActionChecked(it.key(), false);
    return;
  }
}

QWidget *FWEActionsRobotTools::findMonitorParent(int robotId)
{
  FWEMainWindowServices *mainWindow = FWEMainWindowServices::existingIt();
  if (mainWindow == nullptr)
    return nullptr;
  for (int target = 0; target <= 5; ++target)
  {
    FWEEditWindow *window = mainWindow->findRemoteEditWindow(robotId, target);
    if (window != nullptr)
      return window;
  }
  return nullptr;
}

void FWEActionsRobotTools::handleSafetyCommissioningSelected()
{
  const int id = robotId();
  if (!KXQ_ASSERT_TEXT(id != KxQ::NULL_ROBOT_ID, "id != KxQ::NULL_ROBOT_ID", UNIT))
    return;
  QPointer<QWidget> wizard = mySafetyWizards.value(id);
  if (wizard.isNull())
  {
    WizardCreator creator = wizardCreator();
    if (creator == nullptr)
      return;
    wizard = creator(id, FWEMainWindowServices::existingWindow());
    mySafetyWizards.insert(id, wizard);
  }
  wizard->show();
  wizard->raise();
}

void FWEActionsRobotTools::handleTouchscreenViewerSelected() {}

bool FWEActionsRobotTools::closeSafetyWizard(int robotId)
{
  if (!KXQ_ASSERT_TEXT(robotId != KxQ::NULL_ROBOT_ID, "robotId != KxQ::NULL_ROBOT_ID", UNIT))
    return false;
  QPointer<QWidget> wizard = mySafetyWizards.take(robotId);
  if (wizard.isNull())
    return false;
  wizard->close();
  return true;
}

void FWEActionsRobotTools::handleRobotToolkitShutdown(int robotId, QString)
{
  if (robotId != 0)
    closeSafetyWizard(robotId);
}

void FWEActionsRobotTools::handleReplacingRobotId(int oldRobotId, int newRobotId)
{
  QPointer<QWidget> wizard = mySafetyWizards.take(oldRobotId);
  if (!wizard.isNull())
    mySafetyWizards.insert(newRobotId, wizard);
}

void FWEActionsRobotTools::setRobotId(int robotId)
{
  for (QPointer<QWidget> &window : myDialogPtrs)
  {
    KxQHasModifiableRobotId *holder = window.isNull() ? nullptr : robotIdHolder(window.data());
    if (holder != nullptr)
      holder->setRobotId(robotId);
  }
  KxQActionsRobotTools::setRobotId(robotId);
}

void FWEActionsRobotTools::handleRobotIdOfMiniVigiluxChanged(int, int newRobotId)
{
  setRobotId(newRobotId);
}

void FWEActionsRobotTools::closeDialogs()
{
  FWEMainWindowServices *mainWindow = FWEMainWindowServices::existingIt();
  FWEMainWindowUserPrefs *prefs =
      mainWindow != nullptr && mainWindow->hasUserPrefs() ? mainWindow->userPrefs() : nullptr;
  for (const int dt : myDialogPtrs.keys())
  {
    QWidget *window = dialog(dt);
    if (window == nullptr)
      continue;
    if (prefs != nullptr)
      prefs->setDialogVisible(FWEGui::DialogTypes(dt), window->isVisible());
    window->close();
    myDialogPtrs.remove(dt);
  }
}

void FWEActionsRobotTools::restoreDialogs()
{
  FWEMainWindowServices *mainWindow = FWEMainWindowServices::existingIt();
  FWEMainWindowUserPrefs *prefs =
      mainWindow != nullptr && mainWindow->hasUserPrefs() ? mainWindow->userPrefs() : nullptr;
  if (prefs == nullptr)
    return;
  // The Tesk and replay windows are not restored.
  const int order[] = {DIGITAL_IO_DIALOG,  DATA_STORE_DIALOG, CENTRAL_DATA_STORE_DIALOG,
                       AUDIO_DIALOG,       VIDEO_DIALOG,      TASKS_DIALOG,
                       DASHBOARD_DIALOG,   ROUTES_DIALOG,     MACROS_DIALOG,
                       TRACE_TASKS_DIALOG, DEBUG_TOOLS_DIALOG};
  for (int dt : order)
  {
    if (prefs->isDialogVisible(FWEGui::DialogTypes(dt)) && isDialogAvailable(dt))
      showKind(dt, true);
  }
}
