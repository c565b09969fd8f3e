#include "FWEScan/FWEMapScanMapPrefsBox.h"

#include "FWEScan/FWEMapScanner.h"
#include "FWEScan/FWEMapScannerUserPrefs.h"
#include "KxQGui/KxQLabel.h"
#include "KxQGui/KxQSpinBox.h"

#include <QBoxLayout>
#include <QFrame>
#include <QGridLayout>
#include <QSpacerItem>

FWEMapScanMapPrefsBox::FWEMapScanMapPrefsBox(FWEMapScannerUserPrefs* prefs, QWidget* parent,
                                                 const char* name)
  : KxQUserPrefsBox(prefs, parent, name), myResolutionSpinBox(nullptr)
{
  if (prefs == nullptr)
    prefs = FWEMapScannerUserPrefs::workingCopy(FWEMapScanner::getIt()->userPrefs(), this);
  QBoxLayout* pageLayout = static_cast<QBoxLayout*>(layout());
  setMinimumSize(10, 10);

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

  grid->addWidget(new KxQLabel(tr("Resolution:"), frame), 0, 0);
  myResolutionSpinBox = new KxQSpinBox(0, 100, 10, frame, "mapResolutionSB", false);
  myResolutionSpinBox->setSuffix(tr(" mm"));
  myResolutionSpinBox->setWrapping(false);
  grid->addWidget(myResolutionSpinBox, 0, 1);
  grid->addItem(new QSpacerItem(6, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), 1, 0);
  grid->addItem(new QSpacerItem(6, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), 2, 0);
  grid->setRowStretch(2, 3);

  setScanPrefs(prefs);
  adjustSize();
  setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
}

FWEMapScanMapPrefsBox::~FWEMapScanMapPrefsBox() = default;

QString FWEMapScanMapPrefsBox::title()
{
  return tr("&Map");
}

void FWEMapScanMapPrefsBox::setUserPrefs(KxQUserPrefs* prefs)
{
  setScanPrefs(qobject_cast<FWEMapScannerUserPrefs*>(prefs));
}

KxQUserPrefs* FWEMapScanMapPrefsBox::targetPrefs()
{
  return FWEMapScanner::getIt()->userPrefs();
}

FWEMapScannerUserPrefs* FWEMapScanMapPrefsBox::scanPrefs()
{
  return qobject_cast<FWEMapScannerUserPrefs*>(userPrefs());
}

void FWEMapScanMapPrefsBox::setScanPrefs(FWEMapScannerUserPrefs* prefs)
{
  if (FWEMapScannerUserPrefs* old = scanPrefs())
  {
    disconnect(old, nullptr, this, nullptr);
  }
  KxQUserPrefsBox::setUserPrefs(prefs);
  if (prefs != nullptr)
  {
    connect(myResolutionSpinBox, SIGNAL(valueChanged(int)), this,
            SLOT(handleResolutionValueChanged(int)), Qt::UniqueConnection);
    connect(prefs, &KxQUserPrefs::prefsChanged, this, &FWEMapScanMapPrefsBox::handlePrefsChanged);
    handlePrefsChanged();
  }
  setEnabled(prefs != nullptr);
}

bool FWEMapScanMapPrefsBox::isRestartRequired()
{
  FWEMapScannerUserPrefs* active = FWEMapScanner::getIt()->userPrefs();
  FWEMapScannerUserPrefs* working = scanPrefs();
  if (active == nullptr || working == nullptr)
    return false;
  return working->getMapResolution() != active->getMapResolution();
}

void FWEMapScanMapPrefsBox::handlePrefsChanged()
{
  FWEMapScannerUserPrefs* prefs = scanPrefs();
  if (prefs == nullptr)
    return;
  myResolutionSpinBox->setValue(prefs->getMapResolution());
}

void FWEMapScanMapPrefsBox::handleResolutionValueChanged(int value)
{
  FWEMapScannerUserPrefs* prefs = scanPrefs();
  if (prefs == nullptr)
    return;
  qDebug("FWEMapScanMapPrefsBox::handleResolutionValueChanged(%i)", value);
  prefs->setMapResolution(value);
}
