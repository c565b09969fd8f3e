#ifndef KXCAMERAPOSITION_H
#define KXCAMERAPOSITION_H

#include "KxVideoEx/KxLineSegment3d.h"
#include "base/KxCallbackList.h"
#include "base/KxFunctor.h"

#include <cstddef>
#include <list>
#include <string>

class KxConfig;
class KxConfigArg;
class KxPose;

/// Where the ceiling camera sits on the robot and how much it is tilted (two
/// readouts of the camera's level), as configuration parameters; keeps the
/// tilt rotation matrix (row-major 4x4, applied to row vectors) and its
/// inverse, the transpose.
class KxCameraPosition
{
public:
  KxCameraPosition(const char *cameraName, const char *sectionName, const char *paramPrefix,
                   KxConfig *config);
  virtual ~KxCameraPosition();
  KxCameraPosition(const KxCameraPosition &) = delete;
  KxCameraPosition &operator=(const KxCameraPosition &) = delete;

  void addToConfig(const char *sectionName, KxConfig *config);
  void makeConfigParamName(char *buffer, size_t size, const char *name) const;
  void handleConfigDestroyed(KxConfig *config);
  /// Recomputes the tilt from the level's readouts; true.
  bool processFile();
  void setPosition(int offsetX, int offsetY, int offsetZ, double headingOffset,
                   double tiltMagnitude, double tiltDirection);
  /// Rebuilds the matrices; calls the change callbacks only for a real tilt.
  void updateTiltMatrices();
  void addChangedCB(KxFunctor *functor, int position);
  void remChangedCB(KxFunctor *functor);
  /// v times the tilt matrix.
  KxPoint3d applyTilt(const KxPoint3d &v) const;
  /// The camera in the map for a robot pose.
  KxPoint3d findCameraPoint(const KxPose &robotPose) const;

  int getOffsetX() const { return myOffsetX; }
  int getOffsetY() const { return myOffsetY; }
  int getOffsetZ() const { return myOffsetZ; }
  double getHeadingOffset() const { return myHeadingOffset; }
  double getTiltMagnitude() const { return myTiltMagnitude; }
  double getTiltDirection() const { return myTiltDirection; }
  double getTiltX() const { return myTiltX; }
  double getTiltY() const { return myTiltY; }
  /// The level's readouts, as a configuration file sets them (then processFile).
  void setTilt(double tiltX, double tiltY)
  {
    myTiltX = tiltX;
    myTiltY = tiltY;
  }
  const double *getTiltMatrix() const { return myTilt; }
  const double *getInverseTiltMatrix() const { return myInverseTilt; }
  const char *getCameraName() const
  {
    return myCameraName.empty() ? nullptr : myCameraName.c_str();
  }
  KxConfig *getConfig() const { return myConfig; }
  const std::list<std::string> &getOwnParamNames() const { return myOwnParamNames; }
  KxFunctor1<KxConfig *> *getConfigDestroyedCB() { return &myConfigDestroyedCB; }

  /// The registered position of a camera, made on first request; lives
  /// until the process ends. Null for a null name.
  static KxCameraPosition *createIt(const char *cameraName, const char *sectionName,
                                    const char *paramPrefix, KxConfig *config);

protected:
  bool addRememberedParam(const KxConfigArg &arg, const char *sectionName, int priority);

  std::string myCameraName;
  std::string mySectionName;
  std::string myParamPrefix;
  KxConfig *myConfig = nullptr;
  std::list<std::string> myOwnParamNames;
  KxFunctor1C<KxCameraPosition, KxConfig *> myConfigDestroyedCB;
  KxCallbackList myChangedCBList;
  KxRetFunctorC<bool, KxCameraPosition> myProcessFileCB;

  int myOffsetX = 0;
  int myOffsetY = 0;
  int myOffsetZ = 0;
  double myHeadingOffset = 90;
  double myTiltX = 0;
  double myTiltY = 0;
  double myTiltMagnitude = 0;
  double myTiltDirection = 0;
  double myTilt[16];
  double myInverseTilt[16];
};

#endif // KXCAMERAPOSITION_H
