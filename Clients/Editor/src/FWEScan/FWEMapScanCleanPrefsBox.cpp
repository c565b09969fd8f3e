#include "FWEScan/FWEMapScanCleanPrefsBox.h"

#include "FWEScan/FWEMapScannerUserPrefs.h"
#include "KxQGui/KxQLabel.h"
#include "KxQGui/KxQSpinBox.h"

#include <QFrame>
#include <QGridLayout>

FWEMapScanCleanPrefsBox::FWEMapScanCleanPrefsBox(FWEMapScannerUserPrefs *prefs, QWidget *parent,
                                                 const char *name)
    : FWEMapScanPrefsBox(prefs, parent, name), myGridSizeSpinBox(nullptr),
      myMaxRangeSpinBox(nullptr)
{
  prefs = prefsOrWorkingCopy(prefs);
  setPageMargins();

  QFrame *frame = nullptr;
  QGridLayout *grid = addFieldGrid(&frame);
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
  endFieldGrid(grid, 2);
  addPrefsSender(myGridSizeSpinBox);
  addPrefsSender(myMaxRangeSpinBox);

  setScanPrefs(prefs);
  adjustSize();
  setMinimumHeight(height());
}

FWEMapScanCleanPrefsBox::~FWEMapScanCleanPrefsBox() = default;

QString FWEMapScanCleanPrefsBox::title()
{
  return tr("&Clean");
}

void FWEMapScanCleanPrefsBox::connectPrefs(FWEMapScannerUserPrefs *prefs)
{
  connect(myGridSizeSpinBox, SIGNAL(valueChanged(int)), prefs, SLOT(setCleanGridSize(int)));
  connect(myMaxRangeSpinBox, SIGNAL(valueChanged(int)), prefs, SLOT(setCleanMaxRange(int)));
}

bool FWEMapScanCleanPrefsBox::restartValuesDiffer(FWEMapScannerUserPrefs *working,
                                                  FWEMapScannerUserPrefs *active)
{
  return working->getCleanGridSize() != active->getCleanGridSize();
}

void FWEMapScanCleanPrefsBox::handlePrefsChanged()
{
  FWEMapScannerUserPrefs *prefs = scanPrefs();
  if (prefs == nullptr)
    return;
  myGridSizeSpinBox->setValue(prefs->getCleanGridSize());
  myMaxRangeSpinBox->setValue(prefs->getCleanMaxRange());
}
