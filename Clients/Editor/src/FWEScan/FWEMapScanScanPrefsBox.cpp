#include "FWEScan/FWEMapScanScanPrefsBox.h"

#include "FWECore/FWEMainWindowUserPrefs.h"
#include "FWECore/FWEMainWindowServices.h"
#include "FWEScan/FWEMapScannerUserPrefs.h"
#include "KxQCore/KxQEnv.h"
#include "KxQGui/KxQCheckBox.h"
#include "KxQGui/KxQComboBox.h"
#include "KxQGui/KxQDegreesSpinBox.h"
#include "KxQGui/KxQLabel.h"
#include "KxQGui/KxQSeparator.h"
#include "KxQGui/KxQSpinBox.h"
#include "base/KxUtil.h"

#include <QBoxLayout>
#include <QFrame>
#include <QGridLayout>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpacerItem>

#include <initializer_list>
#include <vector>

#include <climits>
#include <cmath>

namespace
{
bool isScanFeatureOn(const char *feature)
{
  FWEMainWindowServices *main = FWEMainWindowServices::existingIt();
  if (main == nullptr || !main->hasUserPrefs() || main->userPrefs() == nullptr)
    return false;
  return main->userPrefs()->isScanFeatureSupported(QString::fromLatin1(feature));
}

QGridLayout *scanPageSubGrid()
{
  QGridLayout *grid = new QGridLayout();
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(6);
  grid->setColumnStretch(2, 3);
  return grid;
}

KxQSpinBox *scanPageSpinBox(int minimum, int maximum, int step, const QString &suffix,
                            QWidget *parent, const char *name)
{
  KxQSpinBox *box = new KxQSpinBox(minimum, maximum, step, parent, name, false);
  box->setSuffix(suffix);
  box->setWrapping(false);
  return box;
}

KxQDegreesSpinBox *scanPageDegrees(double maximum, const QString &suffix, QWidget *parent)
{
  KxQDegreesSpinBox *box = new KxQDegreesSpinBox(parent, nullptr, 1);
  box->setWrapping(false);
  box->setRange(0, maximum);
  box->setSingleStep(0.1);
  box->setSuffix(suffix);
  return box;
}

bool scanPageDiffers(double a, double b)
{
  return std::fabs(a - b) > KxUtil::epsilon();
}
} // namespace

