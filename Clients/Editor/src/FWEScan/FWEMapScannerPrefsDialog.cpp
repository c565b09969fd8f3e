#include "FWEScan/FWEMapScannerPrefsDialog.h"

#include "FWECore/FWEMainWindowServices.h"
#include "FWEScan/FWEMapScanCleanPrefsBox.h"
#include "FWEScan/FWEMapScanMapPrefsBox.h"
#include "FWEScan/FWEMapScanProcessingPrefsBox.h"
#include "FWEScan/FWEMapScanScanPrefsBox.h"
#include "FWEScan/FWEMapScanner.h"
#include "FWEScan/FWEMapScannerUserPrefs.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQActionSet.h"
#include "KxQGui/KxQMessageBox.h"
#include "KxQGui/KxQUserPrefsBox.h"
#include "KxQGui/KxQModalGuard.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>

namespace
{
const char *UNIT = "src/FWEMap/FWEMapScannerPrefsDialog";
/// Action set kind of the scan tool actions in the main window.
const int SCAN_ACTION_SET = 4;

/// A Yes/No question, No being the default and the escape button.
bool askScanRestartQuestion(QWidget *parent, const QString &text)
{
  QMessageBox box(QMessageBox::Question, KxQEnv::getIt()->appName(), text, QMessageBox::NoButton,
                  parent);
  const auto [yes, no] = KxQMessageBox::addYesNoButtons(box);
  box.setDefaultButton(no);
  box.setEscapeButton(no);
  return KxQModalGuard::exec(box, parent) && box.clickedButton() == yes;
}

void dropFocus()
{
  if (QWidget *focus = QApplication::focusWidget())
    focus->clearFocus();
}
} // namespace

FWEMapScannerPrefsDialog::FWEMapScannerPrefsDialog(const QString &title,
                                                   FWEMapScannerUserPrefs *prefs, QWidget *parent,
                                                   const char *name, bool isModal,
                                                   Qt::WindowFlags flags)
    : KxQUserPrefsDialog(title, parent, name != nullptr ? name : "FWEMapScannerPrefsDialog",
                         isModal, flags, 0, false)
{
  if (prefs == nullptr)
  {
    prefs = new FWEMapScannerUserPrefs(false, this);
    prefs->setPrefs(FWEMapScanner::getIt()->userPrefs());
  }
  addPrefsBox(new FWEMapScanProcessingPrefsBox(prefs, this));
  myScanPage = new FWEMapScanScanPrefsBox(prefs, this);
  const int scanIndex = addPrefsBox(myScanPage);
  myCleanPage = new FWEMapScanCleanPrefsBox(prefs, this);
  addPrefsBox(myCleanPage);
  myMapPage = new FWEMapScanMapPrefsBox(prefs, this);
  addPrefsBox(myMapPage);
  if (scanIndex >= 0)
    tabWidget()->setCurrentIndex(scanIndex);
  adjustSize();
  resize(600, height());
}

FWEMapScannerPrefsDialog::~FWEMapScannerPrefsDialog() = default;

void FWEMapScannerPrefsDialog::setScanActions(QObject *actions)
{
  myScanActionsPtr = actions;
}

QObject *FWEMapScannerPrefsDialog::scanActions()
{
  QObject *actions = myScanActionsPtr.data();
  if (actions == nullptr)
    if (FWEMainWindowServices *main = FWEMainWindowServices::existingIt())
      actions = main->actionSet(SCAN_ACTION_SET);
  // Only a set that can restart a scan counts.
  if (actions != nullptr && actions->metaObject()->indexOfMethod("handleRestartAll()") < 0)
    actions = nullptr;
  return actions;
}

void FWEMapScannerPrefsDialog::accept()
{
  dropFocus();
  FWEMapScanner *scanner = FWEMapScanner::getIt();
  QWidget *scanWindow = scanner->scanWindow();
  QObject *actions = scanActions();
  const bool isScanChanged = myScanPage->isRestartRequired();
  const bool isGridChanged = myCleanPage->isRestartRequired();
  const bool isResolutionChanged = myMapPage->isRestartRequired();
  bool isRestart = false;
  // The scan window, and this dialog with it, may go while a question is up.
  KxQModalGuard guard({this, scanWindow});
  if (scanner->isScanning())
  {
    if (isScanChanged)
      isRestart = askScanRestartQuestion(
          scanWindow, tr("The scan settings have been modified.\n\nIn order to apply these changes "
                         "to the\ncurrent scan, it is necessary to restart\nthe scanning "
                         "process.\n\nRestart the scan?"));
    else if (isGridChanged)
      isRestart = askScanRestartQuestion(
          scanWindow, tr("The clean grid size has been modified.\nThis value is also used during "
                         "the initial\nscanning process.\n\nIn order to apply this change to "
                         "the\ncurrent scan, it is necessary to restart\nthe scanning "
                         "process.\n\nRestart the scan?"));
  }
  if (!guard.isAlive())
    return;
  if (!isRestart && isResolutionChanged && scanWindow != nullptr)
  {
    bool isUpToDate = false;
    QMetaObject::invokeMethod(scanWindow, "isMapUpToDate", Qt::DirectConnection,
                              Q_RETURN_ARG(bool, isUpToDate));
    if (isUpToDate)
    {
      const bool isSave = askScanRestartQuestion(
          scanWindow,
          tr("The map resolution has been modified.\n  In order to apply this change to the\n  "
             "current scan, it is necessary to save the\n  original map file again.\n  \n\n  "
             "Save the map file with the new resolution?"));
      if (!guard.isAlive())
        return;
      // Saving again belongs to the scan window; the answer is noted.
      qDebug("FWEMapScannerPrefsDialog::accept() save with new resolution: %s",
             isSave ? "yes" : "no");
    }
  }
  KxQUserPrefsDialog::accept();
  if (!isRestart)
    return;
  if (actions != nullptr)
  {
    scanner->closeScan();
    QMetaObject::invokeMethod(actions, "handleRestartAll", Qt::DirectConnection);
    return;
  }
  KXQ_ASSERT_TEXT(false, "scanActions != NULL", UNIT);
  QWidget *over = FWEMainWindowServices::existingWindow();
  QMessageBox box(QMessageBox::Warning, KxQEnv::getIt()->appName(),
                  tr("An error occurred restarting the scan.  Please click the Scan Tools "
                     "Restart button."),
                  QMessageBox::NoButton, over != nullptr ? over : this);
  box.addButton(tr("OK"), QMessageBox::AcceptRole);
  box.exec();
}

void FWEMapScannerPrefsDialog::reject()
{
  dropFocus();
  KxQUserPrefsDialog::reject();
}

QString FWEMapScannerPrefsDialog::resetCaption()
{
  return tr("Reset Scan Settings");
}

QString FWEMapScannerPrefsDialog::resetMessage()
{
  return tr("All scan settings will be reset to their default\nfactory settings.  To save these "
            "changes,\npress OK on the Scan Settings window.") +
         tr("\n\nContinue to reset all settings?");
}
