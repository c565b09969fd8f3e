#include "FWEScan/FWEMapScanDxfPrefsBox.h"

#include "FWEScan/FWEMapScanner.h"
#include "FWEScan/FWEMapScannerUserPrefs.h"
#include "KxQGui/KxQLabel.h"
#include "KxQGui/KxQDoubleSpinBox.h"

#include <QBoxLayout>
#include <QFrame>
#include <QGridLayout>
#include <QSpacerItem>

FWEMapScanDxfPrefsBox::FWEMapScanDxfPrefsBox(FWEMapScannerUserPrefs* prefs, QWidget* parent,
                                                 const char* name)
  : KxQUserPrefsBox(prefs, parent, name), myDivisorSpinBox(nullptr), myIsOwnUpdate(false)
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

  grid->addWidget(new KxQLabel(tr("Divisor:"), frame), 0, 0);
  myDivisorSpinBox = new KxQDoubleSpinBox(1, 0.1, 100, 1.0, frame);
  myDivisorSpinBox->setObjectName(QStringLiteral("dxfDivisorSB"));
  myDivisorSpinBox->setWrapping(false);
  grid->addWidget(myDivisorSpinBox, 0, 1);
  grid->addItem(new QSpacerItem(6, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), 1, 0);
  grid->addItem(new QSpacerItem(6, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), 2, 0);
  grid->setRowStretch(2, 3);

  setScanPrefs(prefs);
  adjustSize();
  setMinimumHeight(height());
}

FWEMapScanDxfPrefsBox::~FWEMapScanDxfPrefsBox() = default;

QString FWEMapScanDxfPrefsBox::title()
{
  return tr("&DXF");
}

void FWEMapScanDxfPrefsBox::setUserPrefs(KxQUserPrefs* prefs)
{
  setScanPrefs(qobject_cast<FWEMapScannerUserPrefs*>(prefs));
}

KxQUserPrefs* FWEMapScanDxfPrefsBox::targetPrefs()
{
  return FWEMapScanner::getIt()->userPrefs();
}

FWEMapScannerUserPrefs* FWEMapScanDxfPrefsBox::scanPrefs()
{
  return qobject_cast<FWEMapScannerUserPrefs*>(userPrefs());
}

void FWEMapScanDxfPrefsBox::setScanPrefs(FWEMapScannerUserPrefs* prefs)
{
  if (FWEMapScannerUserPrefs* old = scanPrefs())
  {
    disconnect(old, nullptr, this, nullptr);
  }
  KxQUserPrefsBox::setUserPrefs(prefs);
  if (prefs != nullptr)
  {
    connect(myDivisorSpinBox, &KxQDoubleSpinBox::doubleValueChanged, this,
            &FWEMapScanDxfPrefsBox::handleDivisorValueChanged, Qt::UniqueConnection);
    connect(prefs, &KxQUserPrefs::prefsChanged, this, &FWEMapScanDxfPrefsBox::handlePrefsChanged);
    handlePrefsChanged();
  }
  setEnabled(prefs != nullptr);
}

bool FWEMapScanDxfPrefsBox::isRestartRequired()
{
  FWEMapScannerUserPrefs* active = FWEMapScanner::getIt()->userPrefs();
  FWEMapScannerUserPrefs* working = scanPrefs();
  if (active == nullptr || working == nullptr)
    return false;
  return working->getDxfDivisor() != active->getDxfDivisor();
}

void FWEMapScanDxfPrefsBox::handlePrefsChanged()
{
  FWEMapScannerUserPrefs* prefs = scanPrefs();
  if (prefs == nullptr || myIsOwnUpdate)
    return;
  myDivisorSpinBox->setDoubleValue(prefs->getDxfDivisor());
}

void FWEMapScanDxfPrefsBox::handleDivisorValueChanged(double value, bool)
{
  FWEMapScannerUserPrefs* prefs = scanPrefs();
  if (prefs == nullptr)
    return;
  // Keeps the spin box from being set again while the user types.
  myIsOwnUpdate = true;
  prefs->setDxfDivisor(value);
  myIsOwnUpdate = false;
}

void FWEMapScanDxfPrefsBox::savePrefs()
{
  if (FWEMapScannerUserPrefs* prefs = scanPrefs())
    prefs->setDxfDivisor(myDivisorSpinBox->doubleValue());
  KxQUserPrefsBox::savePrefs();
}
