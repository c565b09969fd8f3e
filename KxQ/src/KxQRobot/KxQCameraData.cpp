#include "KxQRobot/KxQCameraData.h"

#include "KxQCore/KxQGlobal.h"

#include <QtDebug>

#include <algorithm>
#include <mutex>

namespace
{
const char *UNIT = "KxQRobot/KxQCameraData";

/// A NaN on either side counts as a change.
bool cameraValueDiffers(double a, double b)
{
  return !(a == b);
}
} // namespace

KxQCameraData::KxQCameraData(int robotId, const QString &cameraName, QObject *producer)
    : KxQPoseData(robotId, HEADING_REQUIRED, false, nullptr, "Camera Data", producer),
      myCameraName(cameraName.toUtf8()), myPan(0), myTilt(0), myZoom(0), myIsLimitsKnown(false),
      myMinPan(0), myMaxPan(0), myMinTilt(0), myMaxTilt(0), myMinZoom(0), myMaxZoom(0),
      myIsZoomAvailable(true), myHasModes(false), myCameraMutex(QMutex::Recursive)
{
  setProducer(producer);
}

KxQCameraData::~KxQCameraData()
{
  clearModeInfo();
}

QMutex *KxQCameraData::mutex()
{
  return &myCameraMutex;
}

QString KxQCameraData::cameraName()
{
  return QString::fromUtf8(myCameraName);
}

KxQCoordDataSubject *KxQCameraData::clone(const char *newTag)
{
  return fillClone(new KxQCameraData(robotId(), cameraName(), nullptr), newTag);
}

void KxQCameraData::copyDataTo(KxQCoordDataSubject *target, const char *newTag)
{
  KxQCameraData *cameraTarget = qobject_cast<KxQCameraData *>(target);
  if (!KXQ_ASSERT(cameraTarget != NULL, UNIT))
    return;
  KxQPoseData::copyDataTo(target, newTag);
  double values[9];
  bool isZoomAvailable = true;
  {
    std::lock_guard<QMutex> locker(myCameraMutex);
    const double from[9] = {myPan,     myTilt,    myZoom,    myMinPan, myMaxPan,
                            myMinTilt, myMaxTilt, myMinZoom, myMaxZoom};
    std::copy(from, from + 9, values);
    isZoomAvailable = myIsZoomAvailable;
  }
  std::lock_guard<QMutex> locker(cameraTarget->myCameraMutex);
  double *to[9] = {&cameraTarget->myPan,     &cameraTarget->myTilt,    &cameraTarget->myZoom,
                   &cameraTarget->myMinPan,  &cameraTarget->myMaxPan,  &cameraTarget->myMinTilt,
                   &cameraTarget->myMaxTilt, &cameraTarget->myMinZoom, &cameraTarget->myMaxZoom};
  for (int i = 0; i < 9; ++i)
    *to[i] = values[i];
  cameraTarget->myIsZoomAvailable = isZoomAvailable;
}

double KxQCameraData::readLocked(const double &value)
{
  std::lock_guard<QMutex> locker(myCameraMutex);
  return value;
}

double KxQCameraData::getPan()
{
  return readLocked(myPan);
}

double KxQCameraData::getTilt()
{
  return readLocked(myTilt);
}

double KxQCameraData::getZoom()
{
  return readLocked(myZoom);
}

bool KxQCameraData::isLimitsKnown()
{
  return myIsLimitsKnown;
}

double KxQCameraData::getMinPan()
{
  return readLocked(myMinPan);
}

double KxQCameraData::getMaxPan()
{
  return readLocked(myMaxPan);
}

double KxQCameraData::getMinTilt()
{
  return readLocked(myMinTilt);
}

double KxQCameraData::getMaxTilt()
{
  return readLocked(myMaxTilt);
}

double KxQCameraData::getMinZoom()
{
  return readLocked(myMinZoom);
}

double KxQCameraData::getMaxZoom()
{
  return readLocked(myMaxZoom);
}

bool KxQCameraData::isZoomAvailable()
{
  return myIsZoomAvailable;
}

bool KxQCameraData::hasModeLocked(const QByteArray &mode)
{
  return myHasModes && myModeList.contains(mode);
}

bool KxQCameraData::hasCameraMode(const QString &mode)
{
  if (!myHasModes)
    return false;
  std::lock_guard<QMutex> locker(myCameraMutex);
  return hasModeLocked(mode.toUtf8());
}

