#include "FWEGui/FWEActionsRoute.h"

#include "FWECommand/FWEUndoStack.h"
#include "FWEConfig/FWEConfigChecker.h"
#include "FWEGui/FWEActionsFile.h"
#include "FWEGui/FWEActionsRobotServer.h"
#include "FWEGui/FWEMainWindow.h"
#include "FWERobot/FWESubRobotListDialog.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "FWECore/FWEEditMapWindowUserPrefs.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPlainText.h"
#include "KxQGui/KxQModalGuard.h"
#include "KxQMap/KxQMapView.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include <QMessageBox>
#include <QPushButton>

namespace
{
const char *ROUTE_UNIT = "..\\src\\FWEGui\\FWEActionsRoute";

void routeWarning(QWidget *parent, const QString &text, const char *name)
{
  // Robot and file names: shown as plain text.
  QMessageBox box(QMessageBox::Warning, KxQEnv::getIt()->appName(), text, QMessageBox::NoButton,
                  parent);
  KxQ::showAsPlainText(&box);
  box.setObjectName(QLatin1String(name));
  box.addButton(QObject::tr("OK"), QMessageBox::AcceptRole);
  box.exec();
}
} // namespace

FWEActionsRoute::FWEActionsRoute(FWEEditMapWindow *mapWindow, QObject *parent)
    : KxQActionSet(parent)
{
  handleEditWindowActivated(mapWindow);
}

FWEActionsRoute::FWEActionsRoute(QObject *parent) : KxQActionSet(parent)
{
  FWEMainWindow *mainWindow = qobject_cast<FWEMainWindow *>(parent);
  if (mainWindow != nullptr)
  {
    connect(mainWindow, &FWEMainWindow::editWindowActivated, this,
            &FWEActionsRoute::handleEditWindowActivated);
    handleEditWindowActivated(mainWindow->activeEditWindow());
  }
}

FWEActionsRoute::~FWEActionsRoute() = default;

void FWEActionsRoute::handleEditWindowActivated(QWidget *window)
{
  if (!myEditWindowPtr.isNull())
    disconnect(myEditWindowPtr.data(), nullptr, this, nullptr);
  myEditWindowPtr = qobject_cast<FWEEditMapWindow *>(window);
  if (!myEditWindowPtr.isNull())
    connect(myEditWindowPtr.data(), &FWEEditWindow::canDrawChanged, this,
            &FWEActionsRoute::handleCanDrawChanged);
  updatePaneActions();
}

FWEEditMapWindow *FWEActionsRoute::mapWindow() const
{
  return static_cast<FWEEditMapWindow *>(myEditWindowPtr.data());
}

void FWEActionsRoute::handleCanDrawChanged(bool)
{
  updatePaneActions();
}

void FWEActionsRoute::updatePaneActions()
{
  updatePaneAction(FWEEditMapWindow::ROUTE_PANE, myRoutePaneAction, true);
  updatePaneAction(FWEEditMapWindow::ROBOT_PANE, myRobotPaneAction, false);
}

void FWEActionsRoute::updatePaneAction(int, KxQAction *action, bool)
{
  if (action == nullptr)
    return;
}

void FWEActionsRoute::handleShowMiniVigilux(bool isOn)
{
  auto *window = static_cast<FWEEditMapWindow *>(myEditWindowPtr.data());
  if (!KXQ_ASSERT_TEXT(window != nullptr && window->mapWindowPrefs() != nullptr &&
                           window->mapView() != nullptr &&
                           window->mapView()->mapData() != nullptr &&
                           FWEMainWindow::existingIt() != nullptr,
                       "myEditWindowPtr && (myEditWindowPtr->userPrefs() != NULL) && "
                       "(myEditWindowPtr->mapView() != NULL) && "
                       "(myEditWindowPtr->mapView()->mapData() != NULL) && "
                       "(FWEMainWindow::getIt() != NULL)",
                       ROUTE_UNIT))
    return;
  FWEMainWindow *mainWindow = FWEMainWindow::existingIt();
  auto *serverActions = qobject_cast<FWEActionsRobotServer *>(mainWindow->actionSet(1));
  if (!KXQ_ASSERT_TEXT(serverActions != NULL, "serverActions != NULL", ROUTE_UNIT))
    return;
  if (isOn == window->isPaneVisible(FWEEditMapWindow::ROBOT_PANE))
    return;
  KxQEnv *env = KxQEnv::getIt();
  if (!isOn)
  {
    window->showRobot(0);
    env->setCurrentRobotId(window->robotIdOfMiniVigilux());
    return;
  }
  int shownId = 0;
  KxQModalGuard guard({this, window});
  const bool isShown = showRobotChecks(&shownId);
  if (!guard.isAlive())
    return;
  if (isShown && shownId != 0)
    window->showRobot(shownId);
  env->setCurrentRobotId(window->robotIdOfMiniVigilux());
}

