#include "FWEMap/FWEImagePrefsBox.h"

#include "FWEMap/FWEImageUserPrefs.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQCheckBox.h"
#include "KxQGui/KxQComboBox.h"
#include "KxQGui/KxQDoubleSpinBox.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapData.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace
{
const char *const UNIT = "FWEMap/FWEImagePrefsBox";

/// Sets a widget's value without its signals reaching the box again.
class FWEImageGuard
{
public:
  explicit FWEImageGuard(bool &flag) : myFlag(flag), myOld(flag) { myFlag = true; }
  ~FWEImageGuard() { myFlag = myOld; }

private:
  bool &myFlag;
  bool myOld;
};
} // namespace

FWEImagePrefsBox::FWEImagePrefsBox(FWEImageUserPrefs *prefs, QObject *map, QWidget *parent,
                                   const char *name)
    : KxQUserPrefsBox(nullptr, parent, name), myMapPtr(qobject_cast<KxQMap *>(map))
{
  if (prefs == nullptr)
    return;
  buildControls();
  setImageUserPrefs(prefs);
}

FWEImagePrefsBox::~FWEImagePrefsBox()
{
  delete myCopy;
}

void FWEImagePrefsBox::buildControls()
{
  setMinimumSize(10, 10);
  // The preference box base made the box's layout already.
  auto *outer = qobject_cast<QBoxLayout *>(layout());
  if (outer == nullptr)
    outer = new QVBoxLayout(this);
  auto *frame = new QFrame(this);
  frame->setFrameShape(QFrame::NoFrame);
  outer->addWidget(frame);
  auto *column = new QVBoxLayout(frame);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto *grid = new QGridLayout;
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(10);
  grid->setColumnStretch(3, 3);
  column->addLayout(grid);

  grid->addWidget(new QLabel(tr("Width:"), frame), 0, 0);
  myWidthBox = new KxQDoubleSpinBox(1, 1.0, 999.0, 1.0, frame);
  // A size below the range shows the minimum, not the maximum.
  myWidthBox->setWrapping(false);
  myWidthBox->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  grid->addWidget(myWidthBox, 0, 1);
  myUnitsBox = new KxQComboBox(frame);
  myUnitsBox->addItem(tr("Inches"), 0);
  myUnitsBox->addItem(tr("Centimeters"), 1);
  myUnitsBox->setCurrentIndex(0);
  grid->addWidget(myUnitsBox, 0, 2, 2, 1);
  grid->addWidget(new QLabel(tr("Height:"), frame), 1, 0);
  myHeightBox = new KxQDoubleSpinBox(1, 1.0, 999.0, 1.0, frame);
  myHeightBox->setWrapping(false);
  myHeightBox->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  grid->addWidget(myHeightBox, 1, 1);
  grid->setRowMinimumHeight(2, 20);
  grid->addWidget(new QLabel(tr("Map Resolution:"), frame), 3, 0);
  myResolutionBox = new QSpinBox(frame);
  myResolutionBox->setRange(1, 9999);
  myResolutionBox->setSingleStep(10);
  myResolutionBox->setWrapping(false);
  myResolutionBox->setSuffix(tr(" mm/pixel"));
  myResolutionBox->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  grid->addWidget(myResolutionBox, 3, 1, 1, 2);
  grid->addWidget(new QLabel(tr("Image Quality:"), frame), 4, 0);
  myQualityBox = new QSpinBox(frame);
  myQualityBox->setRange(10, 100);
  myQualityBox->setSingleStep(10);
  myQualityBox->setWrapping(false);
  myQualityBox->setSuffix(tr(" %"));
  myQualityBox->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  grid->addWidget(myQualityBox, 4, 1);
  grid->addItem(new QSpacerItem(6, 0), 5, 0);
  myScaleInNameBox =
      new KxQCheckBox(tr("Automatically append scale information to file name"), frame);
  grid->addWidget(myScaleInNameBox, 6, 0, 1, 4);
  grid->setRowStretch(7, 3);
}

QString FWEImagePrefsBox::title()
{
  return tr("Image");
}

void FWEImagePrefsBox::setUserPrefs(KxQUserPrefs *prefs)
{
  setImageUserPrefs(qobject_cast<FWEImageUserPrefs *>(prefs));
}

KxQUserPrefs *FWEImagePrefsBox::targetPrefs()
{
  return myTargetPtr.data();
}

FWEImageUserPrefs *FWEImagePrefsBox::imageUserPrefs()
{
  return myCopy;
}

void FWEImagePrefsBox::setImageUserPrefs(FWEImageUserPrefs *prefs)
{
  if (prefs == nullptr)
  {
    bind(nullptr);
    return;
  }
  // The controls edit a copy; the live object changes on OK only.
  if (prefs != myCopy)
  {
    myTargetPtr = prefs;
    auto *copy = static_cast<FWEImageUserPrefs *>(prefs->clone());
    bind(copy);
  }
  else
    bind(myCopy);
}