FWEMapScanScanPrefsBox::FWEMapScanScanPrefsBox(FWEMapScannerUserPrefs *prefs, QWidget *parent,
                                               const char *name)
    : FWEMapScanPrefsBox(prefs, parent, name), myMatchLasersCheckBox(nullptr),
      myUseGuidanceLinesCheckBox(nullptr), myGuidanceGroup(nullptr),
      myMergeGuidanceCheckBox(nullptr), myGuidanceMaxDistLabel(nullptr),
      myGuidanceMaxDistSpinBox(nullptr), myAlignGuidanceCheckBox(nullptr),
      myAlignIncrementLabel(nullptr), myAlignIncrementSpinBox(nullptr),
      myUseReflectorPostsCheckBox(nullptr), myReflectorGroup(nullptr),
      myReflectorLoopCheckBox(nullptr)
{
  prefs = prefsOrWorkingCopy(prefs);
  QBoxLayout *pageLayout = static_cast<QBoxLayout *>(layout());
  pageLayout->setContentsMargins(15, 15, 15, 15);
  pageLayout->setSpacing(20);

  QScrollArea *scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidgetResizable(true);
  QFrame *frame = new QFrame();
  frame->setFrameShape(QFrame::NoFrame);
  myContent = frame;
  QGridLayout *grid = new QGridLayout(frame);
  grid->setContentsMargins(10, 10, 10, 10);
  grid->setSpacing(6);
  grid->setColumnStretch(3, 3);
  grid->setColumnMinimumWidth(0, 35);
  int row = 0;
  auto spacerRow = [grid, &row]()
  { grid->addItem(new QSpacerItem(6, 6, QSizePolicy::Minimum, QSizePolicy::Minimum), row++, 0); };

  // Error model.
  QGridLayout *errors = scanPageSubGrid();
  KxQLabel *maxRangeLabel = new KxQLabel(tr("Maximum Range:"), frame);
  myMaxRangeSpinBox = scanPageSpinBox(0, INT_MAX, 4000, tr(" mm"), frame, "maxRangeSB");
  KxQLabel *rangeErrorLabel = new KxQLabel(tr("Linear Error:"), frame);
  myRangeErrorSpinBox = scanPageSpinBox(0, INT_MAX, 5, tr(" mm / meter"), frame, "rangeErrorSB");
  KxQLabel *shiftErrorLabel = new KxQLabel(tr("Lateral Error:"), frame);
  myShiftErrorSpinBox = scanPageSpinBox(0, INT_MAX, 5, tr(" mm / meter"), frame, "shiftErrorSB");
  errors->addWidget(maxRangeLabel, 0, 0);
  errors->addWidget(myMaxRangeSpinBox, 0, 1);
  errors->addWidget(rangeErrorLabel, 1, 0);
  errors->addWidget(myRangeErrorSpinBox, 1, 1);
  errors->addWidget(shiftErrorLabel, 2, 0);
  errors->addWidget(myShiftErrorSpinBox, 2, 1);
  grid->addLayout(errors, row++, 0, 1, 4);
  spacerRow();
  myMaxRangeSpinBox->setToolTip(tr("The maximum range (in mm) used for the laser data."));
  myRangeErrorSpinBox->setToolTip(tr("The forward/reverse error, expressed as the average "
                                     "variation (in mm) per meter of travel."));
  myShiftErrorSpinBox->setToolTip(
      tr("The left/right error, expressed as the average variation (in mm) per meter of travel."));

  // Loop closing.
  myUseLoopCheckBox = new KxQCheckBox(tr("Use Loop Closing"), frame);
  grid->addWidget(myUseLoopCheckBox, row++, 0, 1, 4);
  myMinLoopLabel = new KxQLabel(tr("Minimum Loop Probability:"), frame);
  myMinLoopSpinBox = scanPageSpinBox(0, 100, 5, tr(" %"), frame, "minLoopSB");
  myMinLoopSpinBox->setToolTip(
      tr("The probability to use when determining whether to close a loop."));
  grid->addWidget(myMinLoopLabel, row, 1);
  grid->addWidget(myMinLoopSpinBox, row++, 2);
  spacerRow();

  // Gyro model.
  myUseGyroModelCheckBox = new KxQCheckBox(tr("Use Gyro Error Model"), frame);
  myUseGyroModelCheckBox->setToolTip(
      tr("Uncheck if the gyro is not working well. \nThe angle/drift error will be used instead."));
  grid->addWidget(myUseGyroModelCheckBox, row++, 0, 1, 4);
  QGridLayout *gyro = scanPageSubGrid();
  myGyroErrorLabel = new KxQLabel(tr("Gyro Error:"), frame);
  myGyroErrorSpinBox = scanPageDegrees(360, tr(" deg / second"), frame);
  myGyroErrorSpinBox->setToolTip(tr("The number of degrees per second of gyro error."));
  myAngleErrorLabel = new KxQLabel(tr("Angle Error:"), frame);
  myAngleErrorSpinBox = scanPageDegrees(360, tr(" deg / rotation"), frame);
  myAngleErrorSpinBox->setToolTip(tr("The average number of degrees in error per revolution."));
  myDriftErrorLabel = new KxQLabel(tr("Drift Error:"), frame);
  myDriftErrorSpinBox = scanPageDegrees(1000, tr(" deg / meter"), frame);
  myDriftErrorSpinBox->setToolTip(
      tr("The average number of degrees in error drifting per meter of travel."));
  gyro->addWidget(myGyroErrorLabel, 0, 0);
  gyro->addWidget(myGyroErrorSpinBox, 0, 1);
  gyro->addWidget(myAngleErrorLabel, 1, 0);
  gyro->addWidget(myAngleErrorSpinBox, 1, 1);
  gyro->addWidget(myDriftErrorLabel, 2, 0);
  gyro->addWidget(myDriftErrorSpinBox, 2, 1);
  grid->addLayout(gyro, row++, 1, 1, 3);
  spacerRow();

  if (isScanFeatureOn("MultipleLasers"))
  {
    myMatchLasersCheckBox = new KxQCheckBox(tr("Match Lasers On Same Height"), frame);
    myMatchLasersCheckBox->setToolTip(
        tr("When checked, the data from two lasers at the same height is matched. Otherwise, the "
           "data is treated independently."));
    grid->addWidget(myMatchLasersCheckBox, row++, 0, 1, 4);
    spacerRow();
  }

  if (isScanFeatureOn("GuidanceLines"))
  {
    myUseGuidanceLinesCheckBox = new KxQCheckBox(tr("Use Guidance Lines"), frame);
    myUseGuidanceLinesCheckBox->setToolTip(
        tr("Whether to use guidance line information when processing the scan."));
    grid->addWidget(myUseGuidanceLinesCheckBox, row++, 0, 1, 4);
    myGuidanceGroup = new QWidget(frame);
    QGridLayout *g = scanPageSubGrid();
    myGuidanceGroup->setLayout(g);
    myMergeGuidanceCheckBox = new KxQCheckBox(tr("Merge Guidance Lines"), myGuidanceGroup);
    myMergeGuidanceCheckBox->setToolTip(
        tr("Whether to merge multiple guidance lines into a single one."));
    myGuidanceMaxDistLabel = new KxQLabel(tr("Maximum Merge Distance:"), myGuidanceGroup);
    myGuidanceMaxDistSpinBox =
        scanPageSpinBox(0, INT_MAX, 100, tr(" mm"), myGuidanceGroup, "guidanceMaxDistSB");
    myGuidanceMaxDistSpinBox->setToolTip(
        tr("The distance (in mm) between guidance lines that can be merged, \ni.e. likely a "
           "single line."));
    myAlignGuidanceCheckBox =
        new KxQCheckBox(tr("Use Guidance Lines for Alignment"), myGuidanceGroup);
    myAlignGuidanceCheckBox->setToolTip(
        tr("Whether the guidance lines should be used to snap the map into alignment."));
    myAlignIncrementLabel = new KxQLabel(tr("Alignment Increment:"), myGuidanceGroup);
    myAlignIncrementSpinBox =
        scanPageSpinBox(0, INT_MAX, 5, tr(" deg"), myGuidanceGroup, "alignIncrementSB");
    myAlignIncrementSpinBox->setToolTip(
        tr("The increment (in degrees) to be used for snapping. \nUsually 90 degrees for normal "
           "rectangular spaces."));
    g->addWidget(myMergeGuidanceCheckBox, 0, 0, 1, 3);
    g->addWidget(myGuidanceMaxDistLabel, 1, 0);
    g->addWidget(myGuidanceMaxDistSpinBox, 1, 1);
    g->addWidget(myAlignGuidanceCheckBox, 2, 0, 1, 3);
    g->addWidget(myAlignIncrementLabel, 3, 0);
    g->addWidget(myAlignIncrementSpinBox, 3, 1);
    grid->addWidget(myGuidanceGroup, row++, 1, 1, 3);
    spacerRow();
  }

  if (isScanFeatureOn("Reflectors"))
  {
    myUseReflectorPostsCheckBox = new KxQCheckBox(tr("Use Reflector Posts"), frame);
    myUseReflectorPostsCheckBox->setToolTip(
        tr("Whether to use reflector post information when processing the scan."));
    grid->addWidget(myUseReflectorPostsCheckBox, row++, 0, 1, 4);
    myReflectorGroup = new QWidget(frame);
    QGridLayout *r = scanPageSubGrid();
    myReflectorGroup->setLayout(r);
    myReflectorLoopCheckBox =
        new KxQCheckBox(tr("Use Reflector Post Loop Closing"), myReflectorGroup);
    myReflectorLoopCheckBox->setToolTip(
        tr("Whether to do a special loop closing based on the reflector post information."));
    r->addWidget(myReflectorLoopCheckBox, 0, 0, 1, 3);
    grid->addWidget(myReflectorGroup, row++, 1, 1, 3);
    spacerRow();
  }

  // Modes.
  QGridLayout *modes = scanPageSubGrid();
  KxQLabel *matchLabel = new KxQLabel(tr("Scan Matching Mode:"), frame);
  myScanMatchingModeComboBox = new KxQComboBox(frame, "scanMatchingModeCB");
  myScanMatchingModeComboBox->addItems(
      {tr("Normal"), tr("Fast (Only Match When Registering)"), tr("Never")});
  myScanMatchingModeComboBox->setToolTip(
      tr("In normal mode, scans are matched as they are added.\nThe Fast or Never mode can be used "
         "if false matches are causing problems."));
  const QString language = KxQEnv::getIt()->language();
  if (language == QLatin1String("ja") || language == QLatin1String("zh_CN") ||
      language == QLatin1String("zh_TW"))
  {
    QFont font = myScanMatchingModeComboBox->font();
    font.setPointSize(font.pointSize() + 1);
    myScanMatchingModeComboBox->setFont(font);
  }
  KxQLabel *modeLabel = new KxQLabel(tr("Processing Mode:"), frame);
  myScanModeComboBox = new KxQComboBox(frame, "scanModeCB");
  myScanModeComboBox->addItems({tr("Normal"), tr("Raw (Uncorrected)")});
  myScanModeComboBox->setToolTip(
      tr("In normal mode, scans are processed to make a map.\nIn raw mode, scans are loaded \"as "
         "is\"."));
  modes->addWidget(matchLabel, 0, 0);
  modes->addWidget(myScanMatchingModeComboBox, 0, 1);
  modes->addWidget(modeLabel, 1, 0);
  modes->addWidget(myScanModeComboBox, 1, 1);
  grid->addLayout(modes, row++, 0, 1, 4);
  spacerRow();

  // Start tool.
  grid->addWidget(new KxQSeparator(frame, nullptr, Qt::WindowFlags(), 3), row++, 0, 1, 4);
  myAddScanModeCheckBox = new KxQCheckBox(tr("Add Processing Mode menu to Start Scan tool"), frame);
  grid->addWidget(myAddScanModeCheckBox, row++, 0, 1, 4);
  grid->setRowStretch(row, 3);

  scroll->setWidget(frame);
  frame->adjustSize();
  scroll->setMinimumWidth(frame->sizeHint().width() + 40);
  // The area starts at the content's height, so the dialog opens with
  // every row in view.
  scroll->setMinimumHeight(frame->sizeHint().height());
  scroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  pageLayout->addWidget(scroll);

  connect(myUseLoopCheckBox, &QAbstractButton::toggled, this,
          &FWEMapScanScanPrefsBox::handleUseLoopCheckBoxToggled);
  connect(myUseGyroModelCheckBox, &QAbstractButton::toggled, this,
          &FWEMapScanScanPrefsBox::handleUseGyroModelCheckBoxToggled);
  if (myUseGuidanceLinesCheckBox != nullptr)
  {
    connect(myUseGuidanceLinesCheckBox, &QAbstractButton::toggled, this,
            &FWEMapScanScanPrefsBox::handleUseGuidanceLinesCheckBoxToggled);
    connect(myMergeGuidanceCheckBox, &QAbstractButton::toggled, this,
            &FWEMapScanScanPrefsBox::handleMergeGuidanceCheckBoxToggled);
    connect(myAlignGuidanceCheckBox, &QAbstractButton::toggled, this,
            &FWEMapScanScanPrefsBox::handleAlignMapToGuidanceCheckBoxToggled);
    connect(myGuidanceMaxDistSpinBox, SIGNAL(valueChanged(int)), this,
            SLOT(handleGuidanceLineMaxDistValueChanged(int)));
    connect(myAlignIncrementSpinBox, SIGNAL(valueChanged(int)), this,
            SLOT(handleGuidanceLineAlignDirIncrementValueChanged(int)));
  }
  if (myUseReflectorPostsCheckBox != nullptr)
  {
    connect(myUseReflectorPostsCheckBox, &QAbstractButton::toggled, this,
            &FWEMapScanScanPrefsBox::handleUseReflectorPostsCheckBoxToggled);
    connect(myReflectorLoopCheckBox, &QAbstractButton::toggled, this,
            &FWEMapScanScanPrefsBox::handleUseReflectorPostLoopClosingCheckBoxToggled);
  }
  if (myMatchLasersCheckBox != nullptr)
    connect(myMatchLasersCheckBox, &QAbstractButton::toggled, this,
            &FWEMapScanScanPrefsBox::handleMatchLasersCheckBoxToggled);
  connect(myMinLoopSpinBox, SIGNAL(valueChanged(int)), this, SLOT(handleMinLoopValueChanged(int)));
  connect(myMaxRangeSpinBox, SIGNAL(valueChanged(int)), this,
          SLOT(handleMaxRangeValueChanged(int)));
  connect(myRangeErrorSpinBox, SIGNAL(valueChanged(int)), this,
          SLOT(handleRangeErrorValueChanged(int)));
  connect(myShiftErrorSpinBox, SIGNAL(valueChanged(int)), this,
          SLOT(handleShiftErrorValueChanged(int)));
  connect(myGyroErrorSpinBox, &KxQDegreesSpinBox::degreesChanged, this,
          &FWEMapScanScanPrefsBox::handleGyroErrorDegreesChanged);
  connect(myAngleErrorSpinBox, &KxQDegreesSpinBox::degreesChanged, this,
          &FWEMapScanScanPrefsBox::handleAngleErrorDegreesChanged);
  connect(myDriftErrorSpinBox, &KxQDegreesSpinBox::degreesChanged, this,
          &FWEMapScanScanPrefsBox::handleDriftErrorDegreesChanged);
  connect(myScanMatchingModeComboBox, SIGNAL(activated(int)), this,
          SLOT(handleScanMatchingModeChanged(int)));
  connect(myScanModeComboBox, SIGNAL(activated(int)), this, SLOT(handleScanModeChanged(int)));
  connect(myAddScanModeCheckBox, &QAbstractButton::toggled, this,
          &FWEMapScanScanPrefsBox::handleAddScanModeChanged);

  setScanPrefs(prefs);
  // The base's fixed minimum would let the tab cut the scroll area short.
  setMinimumSize(minimumSizeHint());
}

