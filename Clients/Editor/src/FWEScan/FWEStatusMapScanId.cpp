#include "FWEScan/FWEStatusMapScanId.h"

#include "FWECore/FWEMainWindowServices.h"
#include "FWEScan/FWEMapScanner.h"
#include "KxQCore/KxQGlobal.h"

#include <QStatusBar>

namespace
{
const char *UNIT = "FWEGui/FWEStatusMapScanId";
}

FWEStatusMapScanId::FWEStatusMapScanId(QWidget *parent) : QLabel(parent)
{
  FWEMapScanner *scanner = FWEMapScanner::getIt();
  auto *statusBar = qobject_cast<QStatusBar *>(parent);
  if (!KXQ_ASSERT_TEXT((parent != nullptr) && (scanner != nullptr),
                       "(parent != NULL) && (FWEMapScanner::getIt() != NULL)", UNIT))
    return;
  if (statusBar != nullptr)
    statusBar->addPermanentWidget(this, 0);
  connect(scanner, &FWEMapScanner::currentScanChanged, this,
          &FWEStatusMapScanId::handleCurrentScanChanged);
  connect(scanner, &FWEMapScanner::scanningChanged, this,
          &FWEStatusMapScanId::handleScanningChanged);
  FWEMainWindowServices *mainWindow = FWEMainWindowServices::existingIt();
  if (mainWindow != nullptr)
    connect(mainWindow->mainWindow(), SIGNAL(editWindowActivated(QWidget *)), this,
            SLOT(handleEditWindowActivated(QWidget *)));
}

bool FWEStatusMapScanId::isScanWindowActive()
{
  FWEMainWindowServices *mainWindow = FWEMainWindowServices::existingIt();
  QWidget *scanWindow = FWEMapScanner::getIt()->scanWindow();
  return mainWindow != nullptr && scanWindow != nullptr &&
         mainWindow->activeEditWindow() == scanWindow;
}

void FWEStatusMapScanId::handleCurrentScanChanged(int scanId)
{
  myScanId = scanId > 0 ? (unsigned long)scanId : 0;
  if (myScanId == 0)
  {
    clear();
    hide();
    return;
  }
  setText(tr("Scan #: %1").arg(myScanId));
  adjustSize();
  if (minimumWidth() < width())
    setMinimumWidth(width());
  if (!isVisible() && isScanWindowActive())
    show();
}

void FWEStatusMapScanId::handleEditWindowActivated(QWidget *w)
{
  QWidget *scanWindow = FWEMapScanner::getIt()->scanWindow();
  setVisible(w != nullptr && w == scanWindow && myScanId != 0);
}

void FWEStatusMapScanId::handleScanningChanged(bool isScanning)
{
  if (isScanning)
  {
    if (myScanId != 0 && isScanWindowActive())
      show();
    return;
  }
  myScanId = 0;
  clear();
  hide();
}