bool FWEActionsRoute::showRobotChecks(int *shownRobotId)
{
  auto *window = static_cast<FWEEditMapWindow *>(myEditWindowPtr.data());
  // The questions below may be up when the map window goes.
  KxQModalGuard guard({this, window});
  FWEMainWindow *mainWindow = FWEMainWindow::existingIt();
  auto *serverActions = qobject_cast<FWEActionsRobotServer *>(mainWindow->actionSet(1));
  KxQEnv *env = KxQEnv::getIt();
  const QString name = window->remoteRobotName();
  const int robotId = name.isEmpty() ? 0 : env->findRobotId(name, false);
  KxQRobotToolkit *toolkit = robotId != 0 ? KxQRobotToolkit::getIt(robotId) : nullptr;
  FWEConfigChecker *checker = toolkit != nullptr ? serverActions->getConfigChecker(name) : nullptr;
  QString label;
  if (toolkit != nullptr && toolkit->isCentralServer())
    label = tr("%1 %2").arg(env->centralServerName(), name);
  else if (toolkit != nullptr)
    label = tr("robot %1").arg(name);
  else
    label = tr("%1").arg(name);
  if (toolkit == nullptr || checker == nullptr)
  {
    routeWarning(mainWindow,
                 tr("The connection to %1 appears to have been lost.\n\nThe robot cannot be "
                    "shown in the map at this time.")
                     .arg(label),
                 "ShowRobotLostBox");
    return false;
  }
  const QString remotePath = window->remoteFilePathName();
  if (checker->hasMapParam() && !checker->configMapName().isEmpty() &&
      !checker->isConfigMap(remotePath))
  {
    if (!checker->checkChangeConfig(remotePath,
                                    tr("The robot may be shown only in the robot's current "
                                       "map.\n")) ||
        !guard.isAlive())
      return false;
  }
  else if (checker->configMapName().isEmpty())
  {
    if (toolkit->isCentralServer())
      routeWarning(mainWindow,
                   tr("%1 is not managing all of the robots' maps.  To show a robot that is "
                      "not listed, open its current map.")
                       .arg(label),
                   "ShowRobotCentralNoMapBox");
    else
      routeWarning(window,
                   tr("The configuration on %1 does not contain a map file\n(or is "
                      "unavailable).\n\nPlease consult your robot administrator for "
                      "assistance.")
                       .arg(label),
                   "ShowRobotNoMapBox");
    return false;
  }
  FWEUndoStack *stack = window->undoStack();
  if (stack != nullptr && !stack->isMapDataClean())
  {
    QMessageBox box(QMessageBox::Question, env->appName(),
                    tr("The local copy of %1 has been modified.\nIt needs to be saved on %2 "
                       "before\nthe robot can be shown.\n\nSave map on %3?")
                        .arg(KxQ::pathFileName(remotePath), label, label),
                    QMessageBox::NoButton, mainWindow);
    KxQ::showAsPlainText(&box);
    box.setObjectName(QStringLiteral("ShowRobotSaveQuestion"));
    QPushButton *save = box.addButton(tr("Save"), QMessageBox::AcceptRole);
    save->setObjectName(QStringLiteral("Save"));
    QPushButton *cancel = box.addButton(tr("Cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    if (!guard.exec(box) || box.clickedButton() != save)
      return false;
    auto *fileActions = qobject_cast<FWEActionsFile *>(mainWindow->actionSet(0));
    if (!KXQ_ASSERT_TEXT(fileActions != NULL, "fileActions != NULL", ROUTE_UNIT))
      return false;
    if (!fileActions->saveEditWindow(window) || !guard.isAlive())
      return false;
  }
  if (toolkit->isCentralServer())
  {
    qDebug("FWEActionsRoute::handleShowMiniVigilux() central server");
    *shownRobotId = chooseSubRobot(toolkit);
    return *shownRobotId != 0;
  }
  *shownRobotId = toolkit->robotId();
  return true;
}

int FWEActionsRoute::chooseSubRobot(KxQRobotToolkit *serverToolkit)
{
  if (!KXQ_ASSERT_TEXT((serverToolkit != NULL) && (serverToolkit->getSubRobotListData() != NULL),
                       "(serverToolkit != NULL) && (serverToolkit->getSubRobotListData() != "
                       "NULL)",
                       ROUTE_UNIT))
    return 0;
  auto *window = static_cast<FWEEditMapWindow *>(myEditWindowPtr.data());
  auto *dialog = new FWESubRobotListDialog(
      mySubRobotName, window != nullptr ? window->remoteFilePathName() : QString(),
      serverToolkit->robotId(), KxQEnv::getIt()->appName(), window);
  // The dialog goes with the map window under it.
  QPointer<FWESubRobotListDialog> dialogPtr(dialog);
  int result = QDialog::Rejected;
  if (!KxQModalGuard::exec(dialog, this, &result))
    return 0;
  int chosen = 0;
  if (result == QDialog::Accepted && !dialogPtr.isNull())
    chosen = dialog->selectedRobotId();
  mySubRobotName.clear();
  KxQRobotToolkit *chosenToolkit = chosen != 0 ? KxQRobotToolkit::getIt(chosen) : nullptr;
  if (chosenToolkit != nullptr)
  {
    mySubRobotName = chosenToolkit->robotName();
    disconnect(chosenToolkit, nullptr, this, nullptr);
    connect(chosenToolkit, QOverload<int, bool>::of(&KxQRobotToolkit::connectionChanged), this,
            &FWEActionsRoute::handleConnectionChanged);
  }
  if (!dialogPtr.isNull())
    dialog->deleteLater();
  return chosen;
}

void FWEActionsRoute::handleConnectionChanged(int robotId, bool isConnected)
{
  if (isConnected)
    return;
  KXQ_ASSERT_TEXT(KxQRobotToolkit::getIt(robotId) != NULL, "toolkitPtr", ROUTE_UNIT);
}
