#include "FWEScan/FWEMapScanPrefsBox.h"

#include "FWEScan/FWEMapScanner.h"
#include "FWEScan/FWEMapScannerUserPrefs.h"

#include <QBoxLayout>
#include <QFrame>
#include <QGridLayout>
#include <QSpacerItem>

FWEMapScanPrefsBox::FWEMapScanPrefsBox(FWEMapScannerUserPrefs *prefs, QWidget *parent,
                                       const char *name)
    : KxQUserPrefsBox(prefs, parent, name)
{
}

FWEMapScanPrefsBox::~FWEMapScanPrefsBox() = default;

FWEMapScannerUserPrefs *FWEMapScanPrefsBox::prefsOrWorkingCopy(FWEMapScannerUserPrefs *prefs)
{
  if (prefs == nullptr)
    prefs = FWEMapScannerUserPrefs::workingCopy(FWEMapScanner::getIt()->userPrefs(), this);
  return prefs;
}

void FWEMapScanPrefsBox::setPageMargins()
{
  QBoxLayout *pageLayout = static_cast<QBoxLayout *>(layout());
  pageLayout->setContentsMargins(15, 15, 15, 15);
  pageLayout->setSpacing(20);
  setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
}

QGridLayout *FWEMapScanPrefsBox::addFieldGrid(QFrame **frame)
{
  *frame = new QFrame(this);
  (*frame)->setFrameShape(QFrame::NoFrame);
  static_cast<QBoxLayout *>(layout())->addWidget(*frame);
  QVBoxLayout *frameLayout = new QVBoxLayout(*frame);
  frameLayout->setContentsMargins(0, 0, 0, 0);
  frameLayout->setSpacing(0);
  QGridLayout *grid = new QGridLayout();
  frameLayout->addLayout(grid);
  grid->setContentsMargins(10, 10, 10, 10);
  grid->setSpacing(10);
  grid->setColumnStretch(2, 3);
  return grid;
}

void FWEMapScanPrefsBox::endFieldGrid(QGridLayout *grid, int fieldRows)
{
  grid->addItem(new QSpacerItem(6, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), fieldRows, 0);
  grid->addItem(new QSpacerItem(6, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), fieldRows + 1,
                0);
  grid->setRowStretch(fieldRows + 1, 3);
}

void FWEMapScanPrefsBox::addPrefsSender(QObject *sender)
{
  myPrefsSenders.append(sender);
}

void FWEMapScanPrefsBox::setUserPrefs(KxQUserPrefs *prefs)
{
  setScanPrefs(qobject_cast<FWEMapScannerUserPrefs *>(prefs));
}

KxQUserPrefs *FWEMapScanPrefsBox::targetPrefs()
{
  return FWEMapScanner::getIt()->userPrefs();
}

FWEMapScannerUserPrefs *FWEMapScanPrefsBox::scanPrefs()
{
  return qobject_cast<FWEMapScannerUserPrefs *>(userPrefs());
}

void FWEMapScanPrefsBox::setScanPrefs(FWEMapScannerUserPrefs *prefs)
{
  if (FWEMapScannerUserPrefs *old = scanPrefs())
  {
    for (QObject *sender : myPrefsSenders)
      disconnect(sender, nullptr, old, nullptr);
    disconnect(old, nullptr, this, nullptr);
  }
  KxQUserPrefsBox::setUserPrefs(prefs);
  if (prefs != nullptr)
  {
    connectPrefs(prefs);
    connect(prefs, &KxQUserPrefs::prefsChanged, this, &FWEMapScanPrefsBox::handlePrefsChanged);
    handlePrefsChanged();
  }
  setEnabled(prefs != nullptr);
}

void FWEMapScanPrefsBox::connectPrefs(FWEMapScannerUserPrefs *) {}

bool FWEMapScanPrefsBox::isRestartRequired()
{
  FWEMapScannerUserPrefs *working = scanPrefs();
  FWEMapScannerUserPrefs *active = FWEMapScanner::getIt()->userPrefs();
  if (working == nullptr || active == nullptr)
    return false;
  return restartValuesDiffer(working, active);
}

bool FWEMapScanPrefsBox::restartValuesDiffer(FWEMapScannerUserPrefs *, FWEMapScannerUserPrefs *)
{
  return false;
}