FWEMapScanScanPrefsBox::~FWEMapScanScanPrefsBox() = default;

QString FWEMapScanScanPrefsBox::title()
{
  return tr("&Scan");
}

bool FWEMapScanScanPrefsBox::restartValuesDiffer(FWEMapScannerUserPrefs *w,
                                                 FWEMapScannerUserPrefs *t)
{
  return w->isUseLoopClosing() != t->isUseLoopClosing() ||
         scanPageDiffers(w->getMinLoopProbability(), t->getMinLoopProbability()) ||
         scanPageDiffers(w->getMaxRange(), t->getMaxRange()) ||
         scanPageDiffers(w->getRangeError(), t->getRangeError()) ||
         scanPageDiffers(w->getShiftError(), t->getShiftError()) ||
         scanPageDiffers(w->getAngleError(), t->getAngleError()) ||
         scanPageDiffers(w->getDriftError(), t->getDriftError()) ||
         w->isUseGyroErrorModel() != t->isUseGyroErrorModel() ||
         scanPageDiffers(w->getGyroError(), t->getGyroError()) ||
         w->isMatchLasersOnSameHeight() != t->isMatchLasersOnSameHeight() ||
         w->isUseGuidanceLines() != t->isUseGuidanceLines() ||
         w->isMergeGuidanceLines() != t->isMergeGuidanceLines() ||
         scanPageDiffers(w->getGuidanceLineMaxDist(), t->getGuidanceLineMaxDist()) ||
         w->isAlignGuidanceToMainDir() != t->isAlignGuidanceToMainDir() ||
         scanPageDiffers(w->getGuidanceLineAlignDirIncrement(),
                         t->getGuidanceLineAlignDirIncrement()) ||
         w->isUseReflectorPosts() != t->isUseReflectorPosts() ||
         w->isUseReflectorPostLoopClosing() != t->isUseReflectorPostLoopClosing() ||
         w->getScanMatchingMode() != t->getScanMatchingMode() ||
         w->getScanMode() != t->getScanMode() ||
         w->isAddScanModeToStartButton() != t->isAddScanModeToStartButton();
}

