#include "FWEScan/FWEToolBarMapScan.h"

#include "FWECore/FWEMainWindowServices.h"
#include "FWEScan/FWEActionsMapScan.h"
#include "FWEScan/FWEEditScanWindow.h"
#include "FWEScan/FWEMapScanSinglePrefsDialog.h"
#include "FWEScan/FWEMapScanner.h"
#include "FWEScan/FWEMapScannerUserPrefs.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPlainText.h"
#include "KxQGui/KxQAction.h"
#include "KxQGui/KxQInputTextDialog.h"

#include <QMessageBox>

#include <QMenu>
#include <QShowEvent>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace
{
const char *UNIT = "src/FWEGui/FWEToolBarMapScan";
}

FWEToolBarMapScan::FWEToolBarMapScan(FWEActionsMapScan *actions, const QString &name,
                                     QMainWindow *mainWindow)
    : KxQPaletteToolBar(name, mainWindow, mainWindow), myScanActionsPtr(actions),
      myIsAddMode(false), myIsShowRestartMenu(false), myIsFirstShow(true), myStartButton(nullptr),
      myStartMenu(nullptr), myRestartMenu(nullptr), myCleanButton(nullptr), myCleanMenu(nullptr),
      myMainWindow(mainWindow), myToolBar(nullptr)
{
  setObjectName(QStringLiteral("FWEToolBarMapScan"));
  myToolBar = new QToolBar(this);
  myToolBar->setObjectName(QStringLiteral("FWEToolBarMapScan_ToolBar"));
  const QString language = KxQEnv::getIt()->language();
  if (language == QLatin1String("ja") || language == QLatin1String("zh_CN") ||
      language == QLatin1String("zh_TW"))
  {
    QFont font = myToolBar->font();
    font.setPointSize(font.pointSize() + 1);
    myToolBar->setFont(font);
  }
  myToolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  setWidget(myToolBar);

  FWEMapScanner *scanner = FWEMapScanner::getIt();
  FWEMapScannerUserPrefs *prefs = scanner != nullptr ? scanner->userPrefs() : nullptr;
  if (prefs != nullptr)
  {
    myIsAddMode = prefs->isAddScanModeToStartButton();
    connect(prefs, &KxQUserPrefs::prefsChanged, this, &FWEToolBarMapScan::handleScanPrefsChanged);
  }

  if (actions != nullptr)
  {
    myStartButton = addScanAction(actions->startAction());
    myLastStartText = actions->startAction()->text();
    connect(actions, &FWEActionsMapScan::startActionTextChanged, this,
            &FWEToolBarMapScan::handleStartActionTextChanged);
    createStartMenu();
    createRestartMenu();
    QToolButton *pause = addScanAction(actions->pauseAction());
    if (pause != nullptr)
    {
      const QString text = pause->text();
      pause->setText(tr("Resume"));
      pause->setMinimumWidth(pause->sizeHint().width());
      pause->setText(text);
    }
    if (QToolButton *rewind = addScanAction(actions->rewindAction()))
      rewind->setAutoRepeat(true);
    if (QToolButton *step = addScanAction(actions->stepAction()))
      step->setAutoRepeat(true);
    addScanAction(actions->closeAction());
    myToolBar->addSeparator();
    addScanAction(actions->saveAsAction());
    addScanAction(actions->okAction());
    addScanAction(actions->cancelAction());
    myStandAloneActions << actions->pauseAction() << actions->rewindAction()
                        << actions->stepAction() << actions->closeAction()
                        << actions->saveAsAction();
    myPackageActions << actions->okAction() << actions->cancelAction();
    myToolBar->addSeparator();
    myCleanButton = addScanAction(actions->cleanAction());
    createCleanMenu();
    addScanAction(actions->uncleanAction());
    myStandAloneActions << actions->cleanAction() << actions->uncleanAction();
    myToolBar->addSeparator();
    addScanAction(actions->settingsAction());
    addScanAction(actions->configAction());
    myToolBar->addSeparator();
    addScanAction(actions->autoFitAction());
    addScanAction(actions->autoTrackAction());
    myToolBar->addSeparator();
    addScanAction(actions->helpAction());
  }

  setWindowTitle(tr("Scan Processing Tools"));
  if (scanner != nullptr)
  {
    connect(scanner, &FWEMapScanner::scanModeChanged, this,
            &FWEToolBarMapScan::handleScanModeChanged);
    handleScanModeChanged(scanner->scanMode());
  }
  if (auto *main = dynamic_cast<FWEMainWindowServices *>(mainWindow))
  {
    connect(mainWindow, SIGNAL(editWindowActivated(QWidget *)), this,
            SLOT(handleEditWindowActivated(QWidget *)));
    handleEditWindowActivated(main->activeEditWindow());
  }
  myToolBar->adjustSize();
  adjustSize();
  setAllowedAreas(Qt::NoDockWidgetArea);
  setFeatures(QDockWidget::DockWidgetFloatable);
}

