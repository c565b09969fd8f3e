#include "KxQGui/KxQCameraSliderBox.h"

#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQDataVisibleEventFilter.h"
#include "KxQGui/KxQFeedbackSlider.h"
#include "KxQGui/KxQLineEdit.h"
#include "KxQRobot/KxQCameraData.h"
#include "KxQRobot/KxQRobotCommander.h"
#include "KxQRobot/KxQRobotCommands.h"

#include <QGridLayout>
#include <QSpacerItem>

#include <algorithm>
#include <climits>
#include <cmath>

namespace
{
const char *UNIT = "KxQGui/KxQCameraSliderBox";
} // namespace

KxQCameraSliderBox::KxQCameraSliderBox(KxQCameraData *cameraData, QWidget *parent, const char *name,
                                       Qt::WindowFlags flags)
    : KxQFeedbackSliderBox(1, parent, name, flags), myIsDetailsVisible(true),
      myIsFollowingCamera(true), myIsUpdatingFromData(false), myRobotId(KxQ::NULL_ROBOT_ID),
      myCameraData(nullptr), myVisibleFilter(nullptr), myPanEdit(nullptr), myTiltEdit(nullptr),
      myZoomEdit(nullptr), myStepZoom(-1.0), myLastSentZoom(-1.0), myIsCommandPending(false),
      myHasZoomRow(false)
{
  setEnabled(false);
  if (!KXQ_ASSERT_TEXT(cameraData != nullptr, "cameraData != NULL", UNIT))
    return;
  const double minPan = cameraData->getMinPan();
  const double maxPan = cameraData->getMaxPan();
  const double minTilt = cameraData->getMinTilt();
  const double maxTilt = cameraData->getMaxTilt();
  const double minZoom = cameraData->getMinZoom();
  const double maxZoom = cameraData->getMaxZoom();
  QGridLayout *grid = gridLayout();
  grid->addItem(new QSpacerItem(6, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), 0, 3);

  KxQEnv *env = KxQEnv::getIt();
  const QString folder = QStringLiteral("camera/");
  const int panIndex =
      addSlider(tr("Pan:"), env->icon("arrow_left.png", folder),
                env->icon("arrow_right.png", folder), tr("Left"), tr("Right"), int(minPan * 4),
                int(maxPan * 4), this, SLOT(handleSliderValueChanged(int)));
  KXQ_ASSERT_TEXT(panIndex == PAN_SLIDER, "panIndex == PAN_SLIDER", UNIT);
  myPanEdit = addValueEdit("PanEdit");
  const int tiltIndex = addSlider(
      tr("Tilt:"), env->icon("arrow_up.png", folder), env->icon("arrow_down.png", folder), tr("Up"),
      tr("Down"), int(-maxTilt * 4), int(-minTilt * 4), this, SLOT(handleSliderValueChanged(int)));
  KXQ_ASSERT_TEXT(tiltIndex == TILT_SLIDER, "tiltIndex == TILT_SLIDER", UNIT);
  myTiltEdit = addValueEdit("TiltEdit");
  if (cameraData->isZoomAvailable())
  {
    const int zoomIndex =
        addSlider(tr("Zoom:"), env->icon("zoom_out.png", folder), env->icon("zoom_in.png", folder),
                  tr("Out"), tr("In"), int(minZoom * 4), int(maxZoom * 4), this,
                  SLOT(handleZoomSliderValueChanged(int)));
    KXQ_ASSERT_TEXT(zoomIndex == ZOOM_SLIDER, "zoomIndex == ZOOM_SLIDER", UNIT);
    myHasZoomRow = zoomIndex == ZOOM_SLIDER;
    if (KxQFeedbackSlider *zoom = myHasZoomRow ? getSlider(ZOOM_SLIDER) : nullptr)
    {
      const double r = (maxZoom - minZoom) * 4 / 20;
      zoom->setPageStep(int(std::max(2.0, r)));
      zoom->setSingleStep(int(std::max(1.0, r * 0.25)));
    }
    myZoomEdit = addValueEdit("ZoomEdit");
  }
  adjustSize();
  setCameraData(cameraData);
}

KxQCameraSliderBox::~KxQCameraSliderBox() = default;

KxQLineEdit *KxQCameraSliderBox::addValueEdit(const char *name)
{
  KxQLineEdit *edit = new KxQLineEdit(this, name, 5);
  edit->setReadOnly(true);
  edit->setFocusPolicy(Qt::NoFocus);
  QGridLayout *grid = gridLayout();
  grid->addWidget(edit, grid->rowCount() - 2, 2, Qt::AlignTop);
  return edit;
}