void FWEMapScanScanPrefsBox::handlePrefsChanged()
{
  FWEMapScannerUserPrefs *p = scanPrefs();
  if (p == nullptr)
  {
    qDebug("FWEMapScanScanPrefsBox::handlePrefsChanged() null prefs");
    return;
  }
  // Loading shown values never writes back: a spin box shows whole numbers
  // and would otherwise round the stored value.
  std::vector<QSignalBlocker> blockers;
  blockers.reserve(9);
  for (QWidget *w : std::initializer_list<QWidget *>{
           myMaxRangeSpinBox, myRangeErrorSpinBox, myShiftErrorSpinBox, myMinLoopSpinBox,
           myGyroErrorSpinBox, myAngleErrorSpinBox, myDriftErrorSpinBox, myGuidanceMaxDistSpinBox,
           myAlignIncrementSpinBox})
    if (w != nullptr)
      blockers.emplace_back(w);
  myMaxRangeSpinBox->setValue(int(p->getMaxRange()));
  myRangeErrorSpinBox->setValue(int(p->getRangeError()));
  myShiftErrorSpinBox->setValue(int(p->getShiftError()));
  myUseLoopCheckBox->setChecked(p->isUseLoopClosing());
  handleUseLoopCheckBoxToggled(p->isUseLoopClosing());
  const int percent = int(p->getMinLoopProbability() * 100 + 0.49);
  if (percent != myMinLoopSpinBox->value())
    myMinLoopSpinBox->setValue(percent);
  myUseGyroModelCheckBox->setChecked(p->isUseGyroErrorModel());
  handleUseGyroModelCheckBoxToggled(p->isUseGyroErrorModel());
  myGyroErrorSpinBox->setDegrees(p->getGyroError());
  qDebug("FWEMapScanScanPrefsBox::handlePrefsChanged() setting angle error = %f",
         p->getAngleError());
  myAngleErrorSpinBox->setDegrees(p->getAngleError());
  qDebug("FWEMapScanScanPrefsBox::handlePrefsChanged() setting drift error = %f",
         p->getDriftError());
  myDriftErrorSpinBox->setDegrees(p->getDriftError());
  if (myMatchLasersCheckBox != nullptr)
    myMatchLasersCheckBox->setChecked(p->isMatchLasersOnSameHeight());
  if (myUseGuidanceLinesCheckBox != nullptr)
  {
    myUseGuidanceLinesCheckBox->setChecked(p->isUseGuidanceLines());
    handleUseGuidanceLinesCheckBoxToggled(p->isUseGuidanceLines());
    myMergeGuidanceCheckBox->setChecked(p->isMergeGuidanceLines());
    handleMergeGuidanceCheckBoxToggled(p->isMergeGuidanceLines());
    myGuidanceMaxDistSpinBox->setValue(int(p->getGuidanceLineMaxDist()));
    myAlignGuidanceCheckBox->setChecked(p->isAlignGuidanceToMainDir());
    handleAlignMapToGuidanceCheckBoxToggled(p->isAlignGuidanceToMainDir());
    myAlignIncrementSpinBox->setValue(int(p->getGuidanceLineAlignDirIncrement()));
  }
  if (myUseReflectorPostsCheckBox != nullptr)
  {
    myUseReflectorPostsCheckBox->setChecked(p->isUseReflectorPosts());
    handleUseReflectorPostsCheckBoxToggled(p->isUseReflectorPosts());
    myReflectorLoopCheckBox->setChecked(p->isUseReflectorPostLoopClosing());
  }
  myScanMatchingModeComboBox->setCurrentIndex(p->getScanMatchingMode());
  myScanModeComboBox->setCurrentIndex(p->getScanMode());
  myAddScanModeCheckBox->setChecked(p->isAddScanModeToStartButton());
}

