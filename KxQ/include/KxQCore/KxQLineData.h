#ifndef KXQLINEDATA_H
#define KXQLINEDATA_H

#include "KxQCore/KxQCoordDataSubject.h"

/// A map object made of one segment: point 0 is its start, point 1 its end.
class KxQLineData : public KxQCoordDataSubject
{
  Q_OBJECT

public:
  /// Marks itself initialised.
  KxQLineData(const QPoint &start, const QPoint &end, int robotId = 0, bool tagRequired = false);
  /// Both points at (0, 0); not initialised.
  KxQLineData(int robotId = 0, bool tagRequired = false);

  KxQCoordDataSubject *clone(const char *newTag) override;

  virtual QPoint startPoint();
  virtual QPoint endPoint();
  virtual void setStartPoint(const QPoint &point);
  virtual void setEndPoint(const QPoint &point);
  virtual void setPoints(const QPoint &start, const QPoint &end);
  /// Without lock or notification, for edits that notify on their own.
  virtual void setPointsUnlocked(const QPoint &start, const QPoint &end);
};

/// Clips the line to the box: 0 outside, 1 cut (the line now holds the part
/// inside, truncated to integers), 2 inside.
int clipLineData(KxQLineData *lineData, const KxQDoubleRect &rect);

#endif // KXQLINEDATA_H