FWEToolBarMapScan::~FWEToolBarMapScan()
{
  delete myCleanPrefsDialog.data();
}

QToolButton *FWEToolBarMapScan::addScanAction(QAction *action)
{
  if (action == nullptr)
    return nullptr;
  if (auto *kxqAction = qobject_cast<KxQAction *>(action))
    kxqAction->addTo(myToolBar);
  else
    myToolBar->addAction(action);
  auto *button = qobject_cast<QToolButton *>(myToolBar->widgetForAction(action));
  if (button != nullptr && button->objectName().isEmpty())
    button->setObjectName(action->objectName());
  return button;
}

void FWEToolBarMapScan::addToolButton(QToolButton *button)
{
  if (!KXQ_ASSERT_TEXT(button != nullptr, "btn != NULL", UNIT))
    return;
  const int extent = style()->pixelMetric(QStyle::PM_SmallIconSize);
  button->setIconSize(button->icon().actualSize(QSize(extent, extent)));
  KxQPaletteToolBar::addToolButton(button);
  if (mainWindow() != nullptr)
    disconnect(mainWindow(), nullptr, button, nullptr);
  button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  button->adjustSize();
  button->setContextMenuPolicy(Qt::CustomContextMenu);
  if (myToolBar != nullptr)
    myToolBar->addWidget(button);
}

void FWEToolBarMapScan::createStartMenu()
{
  if (myStartButton == nullptr)
    return;
  myStartMenu = new QMenu(this);
  myStartMenu->setObjectName(QStringLiteral("ScanStartMenu"));
  const int current = FWEMapScanner::getIt() != nullptr ? FWEMapScanner::getIt()->scanMode() : -1;
  const QString texts[2] = {tr("Normal Processing"), tr("Raw Processing")};
  for (int mode = 0; mode < 2; ++mode)
  {
    QAction *entry = myStartMenu->addAction(texts[mode]);
    entry->setData(mode);
    entry->setCheckable(true);
    entry->setChecked(mode == current);
    myStartEntries.insert(mode, entry);
  }
  connect(myStartMenu, &QMenu::triggered, this, &FWEToolBarMapScan::handleStartPopupTriggered);
  myStartButton->setMenu(myStartMenu);
  myStartButton->setPopupMode(QToolButton::MenuButtonPopup);
  myStartButton->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(myStartButton, &QWidget::customContextMenuRequested, this,
          &FWEToolBarMapScan::handleContextMenuRequested, Qt::UniqueConnection);
  const QString text = myStartButton->text();
  myStartButton->setText(tr("Restart Extra"));
  myStartButton->setMinimumWidth(myStartButton->sizeHint().width());
  myStartButton->setText(text);
}

void FWEToolBarMapScan::createRestartMenu()
{
  myRestartMenu = new QMenu(this);
  myRestartMenu->setObjectName(QStringLiteral("ScanRestartMenu"));
  QAction *all = myRestartMenu->addAction(tr("All Processing"));
  all->setData(1);
  all->setCheckable(true);
  all->setChecked(true);
  QAction *extra = myRestartMenu->addAction(tr("Extra Processing"));
  extra->setData(2);
  extra->setCheckable(true);
  myRestartEntries.insert(1, all);
  myRestartEntries.insert(2, extra);
  connect(myRestartMenu, &QMenu::triggered, this, &FWEToolBarMapScan::handleRestartPopupTriggered);
}

void FWEToolBarMapScan::createCleanMenu()
{
  if (!KXQ_ASSERT_TEXT(myCleanButton != nullptr, "myCleanButton != NULL", UNIT))
    return;
  myCleanMenu = new QMenu(this);
  myCleanMenu->setObjectName(QStringLiteral("ScanCleanMenu"));
  QAction *entry = myCleanMenu->addAction(tr("Change Clean Settings..."));
  connect(entry, &QAction::triggered, this, &FWEToolBarMapScan::showCleanPrefsDialog);
  myCleanButton->setMenu(myCleanMenu);
  myCleanButton->setPopupMode(QToolButton::MenuButtonPopup);
  myCleanButton->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(myCleanButton, &QWidget::customContextMenuRequested, this,
          &FWEToolBarMapScan::handleContextMenuRequested, Qt::UniqueConnection);
}

