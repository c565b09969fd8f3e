#include "KxVideoEx/KxCameraPosition.h"

#include "KxVideoEx/KxGeometry3d.h"
#include "base/KxLog.h"
#include "base/KxMath.h"
#include "base/KxMutex.h"
#include "base/KxPose.h"
#include "base/KxPriority.h"
#include "base/KxUtil.h"
#include "config/KxConfig.h"
#include "config/KxConfigArg.h"

#include <climits>
#include <cmath>
#include <map>
#include <mutex>

using namespace KxGeometry3d;

namespace
{
void setIdentity(double m[16])
{
  for (int i = 0; i < 16; ++i)
    m[i] = (i % 5 == 0) ? 1 : 0;
}

KxMutex &registryMutex()
{
  static KxMutex mutex;
  return mutex;
}

// Registered positions live until the process ends: neither the map nor
// its entries are ever destroyed, so no exit-time destructor runs them.
std::map<std::string, KxCameraPosition *> &registry()
{
  static auto *positions = new std::map<std::string, KxCameraPosition *>();
  return *positions;
}
} // namespace

KxCameraPosition::KxCameraPosition(const char *cameraName, const char *sectionName,
                                   const char *paramPrefix, KxConfig *config)
    : myCameraName(cameraName != nullptr ? cameraName : ""),
      mySectionName(sectionName != nullptr ? sectionName : ""),
      myParamPrefix(paramPrefix != nullptr ? paramPrefix : ""),
      myConfigDestroyedCB(this, &KxCameraPosition::handleConfigDestroyed),
      myChangedCBList("KxCameraPosition"), myProcessFileCB(this, &KxCameraPosition::processFile)
{
  setIdentity(myTilt);
  setIdentity(myInverseTilt);
  myProcessFileCB.setName("KxCameraPosition");
  if (!mySectionName.empty())
    addToConfig(mySectionName.c_str(), config);
}

KxCameraPosition::~KxCameraPosition()
{
  myConfig = nullptr;
}

void KxCameraPosition::makeConfigParamName(char *buffer, size_t size, const char *name) const
{
  if (buffer == nullptr)
  {
    KxLog::log(KxLog::Terse, "KxCameraPosition::makeConfigParamName() error null buffer");
    return;
  }
  KxUtil::printValue(buffer, size, "%s%s", myParamPrefix.c_str(), name != nullptr ? name : "");
}

bool KxCameraPosition::addRememberedParam(const KxConfigArg &arg, const char *sectionName,
                                          int priority)
{
  if (!myConfig->addParam(arg, sectionName, static_cast<KxPriority::Priority>(priority), nullptr,
                          KxConfigArg::NO_RESTART))
    return false;
  myOwnParamNames.push_back(arg.getName());
  return true;
}

void KxCameraPosition::addToConfig(const char *sectionName, KxConfig *config)
{
  if (KxUtil::isStrEmpty(sectionName))
  {
    KxLog::log(KxLog::Normal,
               "KxCameraPosition::addToConfig() cannot add camera %s to empty config section name",
               myCameraName.c_str());
    return;
  }
  myConfig = config;
  if (config == nullptr)
  {
    KxLog::log(KxLog::Normal, "KxCameraPosition::addToConfig() cannot add camera %s to null config",
               myCameraName.c_str());
    return;
  }
  const KxPriority::Priority factory = KxPriority::FACTORY;
  char name[256];
  config->setSectionComment(sectionName,
                            "Parameters that describe the position and orientation of the camera "
                            "relative to the robot's center (xy) and to the floor (z).");
  makeConfigParamName(name, sizeof(name), "CameraOffsetX");
  addRememberedParam(KxConfigArg(name, &myOffsetX,
                                 "X offset of the camera from the robot center (in mm)", INT_MIN,
                                 INT_MAX),
                     sectionName, factory);
  makeConfigParamName(name, sizeof(name), "CameraOffsetY");
  addRememberedParam(KxConfigArg(name, &myOffsetY,
                                 "Y offset of the camera from the robot center (in mm)", INT_MIN,
                                 INT_MAX),
                     sectionName, factory);
  makeConfigParamName(name, sizeof(name), "CameraOffsetZ");
  addRememberedParam(KxConfigArg(name, &myOffsetZ,
                                 "Z offset, i.e. height, of the camera from the floor (in mm)",
                                 INT_MIN, INT_MAX),
                     sectionName, factory);
  makeConfigParamName(name, sizeof(name), "CameraOffsetTh");
  addRememberedParam(
      KxConfigArg(name, &myHeadingOffset,
                  "Heading offset (in degrees) of the camera relative to the robot's 0 heading"),
      sectionName, factory);
  makeConfigParamName(name, sizeof(name), "CameraTiltX");
  addRememberedParam(
      KxConfigArg(
          name, &myTiltX,
          "Tilt value as displayed on the 'X' readout of the level that comes with Skylume (note "
          "that this may not be aligned with the robot's X axis, but the software compensates for "
          "that so please ignore that and just put in the value displayed on the level). "
          "(degrees)"),
      sectionName, factory);
  makeConfigParamName(name, sizeof(name), "CameraTiltY");
  addRememberedParam(
      KxConfigArg(
          name, &myTiltY,
          "Tilt value as displayed on the 'Y' readout of the level that comes with Skylume (note "
          "that this may not be aligned with the robot's Y axis, but the software compensates for "
          "that so please ignore that and just put in the value displayed on the level). "
          "(degrees)"),
      sectionName, factory);
  config->addProcessFileCB(&myProcessFileCB, 0);
}