void FWEImagePrefsBox::bind(FWEImageUserPrefs *copy)
{
  if (myWidthBox == nullptr)
  {
    if (copy != myCopy)
      delete copy;
    setEnabled(false);
    return;
  }
  disconnect(myUnitsBox, nullptr, this, nullptr);
  disconnect(myWidthBox, nullptr, this, nullptr);
  disconnect(myHeightBox, nullptr, this, nullptr);
  disconnect(myResolutionBox, nullptr, this, nullptr);
  if (myCopy != nullptr)
  {
    disconnect(myQualityBox, nullptr, myCopy, nullptr);
    disconnect(myScaleInNameBox, nullptr, myCopy, nullptr);
    disconnect(myCopy, nullptr, this, nullptr);
  }
  if (copy != myCopy)
  {
    delete myCopy;
    myCopy = copy;
  }
  if (myCopy == nullptr)
  {
    setEnabled(false);
    return;
  }
  myIsLandscape = myCopy->isLandscape();
  connect(myUnitsBox, SIGNAL(activated(int)), this, SLOT(handleUnitsActivated(int)));
  connect(myWidthBox, &KxQDoubleSpinBox::doubleValueChanged, this,
          [this](double d, bool) { handleWidthChanged(d); });
  connect(myHeightBox, &KxQDoubleSpinBox::doubleValueChanged, this,
          [this](double d, bool) { handleHeightChanged(d); });
  connect(myResolutionBox, SIGNAL(valueChanged(int)), this, SLOT(handleResolutionChanged(int)));
  connect(myQualityBox, SIGNAL(valueChanged(int)), myCopy, SLOT(setJpegQuality(int)));
  connect(myScaleInNameBox, SIGNAL(toggled(bool)), myCopy, SLOT(setIncludeScaleInName(bool)));
  connect(myCopy, &KxQUserPrefs::prefsChanged, this, &FWEImagePrefsBox::handlePrefsChanged);
  // Shown from the stored resolution even when the box already holds it.
  {
    FWEImageGuard guard(myIsGuarded);
    myResolutionBox->setValue(myCopy->jpegResolution());
  }
  handleResolutionChanged(myCopy->jpegResolution());
  handlePrefsChanged();
  setEnabled(true);
}

void FWEImagePrefsBox::savePrefs()
{
  if (myTargetPtr.isNull() || myCopy == nullptr)
    return;
  myTargetPtr->setPrefs(myCopy);
}

void FWEImagePrefsBox::resetPrefs()
{
  if (myTargetPtr.isNull() || myCopy == nullptr)
    return;
  myCopy->setPrefs(myTargetPtr);
}

void FWEImagePrefsBox::handlePrefsChanged()
{
  if (myCopy == nullptr)
    return;
  if (myCopy->jpegResolution() != myResolutionBox->value())
  {
    {
      FWEImageGuard guard(myIsGuarded);
      myResolutionBox->setValue(myCopy->jpegResolution());
    }
    handleResolutionChanged(myCopy->jpegResolution());
  }
  FWEImageGuard guard(myIsGuarded);
  myQualityBox->setValue(myCopy->jpegQuality());
  myScaleInNameBox->setChecked(myCopy->isIncludeScaleInName());
}

void FWEImagePrefsBox::handleResolutionChanged(int res)
{
  if (myIsGuarded)
    return;
  FWEImageGuard guard(myIsGuarded);
  const int w = calculateWidthFromResolution(res);
  myWidthBox->setDoubleValue(toUnits(w));
  myHeightBox->setDoubleValue(toUnits(calculateHeightFromWidth(w)));
  if (myCopy != nullptr)
    myCopy->setJpegResolution(res);
}

void FWEImagePrefsBox::handleWidthChanged(double d)
{
  if (myIsGuarded)
    return;
  FWEImageGuard guard(myIsGuarded);
  const int w = toMillimeters(d);
  myHeightBox->setDoubleValue(toUnits(calculateHeightFromWidth(w)));
  const int res = calculateResolutionFromWidth(w);
  myResolutionBox->setValue(res);
  if (myCopy != nullptr)
    myCopy->setJpegResolution(res);
}

void FWEImagePrefsBox::handleHeightChanged(double d)
{
  if (myIsGuarded)
    return;
  FWEImageGuard guard(myIsGuarded);
  const int h = toMillimeters(d);
  const int w = calculateWidthFromHeight(h);
  myWidthBox->setDoubleValue(toUnits(w));
  const int res = calculateResolutionFromWidth(w);
  myResolutionBox->setValue(res);
  if (myCopy != nullptr)
    myCopy->setJpegResolution(res);
}

