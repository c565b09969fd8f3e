#ifndef KXQCAMERADATA_H
#define KXQCAMERADATA_H

#include "KxQCore/KxQPoseData.h"
#include "KxQRobot/KxQHasCameraName.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QStringList>
#include <QVariant>

/// One robot camera: the robot's pose at the last camera report, where the
/// camera points (pan, tilt, zoom), its limits and its modes. Written by
/// the camera producer on the network thread under the camera's own lock;
/// read on the GUI thread.
class KxQCameraData : public KxQPoseData, public KxQHasCameraName
{
  Q_OBJECT

public:
  KxQCameraData(int robotId, const QString &cameraName, QObject *producer);
  ~KxQCameraData() override;

  QMutex *mutex() override;
  QString cameraName() override;
  KxQCoordDataSubject *clone(const char *newTag) override;
  /// Pose, pan, tilt, zoom, limits and the zoom flag; not the modes, the
  /// limits-known flag or the name.
  void copyDataTo(KxQCoordDataSubject *target, const char *newTag) override;

  virtual double getPan();
  virtual double getTilt();
  virtual double getZoom();
  virtual bool isLimitsKnown();
  virtual double getMinPan();
  virtual double getMaxPan();
  virtual double getMinTilt();
  virtual double getMaxTilt();
  virtual double getMinZoom();
  virtual double getMaxZoom();
  virtual bool isZoomAvailable();
  virtual bool hasCameraMode(const QString &mode);
  virtual bool hasCameraModes();
  virtual QString getCameraMode();
  /// New copies, owned by the caller.
  virtual QList<QVariant *> getCameraModeInfo();
  virtual QStringList getCameraModeList();
  /// Each posts a change, also for an unchanged value.
  virtual void setPan(double pan);
  virtual void setTilt(double tilt);
  virtual void setZoom(double zoom);
  /// Posts one change when any value differs.
  virtual void setPanTiltZoom(double pan, double tilt, double zoom);
  /// The flag is the robot's; it is not kept.
  virtual void setLimits(double minPan, double maxPan, double minTilt, double maxTilt,
                         double minZoom, double maxZoom, bool flag);
  /// The mode with its information (copies of the non-null entries); a mode
  /// not in the mode list is refused.
  virtual void setCameraMode(const QString &mode, const QList<QVariant *> &info);
  /// A new mode of the mode list, its information dropped.
  virtual void setCameraMode(const QString &mode);
  virtual void setCameraModeList(const QStringList &modes);

private:
  bool hasModeLocked(const QByteArray &mode);
  void clearModeInfo();
  /// Reads one value under the camera lock.
  double readLocked(const double &value);

  QByteArray myCameraName;
  double myPan;
  double myTilt;
  double myZoom;
  bool myIsLimitsKnown;
  double myMinPan;
  double myMaxPan;
  double myMinTilt;
  double myMaxTilt;
  double myMinZoom;
  double myMaxZoom;
  bool myIsZoomAvailable;
  bool myHasModes;
  QList<QByteArray> myModeList;
  QByteArray myCameraMode;
  QList<QVariant *> myModeInfo;
  QMutex myCameraMutex;
};

#endif // KXQCAMERADATA_H
