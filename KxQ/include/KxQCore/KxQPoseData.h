#ifndef KXQPOSEDATA_H
#define KXQPOSEDATA_H

#include "KxQCore/KxQCoordDataSubject.h"

/// A map object with one position and, by its heading mode, a heading:
/// docks, home points, locations, cameras, the robot itself.
class KxQPoseData : public KxQCoordDataSubject
{
  Q_OBJECT
  Q_PROPERTY(int x READ x)
  Q_PROPERTY(int y READ y)
  Q_PROPERTY(int heading READ headingProperty)

public:
  enum HeadingMode
  {
    HEADING_REQUIRED = 0,
    HEADING_OPTIONAL = 1,
    HEADING_NEVER = 2
  };

  KxQPoseData(int robotId, int headingMode, bool tagRequired, QObject *parent = nullptr,
              const char *objectName = nullptr, QObject *producer = nullptr,
              bool productionOnDemand = false);

  int pointCount() override;
  QString name() override;
  void transform(const QTransform &matrix, bool notify) override;
  KxQCoordDataSubject *clone(const char *newTag) override;
  void copyDataTo(KxQCoordDataSubject *target, const char *newTag) override;

  /// Coordinates truncated toward zero.
  virtual int x();
  virtual int y();
  virtual double heading();
  virtual bool hasHeading();
  virtual int headingMode();
  /// New position, heading kept; notifies only when it changed.
  virtual void setPoint(int x, int y);
  /// False for a pose that never has a heading.
  virtual bool setHeading(double degrees);
  /// Refused (false) where the heading mode does not allow it.
  virtual bool setHasHeading(bool has);
  virtual void setHeadingMode(int mode);
  virtual void setPose(int x, int y, double degrees);

  /// Stores the pose without lock or notification; false when nothing
  /// differs by epsilon or more.
  bool setPoseUnlocked(int x, int y, double degrees);

protected:
  int headingProperty() { return int(heading()); }
  /// The new position with the given heading (null: the current one);
  /// notifies when it changed.
  void changePose(int x, int y, const double *degrees);

  int myHeadingMode;
  bool myHasHeading;
  double myHeading;
};

#endif // KXQPOSEDATA_H