void FWEImagePrefsBox::handleUnitsActivated(int units)
{
  const int widthMm = myWidthBox != nullptr ? toMillimeters(myWidthBox->value()) : 1;
  const int heightMm = myHeightBox != nullptr ? toMillimeters(myHeightBox->value()) : 1;
  if (units == 0 || units == 1)
    myUnits = units;
  FWEImageGuard guard(myIsGuarded);
  if (myWidthBox != nullptr)
    myWidthBox->setDoubleValue(toUnits(widthMm));
  if (myHeightBox != nullptr)
    myHeightBox->setDoubleValue(toUnits(heightMm));
}

int FWEImagePrefsBox::toMillimeters(double x)
{
  double mm = x;
  if (myUnits == 0)
    mm = x * 25.4;
  else if (myUnits == 1)
    mm = x * 10.0;
  const int result = int(mm);
  qDebug("FWEImagePrefsBox::toMillimeters(%f) = %i", x, result);
  return result;
}

double FWEImagePrefsBox::toUnits(int mm)
{
  double result = mm;
  if (myUnits == 0)
    result = mm / 25.4;
  else if (myUnits == 1)
    result = mm / 10.0;
  qDebug("FWEImagePrefsBox::toUnits(%i) = %f", mm, result);
  return result;
}

KxQDoubleRect FWEImagePrefsBox::orientedBounds()
{
  if (myMapPtr.isNull())
    return KxQDoubleRect();
  KxQDoubleRect r = myMapPtr->itemsBoundingRect(-100, nullptr);
  // The scan points are drawn by tiles, not items: their extent comes from
  // the map data, as it does for the export itself.
  if (KxQMapData *data = myMapPtr->mapData())
  {
    QStringList scanTypes = data->scanTypeList();
    if (!scanTypes.contains(QString()))
      scanTypes.prepend(QString());
    for (const QString &scanType : scanTypes)
    {
      const QByteArray type = scanType.toUtf8();
      if (data->numPoints(type.constData()) <= 0)
        continue;
      const KxQDoubleRect scan = data->boundingRect(type.constData());
      r = KxQ::isZeroBounds(r) ? scan : r.united(scan);
    }
  }
  if (!myIsLandscape)
    return r;
  return KxQDoubleRect(std::min(r.minY, r.maxY), std::min(r.minX, r.maxX), std::max(r.minY, r.maxY),
                       std::max(r.minX, r.maxX));
}

bool FWEImagePrefsBox::mapExtent(double *width, double *height)
{
  if (myMapPtr.isNull())
    return false;
  const KxQDoubleRect r = orientedBounds();
  *width = r.maxX - r.minX + 1;
  *height = r.maxY - r.minY + 1;
  return true;
}

int FWEImagePrefsBox::calculateHeightFromWidth(int w)
{
  double mapWidth = 0, mapHeight = 0;
  int h = 1;
  double ratio = 0;
  if (mapExtent(&mapWidth, &mapHeight) && mapWidth != 0)
  {
    ratio = mapHeight / mapWidth;
    h = int(w * ratio);
  }
  qDebug("FWEImagePrefsBox::calculateHeightFromWidth() w = %i h = %i ratio = %f", w, h, ratio);
  return h;
}

int FWEImagePrefsBox::calculateWidthFromHeight(int h)
{
  double mapWidth = 0, mapHeight = 0;
  int w = 1;
  double ratio = 0;
  if (mapExtent(&mapWidth, &mapHeight) && mapHeight != 0)
  {
    ratio = mapWidth / mapHeight;
    w = int(h * ratio);
  }
  qDebug("FWEImagePrefsBox::calculateWidthFromHeight() w = %i h = %i ratio = %f", w, h, ratio);
  return w;
}

int FWEImagePrefsBox::calculateResolutionFromWidth(int w)
{
  const double pixelWidth = w * PIXELS_PER_MM;
  double mapWidth = 0, mapHeight = 0;
  int res = w;
  if (mapExtent(&mapWidth, &mapHeight) && pixelWidth > 0)
  {
    myExactResolution = mapWidth / pixelWidth;
    res = int(myExactResolution);
  }
  qDebug("FWEImagePrefsBox::calculateResolutionFromWidth() w = %i res = %i pixelWidth = %f", w, res,
         pixelWidth);
  return res;
}

int FWEImagePrefsBox::calculateWidthFromResolution(int res)
{
  double realRes = res;
  if (myExactResolution > 0 && int(myExactResolution - res) == 0)
    realRes = myExactResolution;
  if (!KXQ_ASSERT_TEXT(realRes > 0, "realRes > 0", UNIT))
    return 0;
  double mapWidth = 0, mapHeight = 0;
  double pixelWidth = 1;
  if (mapExtent(&mapWidth, &mapHeight))
    pixelWidth = mapWidth / realRes;
  const int w = int(pixelWidth / PIXELS_PER_MM);
  qDebug("FWEImagePrefsBox::calculateWidthFromResolution() w = %i res = %i pixelWidth = %f", w, res,
         pixelWidth);
  return w;
}
