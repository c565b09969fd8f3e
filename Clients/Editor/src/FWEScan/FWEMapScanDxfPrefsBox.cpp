#include "FWEScan/FWEMapScanDxfPrefsBox.h"

#include "FWEScan/FWEMapScannerUserPrefs.h"
#include "KxQGui/KxQLabel.h"
#include "KxQGui/KxQDoubleSpinBox.h"

#include <QFrame>
#include <QGridLayout>

FWEMapScanDxfPrefsBox::FWEMapScanDxfPrefsBox(FWEMapScannerUserPrefs *prefs, QWidget *parent,
                                             const char *name)
    : FWEMapScanPrefsBox(prefs, parent, name), myDivisorSpinBox(nullptr), myIsOwnUpdate(false)
{
  prefs = prefsOrWorkingCopy(prefs);
  setPageMargins();

  QFrame *frame = nullptr;
  QGridLayout *grid = addFieldGrid(&frame);
  grid->addWidget(new KxQLabel(tr("Divisor:"), frame), 0, 0);
  myDivisorSpinBox = new KxQDoubleSpinBox(1, 0.1, 100, 1.0, frame);
  myDivisorSpinBox->setObjectName(QStringLiteral("dxfDivisorSB"));
  myDivisorSpinBox->setWrapping(false);
  grid->addWidget(myDivisorSpinBox, 0, 1);
  endFieldGrid(grid, 1);

  setScanPrefs(prefs);
  adjustSize();
  setMinimumHeight(height());
}

FWEMapScanDxfPrefsBox::~FWEMapScanDxfPrefsBox() = default;

QString FWEMapScanDxfPrefsBox::title()
{
  return tr("&DXF");
}

void FWEMapScanDxfPrefsBox::connectPrefs(FWEMapScannerUserPrefs *)
{
  connect(myDivisorSpinBox, &KxQDoubleSpinBox::doubleValueChanged, this,
          &FWEMapScanDxfPrefsBox::handleDivisorValueChanged, Qt::UniqueConnection);
}

bool FWEMapScanDxfPrefsBox::restartValuesDiffer(FWEMapScannerUserPrefs *working,
                                                FWEMapScannerUserPrefs *active)
{
  return working->getDxfDivisor() != active->getDxfDivisor();
}

void FWEMapScanDxfPrefsBox::handlePrefsChanged()
{
  FWEMapScannerUserPrefs *prefs = scanPrefs();
  if (prefs == nullptr || myIsOwnUpdate)
    return;
  myDivisorSpinBox->setDoubleValue(prefs->getDxfDivisor());
}

void FWEMapScanDxfPrefsBox::handleDivisorValueChanged(double value, bool)
{
  FWEMapScannerUserPrefs *prefs = scanPrefs();
  if (prefs == nullptr)
    return;
  // Keeps the spin box from being set again while the user types.
  myIsOwnUpdate = true;
  prefs->setDxfDivisor(value);
  myIsOwnUpdate = false;
}

void FWEMapScanDxfPrefsBox::savePrefs()
{
  if (FWEMapScannerUserPrefs *prefs = scanPrefs())
    prefs->setDxfDivisor(myDivisorSpinBox->doubleValue());
  KxQUserPrefsBox::savePrefs();
}