void FWEMapScanScanPrefsBox::handleUseLoopCheckBoxToggled(bool isOn)
{
  myMinLoopLabel->setEnabled(isOn);
  myMinLoopSpinBox->setEnabled(isOn);
  if (FWEMapScannerUserPrefs *p = scanPrefs())
    p->setUseLoopClosing(isOn);
}

void FWEMapScanScanPrefsBox::handleUseGyroModelCheckBoxToggled(bool isOn)
{
  myGyroErrorLabel->setEnabled(isOn);
  myGyroErrorSpinBox->setEnabled(isOn);
  myAngleErrorLabel->setEnabled(!isOn);
  myAngleErrorSpinBox->setEnabled(!isOn);
  myDriftErrorLabel->setEnabled(!isOn);
  myDriftErrorSpinBox->setEnabled(!isOn);
  if (FWEMapScannerUserPrefs *p = scanPrefs())
    p->setUseGyroErrorModel(isOn);
}

void FWEMapScanScanPrefsBox::handleUseGuidanceLinesCheckBoxToggled(bool isOn)
{
  if (myGuidanceGroup != nullptr)
    myGuidanceGroup->setEnabled(isOn);
  if (FWEMapScannerUserPrefs *p = scanPrefs())
    p->setUseGuidanceLines(isOn);
}

