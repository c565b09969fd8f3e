#include "FWEScan/FWEMapScanMapPrefsBox.h"

#include "FWEScan/FWEMapScannerUserPrefs.h"
#include "KxQGui/KxQLabel.h"
#include "KxQGui/KxQSpinBox.h"

#include <QFrame>
#include <QGridLayout>

FWEMapScanMapPrefsBox::FWEMapScanMapPrefsBox(FWEMapScannerUserPrefs *prefs, QWidget *parent,
                                             const char *name)
    : FWEMapScanPrefsBox(prefs, parent, name), myResolutionSpinBox(nullptr)
{
  prefs = prefsOrWorkingCopy(prefs);
  setMinimumSize(10, 10);

  QFrame *frame = nullptr;
  QGridLayout *grid = addFieldGrid(&frame);
  grid->addWidget(new KxQLabel(tr("Resolution:"), frame), 0, 0);
  myResolutionSpinBox = new KxQSpinBox(0, 100, 10, frame, "mapResolutionSB", false);
  myResolutionSpinBox->setSuffix(tr(" mm"));
  myResolutionSpinBox->setWrapping(false);
  grid->addWidget(myResolutionSpinBox, 0, 1);
  endFieldGrid(grid, 1);

  setScanPrefs(prefs);
  adjustSize();
  setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
}

FWEMapScanMapPrefsBox::~FWEMapScanMapPrefsBox() = default;

QString FWEMapScanMapPrefsBox::title()
{
  return tr("&Map");
}

void FWEMapScanMapPrefsBox::connectPrefs(FWEMapScannerUserPrefs *)
{
  connect(myResolutionSpinBox, SIGNAL(valueChanged(int)), this,
          SLOT(handleResolutionValueChanged(int)), Qt::UniqueConnection);
}

bool FWEMapScanMapPrefsBox::restartValuesDiffer(FWEMapScannerUserPrefs *working,
                                                FWEMapScannerUserPrefs *active)
{
  return working->getMapResolution() != active->getMapResolution();
}

void FWEMapScanMapPrefsBox::handlePrefsChanged()
{
  FWEMapScannerUserPrefs *prefs = scanPrefs();
  if (prefs == nullptr)
    return;
  myResolutionSpinBox->setValue(prefs->getMapResolution());
}

void FWEMapScanMapPrefsBox::handleResolutionValueChanged(int value)
{
  FWEMapScannerUserPrefs *prefs = scanPrefs();
  if (prefs == nullptr)
    return;
  qDebug("FWEMapScanMapPrefsBox::handleResolutionValueChanged(%i)", value);
  prefs->setMapResolution(value);
}