bool KxQCameraSliderBox::isSliderFollowingValue(KxQFeedbackSlider *, int)
{
  return myIsFollowingCamera;
}

KxQCameraData *KxQCameraSliderBox::cameraData()
{
  return myCameraData;
}

bool KxQCameraSliderBox::isDetailsVisible()
{
  return myIsDetailsVisible;
}

void KxQCameraSliderBox::setCameraData(KxQCameraData *cameraData)
{
  if (cameraData == myCameraData)
    return;
  if (myCameraData != nullptr)
  {
    if (KxQRobotCommander *old = KxQRobotCommander::getIt(myRobotId))
      disconnect(old, nullptr, this, nullptr);
    disconnect(myCameraData, nullptr, this, nullptr);
  }
  myCameraData = cameraData;
  if (myVisibleFilter != nullptr)
  {
    myVisibleFilter->setDataSubject(cameraData, SLOT(handleSubjectChanged()));
  }
  else
  {
    myVisibleFilter =
        new KxQDataVisibleEventFilter(this, cameraData, SLOT(handleSubjectChanged()), isVisible());
    installEventFilter(myVisibleFilter);
  }
  if (cameraData == nullptr || !cameraData->isLimitsKnown())
  {
    myRobotId = KxQ::NULL_ROBOT_ID;
    clear();
    return;
  }
  myRobotId = cameraData->robotId();
  KxQRobotCommander *commander = KxQRobotCommander::getIt(myRobotId);
  if (KXQ_ASSERT_TEXT(commander != nullptr, "robotCommander != NULL", UNIT))
    connect(commander, SIGNAL(cameraCommandSent(int, QString)), this,
            SLOT(handleCameraCommandSent(int, QString)), Qt::UniqueConnection);
  if (cameraData->connectInitialized(this, SLOT(handleInitialized()), SLOT(handleDataDestroyed())))
    handleInitialized();
}

void KxQCameraSliderBox::handleInitialized()
{
  if (!KXQ_ASSERT_TEXT(myCameraData != nullptr, "myCameraData != NULL", UNIT))
    return;
  const bool wasFollowing = myIsFollowingCamera;
  myIsFollowingCamera = true;
  handleSubjectChanged();
  myIsFollowingCamera = wasFollowing;
  setEnabled(true);
  const bool isKnown = myCameraData->isLimitsKnown();
  setSliderEnabled(PAN_SLIDER, isKnown);
  setSliderEnabled(TILT_SLIDER, isKnown);
  if (myHasZoomRow)
    setSliderEnabled(ZOOM_SLIDER, isKnown && myCameraData->isZoomAvailable());
}

void KxQCameraSliderBox::handleSubjectChanged()
{
  KxQCameraData *data = myCameraData;
  if (data == nullptr || !data->isLimitsKnown())
    return;
  myIsUpdatingFromData = true;
  const double pan = data->getPan();
  const double tilt = data->getTilt();
  const double zoom = data->getZoom();
  setSliderValue(getSlider(PAN_SLIDER), int(pan * 4));
  setSliderValue(getSlider(TILT_SLIDER), int(tilt * -4));
  if (myHasZoomRow && data->isZoomAvailable())
  {
    setSliderValue(getSlider(ZOOM_SLIDER), int(zoom * 4));
    const double minZoom = data->getMinZoom();
    const double maxZoom = data->getMaxZoom();
    if (zoom != myStepZoom && maxZoom != minZoom)
    {
      myStepZoom = zoom;
      const double f = std::fabs(zoom / (maxZoom - minZoom));
      double panPage = (data->getMaxPan() - data->getMinPan()) * 4 / 10;
      double tiltPage = (data->getMaxTilt() - data->getMinTilt()) * 4 / 10;
      if (f == 1.0)
      {
        panPage /= 10;
        tiltPage /= 10;
      }
      else if (f != 0.0)
      {
        panPage *= 1 - f;
        tiltPage *= 1 - f;
      }
      panPage = std::max(2.0, panPage);
      tiltPage = std::max(2.0, tiltPage);
      auto single = [](double page)
      {
        const double step = std::floor(page / 40 + 0.49);
        const double clamped = std::min(double(INT_MAX), std::max(double(INT_MIN), step));
        return std::max(1, int(clamped));
      };
      if (KxQFeedbackSlider *s = getSlider(PAN_SLIDER))
      {
        s->setPageStep(int(panPage));
        s->setSingleStep(single(panPage));
      }
      if (KxQFeedbackSlider *s = getSlider(TILT_SLIDER))
      {
        s->setPageStep(int(tiltPage));
        s->setSingleStep(single(tiltPage));
      }
    }
  }
  else if (myHasZoomRow)
  {
    resetSlider(getSlider(ZOOM_SLIDER));
  }
  myIsUpdatingFromData = false;
  auto show = [](KxQLineEdit *edit, double value)
  {
    if (edit != nullptr)
      edit->setText(QString("%1").arg(value, 0, 'f', 1));
  };
  show(myPanEdit, pan);
  show(myTiltEdit, tilt);
  show(myZoomEdit, zoom);
}