void FWEMapScanScanPrefsBox::handleUseReflectorPostsCheckBoxToggled(bool isOn)
{
  if (myReflectorGroup != nullptr)
    myReflectorGroup->setEnabled(isOn);
  if (FWEMapScannerUserPrefs *p = scanPrefs())
    p->setUseReflectorPosts(isOn);
}

void FWEMapScanScanPrefsBox::handleMatchLasersCheckBoxToggled(bool isOn)
{
  if (FWEMapScannerUserPrefs *p = scanPrefs())
    p->setMatchLasersOnSameHeight(isOn);
}

void FWEMapScanScanPrefsBox::handleMergeGuidanceCheckBoxToggled(bool isOn)
{
  if (myGuidanceMaxDistLabel != nullptr)
  {
    myGuidanceMaxDistLabel->setEnabled(isOn);
    myGuidanceMaxDistSpinBox->setEnabled(isOn);
  }
  if (FWEMapScannerUserPrefs *p = scanPrefs())
    p->setMergeGuidanceLines(isOn);
}

void FWEMapScanScanPrefsBox::handleAlignMapToGuidanceCheckBoxToggled(bool isOn)
{
  if (myAlignIncrementLabel != nullptr)
  {
    myAlignIncrementLabel->setEnabled(isOn);
    myAlignIncrementSpinBox->setEnabled(isOn);
  }
  if (FWEMapScannerUserPrefs *p = scanPrefs())
    p->setAlignGuidanceToMainDir(isOn);
}