void FWEToolBarMapScan::updateStartButtonMenu()
{
  if (myStartButton == nullptr)
    return;
  disconnect(myStartButton, &QWidget::customContextMenuRequested, this,
             &FWEToolBarMapScan::handleContextMenuRequested);
  QString text =
      myScanActionsPtr.isNull() ? myStartButton->text() : myScanActionsPtr->startAction()->text();
  text.remove(QLatin1Char('&'));
  QMenu *menu = nullptr;
  if (text == tr("Start"))
    menu = myIsAddMode ? myStartMenu : nullptr;
  else if (text == tr("Restart") || text == tr("Restart All") || text == tr("Restart Extra"))
    menu = myIsShowRestartMenu ? myRestartMenu : nullptr;
  myStartButton->setMenu(menu);
  if (menu != nullptr)
  {
    myStartButton->setPopupMode(QToolButton::MenuButtonPopup);
    connect(myStartButton, &QWidget::customContextMenuRequested, this,
            &FWEToolBarMapScan::handleContextMenuRequested, Qt::UniqueConnection);
  }
  else
    myStartButton->setPopupMode(QToolButton::DelayedPopup);
}

void FWEToolBarMapScan::handleStartActionTextChanged()
{
  if (myScanActionsPtr.isNull())
    return;
  // The action reports every change; only its text moves the menu.
  const QString text = myScanActionsPtr->startAction()->text();
  if (text == myLastStartText)
    return;
  myLastStartText = text;
  updateStartButtonMenu();
}

void FWEToolBarMapScan::handleScanPrefsChanged()
{
  FWEMapScanner *scanner = FWEMapScanner::getIt();
  FWEMapScannerUserPrefs *prefs = scanner != nullptr ? scanner->userPrefs() : nullptr;
  if (prefs == nullptr || prefs->isAddScanModeToStartButton() == myIsAddMode)
    return;
  myIsAddMode = prefs->isAddScanModeToStartButton();
  updateStartButtonMenu();
}

void FWEToolBarMapScan::showEvent(QShowEvent *event)
{
  if (myIsFirstShow)
  {
    myIsFirstShow = false;
    if (myStartButton != nullptr)
      myStartButton->setMinimumWidth(myStartButton->width());
    updateStartButtonMenu();
  }
  KxQPaletteToolBar::showEvent(event);
}

bool FWEToolBarMapScan::confirmRestart()
{
  FWEMapScanner *scanner = FWEMapScanner::getIt();
  if (scanner == nullptr || !scanner->isScanning() || myScanWindowPtr.isNull())
    return true;
  if (!myScanWindowPtr->verifyClose(tr("Restart the scan?"), false))
    return false;
  scanner->closeScan();
  return true;
}

void FWEToolBarMapScan::handleStartPopupTriggered(QAction *action)
{
  if (action == nullptr || !confirmRestart())
    return;
  FWEMapScanner *scanner = FWEMapScanner::getIt();
  if (scanner != nullptr && scanner->userPrefs() != nullptr)
    scanner->userPrefs()->setScanMode(action->data().toInt());
  if (!myScanActionsPtr.isNull())
    myScanActionsPtr->startAction()->trigger();
}

void FWEToolBarMapScan::handleRestartPopupTriggered(QAction *action)
{
  if (action == nullptr || !confirmRestart())
    return;
  const int mode = action->data().toInt();
  for (auto it = myRestartEntries.begin(); it != myRestartEntries.end(); ++it)
    it.value()->setChecked(it.key() == mode);
  if (myScanActionsPtr.isNull())
    return;
  myScanActionsPtr->setRestartMode(mode);
  myScanActionsPtr->startAction()->trigger();
}

void FWEToolBarMapScan::handleScanModeChanged(int mode)
{
  if (mode == 0)
    setWindowTitle(tr("Scan Processing Tools"));
  else if (mode == 1)
    setWindowTitle(tr("Scan Processing Tools [Raw Mode]"));
  FWEMapScanner *scanner = FWEMapScanner::getIt();
  QAction *entry = myStartEntries.value(mode);
  if (myStartMenu == nullptr || scanner == nullptr || entry == nullptr || entry->isChecked())
    return;
  const bool wasBlocked = myStartMenu->blockSignals(true);
  for (auto it = myStartEntries.begin(); it != myStartEntries.end(); ++it)
    it.value()->setChecked(it.key() == scanner->scanMode());
  myStartMenu->blockSignals(wasBlocked);
}

