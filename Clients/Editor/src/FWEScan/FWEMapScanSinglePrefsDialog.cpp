#include "FWEScan/FWEMapScanSinglePrefsDialog.h"

#include "FWEScan/FWEMapScanCleanPrefsBox.h"
#include "FWEScan/FWEMapScanDxfPrefsBox.h"
#include "FWEScan/FWEMapScanProcessingPrefsBox.h"
#include "FWEScan/FWEMapScanner.h"
#include "KxQCore/KxQEnv.h"
#include "KxQGui/KxQMessageBox.h"
#include "KxQGui/KxQPushButton.h"
#include "KxQGui/KxQModalGuard.h"

#include <QApplication>
#include <QBoxLayout>
#include <QMessageBox>
#include <QPointer>

FWEMapScanSinglePrefsDialog::FWEMapScanSinglePrefsDialog(int kind, const QString &title,
                                                         FWEMapScannerUserPrefs *prefs,
                                                         QWidget *parent, const char *name,
                                                         bool isModal, Qt::WindowFlags flags)
    : QDialog(parent, flags), myKind(kind), myPage(nullptr)
{
  setObjectName(name != nullptr ? QString::fromLatin1(name)
                                : QStringLiteral("FWEMapScanSinglePrefsDialog"));
  setModal(isModal);
  setWindowTitle(title);
  setSizeGripEnabled(false);
  QVBoxLayout *layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 10, 10, 10);
  if (kind == 0)
    myPage = new FWEMapScanProcessingPrefsBox(prefs, this);
  else if (kind == 1)
    myPage = new FWEMapScanCleanPrefsBox(prefs, this);
  else if (kind == 2)
    myPage = new FWEMapScanDxfPrefsBox(prefs, this);
  if (myPage != nullptr)
    layout->addWidget(myPage);
  QHBoxLayout *row = new QHBoxLayout();
  row->setSpacing(10);
  row->setContentsMargins(0, 0, 0, 0);
  row->addStretch();
  KxQPushButton *ok = new KxQPushButton(tr("&OK"), this);
  ok->setDefault(true);
  connect(ok, SIGNAL(clicked()), this, SLOT(accept()));
  KxQPushButton *cancel = new KxQPushButton(tr("&Cancel"), this);
  connect(cancel, SIGNAL(clicked()), this, SLOT(reject()));
  row->addWidget(ok);
  row->addWidget(cancel);
  layout->addLayout(row);
  adjustSize();
}

FWEMapScanSinglePrefsDialog::~FWEMapScanSinglePrefsDialog() = default;

void FWEMapScanSinglePrefsDialog::accept()
{
  if (QWidget *focus = QApplication::focusWidget())
    focus->clearFocus();
  FWEMapScanner *scanner = FWEMapScanner::getIt();
  QPointer<QWidget> scanWindow = scanner->scanWindow();
  const QString scanFileName = scanner->scanFileName();
  bool isRestart = false;
  auto *clean = qobject_cast<FWEMapScanCleanPrefsBox *>(myPage);
  if (myKind == 1 && clean != nullptr && clean->isRestartRequired() && scanner->isScanning())
  {
    QMessageBox box(QMessageBox::Question, KxQEnv::getIt()->appName(),
                    tr("The clean grid size has been modified.\nThis value is also used during "
                       "the initial\nscanning process.\n\nIn order to apply this change to "
                       "the\ncurrent scan, it is necessary to restart\nthe scanning "
                       "process.\n\nRestart the scan?"),
                    QMessageBox::NoButton, scanWindow.data());
    const auto [yes, no] = KxQMessageBox::addYesNoButtons(box);
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    if (!KxQModalGuard::exec(box, this))
      return;
    isRestart = box.clickedButton() == yes;
  }
  if (myPage != nullptr)
    myPage->savePrefs();
  QDialog::accept();
  if (!isRestart)
    return;
  scanner->closeScan();
  if (scanWindow && scanner->initScan(scanFileName, scanWindow.data()))
    scanner->makeMap();
}

void FWEMapScanSinglePrefsDialog::reject()
{
  if (myPage != nullptr)
    myPage->resetPrefs();
  QDialog::reject();
}