bool KxQCameraData::hasCameraModes()
{
  return myHasModes;
}

QString KxQCameraData::getCameraMode()
{
  std::lock_guard<QMutex> locker(myCameraMutex);
  return QString::fromUtf8(myCameraMode);
}

QList<QVariant *> KxQCameraData::getCameraModeInfo()
{
  std::lock_guard<QMutex> locker(myCameraMutex);
  QList<QVariant *> copies;
  for (QVariant *info : myModeInfo)
  {
    if (KXQ_ASSERT_TEXT(info != nullptr, "info != NULL", UNIT))
      copies.append(new QVariant(*info));
  }
  return copies;
}

QStringList KxQCameraData::getCameraModeList()
{
  std::lock_guard<QMutex> locker(myCameraMutex);
  QStringList modes;
  for (const QByteArray &mode : myModeList)
    modes.append(QString::fromUtf8(mode));
  return modes;
}

void KxQCameraData::setPan(double pan)
{
  {
    std::lock_guard<QMutex> locker(myCameraMutex);
    myPan = pan;
  }
  postSubjectChanged();
}

void KxQCameraData::setTilt(double tilt)
{
  {
    std::lock_guard<QMutex> locker(myCameraMutex);
    myTilt = tilt;
  }
  postSubjectChanged();
}

void KxQCameraData::setZoom(double zoom)
{
  {
    std::lock_guard<QMutex> locker(myCameraMutex);
    myZoom = zoom;
  }
  postSubjectChanged();
}

void KxQCameraData::setPanTiltZoom(double pan, double tilt, double zoom)
{
  bool isChanged = false;
  {
    std::lock_guard<QMutex> locker(myCameraMutex);
    for (auto pair : {std::make_pair(&myPan, pan), std::make_pair(&myTilt, tilt),
                      std::make_pair(&myZoom, zoom)})
    {
      if (cameraValueDiffers(*pair.first, pair.second))
      {
        *pair.first = pair.second;
        isChanged = true;
      }
    }
  }
  if (isChanged)
    postSubjectChanged();
}

void KxQCameraData::setLimits(double minPan, double maxPan, double minTilt, double maxTilt,
                              double minZoom, double maxZoom, bool)
{
  {
    std::lock_guard<QMutex> locker(myCameraMutex);
    myMinPan = minPan;
    myMaxPan = maxPan;
    myMinTilt = minTilt;
    myMaxTilt = maxTilt;
    myMinZoom = minZoom;
    myMaxZoom = maxZoom;
    myIsLimitsKnown = true;
  }
  postSubjectChanged();
}

void KxQCameraData::clearModeInfo()
{
  qDeleteAll(myModeInfo);
  myModeInfo.clear();
}

void KxQCameraData::setCameraModeList(const QStringList &modes)
{
  {
    std::lock_guard<QMutex> locker(myCameraMutex);
    myHasModes = !modes.isEmpty();
    myModeList.clear();
    for (const QString &mode : modes)
      myModeList.append(mode.toUtf8());
  }
  postSubjectChanged();
}

void KxQCameraData::setCameraMode(const QString &mode)
{
  const QByteArray name = mode.toUtf8();
  std::unique_lock<QMutex> locker(myCameraMutex);
  const bool isKnown = hasModeLocked(name);
  if (name != myCameraMode && isKnown)
  {
    myCameraMode = name;
    clearModeInfo();
    locker.unlock();
    postSubjectChanged();
    return;
  }
  if (!isKnown)
    qDebug("KxQCameraData::setCameraMode() camera %s mode %s is not available",
           myCameraName.constData(), name.constData());
}

void KxQCameraData::setCameraMode(const QString &mode, const QList<QVariant *> &info)
{
  const QByteArray name = mode.toUtf8();
  std::unique_lock<QMutex> locker(myCameraMutex);
  if (!hasModeLocked(name))
  {
    qDebug("KxQCameraData::setCameraMode() camera %s mode %s is not available",
           myCameraName.constData(), name.constData());
    return;
  }
  myCameraMode = name;
  clearModeInfo();
  for (QVariant *entry : info)
  {
    if (KXQ_ASSERT_TEXT(entry != nullptr, "info != NULL", UNIT))
      myModeInfo.append(new QVariant(*entry));
  }
  locker.unlock();
  postSubjectChanged();
}