void KxQCameraSliderBox::sendAbsolute()
{
  KxQRobotCommander *commander = KxQRobotCommander::getIt(myRobotId);
  if (!KXQ_ASSERT_TEXT(commander != nullptr && myCameraData != nullptr,
                       "(commander != NULL) && (myCameraData != NULL)", UNIT))
    return;
  myIsFollowingCamera = false;
  auto value = [this](int index)
  {
    if (index == ZOOM_SLIDER && !myHasZoomRow)
      return 0.0;
    KxQFeedbackSlider *s = getSlider(index);
    return s != nullptr ? s->value() * 0.25 : 0.0;
  };
  const double pan = value(PAN_SLIDER);
  const double tilt = -value(TILT_SLIDER);
  const double zoom = value(ZOOM_SLIDER);
  myIsCommandPending = true;
  commander->sendCameraCommand(KxQRobotCommands::SET_CAMERA_ABSOLUTE, myCameraData->cameraName(),
                               pan, tilt, zoom);
}

void KxQCameraSliderBox::handleSliderValueChanged(int)
{
  if (myIsUpdatingFromData)
    return;
  sendAbsolute();
}

void KxQCameraSliderBox::handleZoomSliderValueChanged(int v)
{
  if (myIsUpdatingFromData)
  {
    myLastSentZoom = -1.0;
    return;
  }
  KxQRobotCommander *commander = KxQRobotCommander::getIt(myRobotId);
  if (!KXQ_ASSERT_TEXT(commander != nullptr && myCameraData != nullptr,
                       "(commander != NULL) && (myCameraData != NULL)", UNIT))
    return;
  const QString camera = myCameraData->cameraName();
  if (!commander->isCameraCommandAvailable(KxQRobotCommands::DRIVE_CAMERA, camera))
  {
    sendAbsolute();
    return;
  }
  myIsFollowingCamera = false;
  const double z = v * 0.25;
  const double range = myCameraData->getMaxZoom() - myCameraData->getMinZoom();
  if (range == 0)
    return;
  const double reference = myLastSentZoom == -1.0 ? myCameraData->getZoom() : myLastSentZoom;
  myIsCommandPending = true;
  commander->sendCameraCommand(KxQRobotCommands::DRIVE_CAMERA, camera, 0, 0,
                               (z - reference) * 100 / range);
  myLastSentZoom = z;
}

void KxQCameraSliderBox::handleCameraCommandSent(int, const QString &cameraName)
{
  if (myCameraData == nullptr || cameraName != myCameraData->cameraName())
    return;
  myIsFollowingCamera = !myIsCommandPending;
  myIsCommandPending = false;
}

void KxQCameraSliderBox::clear()
{
  if (myPanEdit == nullptr)
    return; // built without data: no rows
  setSliderEnabled(PAN_SLIDER, false);
  setSliderEnabled(TILT_SLIDER, false);
  if (myHasZoomRow)
    setSliderEnabled(ZOOM_SLIDER, false);
  for (KxQLineEdit *edit : {myPanEdit, myTiltEdit, myZoomEdit})
    if (edit != nullptr)
      edit->clear();
}

void KxQCameraSliderBox::setDetailsVisible(bool isVisible)
{
  if (isVisible == myIsDetailsVisible)
    return;
  myIsDetailsVisible = isVisible;
  for (KxQLineEdit *edit : {myPanEdit, myTiltEdit, myZoomEdit})
    if (edit != nullptr)
      edit->setVisible(isVisible);
  QGridLayout *grid = gridLayout();
  if (!isVisible)
    grid->setColumnMinimumWidth(2, 0);
  grid->setColumnMinimumWidth(3, isVisible ? 6 : 0);
  updateGeometry();
}

void KxQCameraSliderBox::handleDataDestroyed()
{
  if (myCameraData == nullptr)
    return;
  qDebug("KxQCameraSliderBox::handleDataDestroyed() about to clear box");
  myCameraData = nullptr;
  clear();
}