void KxCameraPosition::handleConfigDestroyed(KxConfig *config)
{
  if (config != nullptr && config == myConfig)
  {
    KxLog::log(KxLog::Normal, "KxCameraPosition::handleConfigDestroyed() releasing config %p",
               static_cast<void *>(config));
    myConfig = nullptr;
  }
}

bool KxCameraPosition::processFile()
{
  myTiltMagnitude = std::sqrt(myTiltX * myTiltX + myTiltY * myTiltY);
  myTiltDirection = KxMath::wrapDegrees(radToDeg(std::atan2(myTiltY, myTiltX)) + 90);
  updateTiltMatrices();
  return true;
}

void KxCameraPosition::setPosition(int offsetX, int offsetY, int offsetZ, double headingOffset,
                                   double tiltMagnitude, double tiltDirection)
{
  myOffsetX = offsetX;
  myOffsetY = offsetY;
  myOffsetZ = offsetZ;
  myHeadingOffset = headingOffset;
  myTiltMagnitude = tiltMagnitude;
  myTiltDirection = tiltDirection;
  updateTiltMatrices();
}

void KxCameraPosition::updateTiltMatrices()
{
  setIdentity(myTilt);
  setIdentity(myInverseTilt);
  const KxPoint3d v = toCartesian(KxPoint3d(5000, myTiltMagnitude, myTiltDirection));
  const KxPoint3d a = cross(v, KxPoint3d(0, 0, 1));
  const double n = std::sqrt(a.dot(a));
  if (n == 0)
    return;
  const KxPoint3d u = a * (1.0 / n);
  const double theta = -degToRad(myTiltMagnitude);
  const double c = std::cos(theta), s = std::sin(theta), t = 1 - c;
  const double ux = u[0], uy = u[1], uz = u[2];
  double *T = myTilt;
  T[0] = t * ux * ux + c;
  T[1] = t * ux * uy + uz * s;
  T[2] = t * ux * uz - uy * s;
  T[4] = t * ux * uy - uz * s;
  T[5] = t * uy * uy + c;
  T[6] = t * uy * uz + ux * s;
  T[8] = t * ux * uz + uy * s;
  T[9] = t * uy * uz - ux * s;
  T[10] = t * uz * uz + c;
  T[3] = T[7] = T[11] = T[12] = T[13] = T[14] = 0;
  T[15] = 1;
  for (int r = 0; r < 4; ++r)
    for (int col = 0; col < 4; ++col)
      myInverseTilt[r * 4 + col] = T[col * 4 + r];
  myChangedCBList.invoke();
}

void KxCameraPosition::addChangedCB(KxFunctor *functor, int position)
{
  myChangedCBList.add(functor, position);
}

void KxCameraPosition::remChangedCB(KxFunctor *functor)
{
  myChangedCBList.remove(functor);
}

KxPoint3d KxCameraPosition::applyTilt(const KxPoint3d &v) const
{
  return multiplyRow(v, myTilt);
}

KxPoint3d KxCameraPosition::findCameraPoint(const KxPose &robotPose) const
{
  KxPoint3d p = rotateAboutZ(KxPoint3d(myOffsetX, myOffsetY, myOffsetZ), robotPose.getTh());
  p[0] += robotPose.getX();
  p[1] += robotPose.getY();
  return p;
}

KxCameraPosition *KxCameraPosition::createIt(const char *cameraName, const char *sectionName,
                                             const char *paramPrefix, KxConfig *config)
{
  if (cameraName == nullptr)
  {
    KxLog::log(KxLog::Terse,
               "KxCameraPosition::createIt() cannot create position for null camera name");
    return nullptr;
  }
  std::lock_guard<KxMutex> lock(registryMutex());
  auto it = registry().find(cameraName);
  if (it == registry().end())
  {
    KxCameraPosition *position = new KxCameraPosition(cameraName, sectionName, paramPrefix, config);
    registry()[cameraName] = position;
    return position;
  }
  KxLog::log(KxLog::Terse, "KxCameraPosition::createIt() position already created for camera %s",
             cameraName);
  return it->second;
}