void FWEMapScanScanPrefsBox::handleMinLoopValueChanged(int value)
{
  if (FWEMapScannerUserPrefs *p = scanPrefs())
    p->setMinLoopProbability(value / 100.0);
}

void FWEMapScanScanPrefsBox::handleMaxRangeValueChanged(int value)
{
  if (FWEMapScannerUserPrefs *p = scanPrefs())
    p->setMaxRange(value);
}

void FWEMapScanScanPrefsBox::handleRangeErrorValueChanged(int value)
{
  if (FWEMapScannerUserPrefs *p = scanPrefs())
    p->setRangeError(value);
}

void FWEMapScanScanPrefsBox::handleShiftErrorValueChanged(int value)
{
  if (FWEMapScannerUserPrefs *p = scanPrefs())
    p->setShiftError(value);
}

void FWEMapScanScanPrefsBox::handleGyroErrorDegreesChanged(double value, bool)
{
  FWEMapScannerUserPrefs *p = scanPrefs();
  if (p == nullptr)
    return;
  qDebug("FWEMapScanScanPrefsBox::handleGyroErrorDegreesChanged() setting gyro error = %f", value);
  p->setGyroError(value);
}

void FWEMapScanScanPrefsBox::handleAngleErrorDegreesChanged(double value, bool)
{
  FWEMapScannerUserPrefs *p = scanPrefs();
  if (p == nullptr)
    return;
  qDebug("FWEMapScanScanPrefsBox::handleAngleErrorDegreesChanged() setting angle error = %f",
         value);
  p->setAngleError(value);
}

void FWEMapScanScanPrefsBox::handleDriftErrorDegreesChanged(double value, bool)
{
  FWEMapScannerUserPrefs *p = scanPrefs();
  if (p == nullptr)
    return;
  qDebug("FWEMapScanScanPrefsBox::handleDriftErrorDegreesChanged() setting drift error = %f",
         value);
  p->setDriftError(value);
}

void FWEMapScanScanPrefsBox::handleGuidanceLineMaxDistValueChanged(int value)
{
  if (FWEMapScannerUserPrefs *p = scanPrefs())
    p->setGuidanceLineMaxDist(value);
}

void FWEMapScanScanPrefsBox::handleGuidanceLineAlignDirIncrementValueChanged(int value)
{
  if (FWEMapScannerUserPrefs *p = scanPrefs())
    p->setGuidanceLineAlignDirIncrement(value);
}

void FWEMapScanScanPrefsBox::handleUseReflectorPostLoopClosingCheckBoxToggled(bool isOn)
{
  if (FWEMapScannerUserPrefs *p = scanPrefs())
    p->setUseReflectorPostLoopClosing(isOn);
}

void FWEMapScanScanPrefsBox::handleScanMatchingModeChanged(int index)
{
  if (FWEMapScannerUserPrefs *p = scanPrefs())
    p->setScanMatchingMode(index);
}

void FWEMapScanScanPrefsBox::handleScanModeChanged(int index)
{
  FWEMapScannerUserPrefs *p = scanPrefs();
  if (p == nullptr)
    return;
  if (index != 0 && index != 1)
  {
    qDebug("FWEMapScanScanPrefsBox::handleScanModeChanged() invalid mode %i", index);
    return;
  }
  p->setScanMode(index);
}

void FWEMapScanScanPrefsBox::handleAddScanModeChanged(bool isOn)
{
  if (FWEMapScannerUserPrefs *p = scanPrefs())
    p->setAddScanModeToStartButton(isOn);
}
