#include "FWEScan/FWEMapScanCleanPrefsBox.h"

#include "FWEScan/FWEMapScanner.h"
#include "FWEScan/FWEMapScannerUserPrefs.h"
#include "KxQGui/KxQLabel.h"
#include "KxQGui/KxQSpinBox.h"

#include <QBoxLayout>
#include <QFrame>
#include <QGridLayout>
#include <QSpacerItem>

FWEMapScanCleanPrefsBox::FWEMapScanCleanPrefsBox(FWEMapScannerUserPrefs* prefs, QWidget* parent,
                                                 const char* name)
  : KxQUserPrefsBox(prefs, parent, name), myGridSizeSpinBox(nullptr), myMaxRangeSpinBox(nullptr)
{
  if (prefs == nullptr)
    prefs = FWEMapScannerUserPrefs::workingCopy(FWEMapScanner::getIt()->userPrefs(), this);
  QBoxLayout* pageLayout = static_cast<QBoxLayout*>(layout());
  pageLayout->setContentsMargins(15, 15, 15, 15);
  pageLayout->setSpacing(20);
  setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);

  QFrame* frame = new QFrame(this);
  frame->setFrameShape(QFrame::NoFrame);
  pageLayout->addWidget(frame);
  QVBoxLayout* frameLayout = new QVBoxLayout(frame);
  frameLayout->setContentsMargins(0, 0, 0, 0);
  frameLayout->setSpacing(0);
  QGridLayout* grid = new QGridLayout();
  frameLayout->addLayout(grid);
  grid->setContentsMargins(10, 10, 10, 10);
  grid->setSpacing(10);
  grid->setColumnStretch(2, 3);

  grid->addWidget(new KxQLabel(tr("Grid Size:"), frame), 0, 0);
  myGridSizeSpinBox = new KxQSpinBox(10, 1000, 10, frame, "gridSizeSB", false);
  myGridSizeSpinBox->setSuffix(tr(" mm"));
  myGridSizeSpinBox->setWrapping(false);
  grid->addWidget(myGridSizeSpinBox, 0, 1);
  grid->addWidget(new KxQLabel(tr("Max Range:"), frame), 1, 0);
  myMaxRangeSpinBox = new KxQSpinBox(0, 32000, 8000, frame, "cleanMaxRangeSB", false);
  myMaxRangeSpinBox->setSuffix(tr(" mm"));
  myMaxRangeSpinBox->setWrapping(false);
  grid->addWidget(myMaxRangeSpinBox, 1, 1);
  grid->addItem(new QSpacerItem(6, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), 2, 0);
  grid->addItem(new QSpacerItem(6, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), 3, 0);
  grid->setRowStretch(3, 3);

  setScanPrefs(prefs);
  adjustSize();
  setMinimumHeight(height());
}

FWEMapScanCleanPrefsBox::~FWEMapScanCleanPrefsBox() = default;

QString FWEMapScanCleanPrefsBox::title()
{
  return tr("&Clean");
}

void FWEMapScanCleanPrefsBox::setUserPrefs(KxQUserPrefs* prefs)
{
  setScanPrefs(qobject_cast<FWEMapScannerUserPrefs*>(prefs));
}

KxQUserPrefs* FWEMapScanCleanPrefsBox::targetPrefs()
{
  return FWEMapScanner::getIt()->userPrefs();
}

FWEMapScannerUserPrefs* FWEMapScanCleanPrefsBox::scanPrefs()
{
  return qobject_cast<FWEMapScannerUserPrefs*>(userPrefs());
}

void FWEMapScanCleanPrefsBox::setScanPrefs(FWEMapScannerUserPrefs* prefs)
{
  if (FWEMapScannerUserPrefs* old = scanPrefs())
  {
    disconnect(myGridSizeSpinBox, nullptr, old, nullptr);
    disconnect(myMaxRangeSpinBox, nullptr, old, nullptr);
    disconnect(old, nullptr, this, nullptr);
  }
  KxQUserPrefsBox::setUserPrefs(prefs);
  if (prefs != nullptr)
  {
    connect(myGridSizeSpinBox, SIGNAL(valueChanged(int)), prefs, SLOT(setCleanGridSize(int)));
    connect(myMaxRangeSpinBox, SIGNAL(valueChanged(int)), prefs, SLOT(setCleanMaxRange(int)));
    connect(prefs, &KxQUserPrefs::prefsChanged, this, &FWEMapScanCleanPrefsBox::handlePrefsChanged);
    handlePrefsChanged();
  }
  setEnabled(prefs != nullptr);
}

bool FWEMapScanCleanPrefsBox::isRestartRequired()
{
  FWEMapScannerUserPrefs* active = FWEMapScanner::getIt()->userPrefs();
  FWEMapScannerUserPrefs* working = scanPrefs();
  if (active == nullptr || working == nullptr)
    return false;
  return working->getCleanGridSize() != active->getCleanGridSize();
}

void FWEMapScanCleanPrefsBox::handlePrefsChanged()
{
  FWEMapScannerUserPrefs* prefs = scanPrefs();
  if (prefs == nullptr)
    return;
  myGridSizeSpinBox->setValue(prefs->getCleanGridSize());
  myMaxRangeSpinBox->setValue(prefs->getCleanMaxRange());
}