void FWEToolBarMapScan::handleEditWindowActivated(QWidget *window)
{
  myScanWindowPtr = qobject_cast<FWEEditScanWindow *>(window);
  if (!myScanWindowPtr.isNull() &&
      myScanWindowPtr->displayMode() == FWEEditScanWindow::PROMOTED_TO_MAP)
    myScanWindowPtr = nullptr;
  myIsShowRestartMenu = !myScanWindowPtr.isNull() && myScanWindowPtr->hasPostProcessing();
  qDebug("FWEToolBarMapScan::handleEditWindowActivated() myIsShowRestartMenu = %i editWindow %s "
         "postProcessing = %i",
         int(myIsShowRestartMenu), myScanWindowPtr.isNull() ? "NULL" : "not-NULL",
         int(myIsShowRestartMenu));
  updateStartButtonMenu();
  const bool isStandAlone =
      myScanWindowPtr.isNull() || myScanWindowPtr->topLevelEditWindow() == nullptr;
  for (QAction *action : myStandAloneActions)
    action->setVisible(isStandAlone);
  for (QAction *action : myPackageActions)
    action->setVisible(!isStandAlone);
  if (QAction *all = myRestartEntries.value(1))
  {
    all->setVisible(isStandAlone);
    if (!isStandAlone && all->isChecked())
    {
      const bool wasBlocked = myRestartMenu->blockSignals(true);
      all->setChecked(false);
      myRestartEntries.value(2)->setChecked(true);
      myRestartMenu->blockSignals(wasBlocked);
      if (!myScanActionsPtr.isNull())
        myScanActionsPtr->setRestartMode(2);
    }
  }
  // Every button in one row: adjustSize alone stops at two thirds of the
  // screen.
  if (myToolBar != nullptr)
    myToolBar->adjustSize();
  resize(sizeHint());
}

void FWEToolBarMapScan::handleContextMenuRequested(const QPoint &)
{
  auto *button = qobject_cast<QToolButton *>(sender());
  if (!KXQ_ASSERT_TEXT(button != nullptr, "button != NULL", UNIT))
    return;
  button->showMenu();
}

void FWEToolBarMapScan::setStartButtonEnabled(bool isEnabled)
{
  if (myStartButton != nullptr)
    myStartButton->setEnabled(isEnabled);
}

void FWEToolBarMapScan::showCleanPrefsDialog()
{
  if (myCleanPrefsDialog.isNull())
  {
    FWEMapScanner *scanner = FWEMapScanner::getIt();
    myCleanPrefsDialog = new FWEMapScanSinglePrefsDialog(
        1, tr("%1 - Clean Settings").arg(KxQEnv::getIt()->appName()),
        !myScanActionsPtr.isNull() ? myScanActionsPtr->workingPrefs()
                                   : (scanner != nullptr ? scanner->userPrefs() : nullptr),
        myMainWindow);
  }
  myCleanPrefsDialog->show();
}

void FWEToolBarMapScan::handlePauseContextMenuRequested(const QPoint &) {}

void FWEToolBarMapScan::handleRewindContextMenuRequested(const QPoint &) {}

void FWEToolBarMapScan::handlePauseAtScanNumber() {}

void FWEToolBarMapScan::handlePauseAfterAdding() {}

void FWEToolBarMapScan::handleRewindToScanNumber()
{
  const QString app = KxQEnv::getIt()->appName();
  bool isOk = false;
  const QString text = KxQInputTextDialog::getText(app, tr("Rewind to scan #: "), &isOk,
                                                   myMainWindow, "FWEToolBarMapScanRewindDialog");
  if (!isOk)
    return;
  bool isNumber = false;
  const int scanId = text.trimmed().toInt(&isNumber, 10);
  QString warning;
  if (!isNumber)
    warning = tr("The text \"%1\" could not be converted to a scan ID number.").arg(text);
  else if (scanId <= 0)
    warning = tr("The scan ID number must be greater than 0.");
  else if (FWEMapScanner::getIt() == nullptr || !FWEMapScanner::getIt()->rewindTo(scanId))
    warning = tr("Could not rewind to scan ID number %1.  Please verify that the number is not "
                 "too large.")
                  .arg(scanId);
  if (warning.isEmpty())
    return;
  QMessageBox box(QMessageBox::Warning, app, warning, QMessageBox::NoButton, myMainWindow);
  box.setObjectName(QStringLiteral("FWEToolBarMapScanRewindWarning"));
  KxQ::showAsPlainText(&box);
  box.addButton(tr("OK"), QMessageBox::AcceptRole);
  box.exec();
}
