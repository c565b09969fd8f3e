#ifndef FWELINEDATA_H
#define FWELINEDATA_H

#include "KxQCore/KxQDoubleRect.h"
#include "KxQCore/KxQLineData.h"

#include <QPointF>

/// A map line that keeps its end points exactly as well: the integer points
/// of the base follow them, truncated toward zero.
class FWELineData : public KxQLineData
{
  Q_OBJECT

public:
  /// A copy of the source's points, robot, tag rule and type.
  explicit FWELineData(KxQLineData *source);
  FWELineData(int robotId, bool tagRequired);

  KxQCoordDataSubject *clone(const char *newTag) override;
  void setStartPoint(const QPoint &point) override;
  void setEndPoint(const QPoint &point) override;
  void setPoints(const QPoint &start, const QPoint &end) override;
  void setPointsUnlocked(const QPoint &start, const QPoint &end) override;

  virtual QPointF exactStartPoint();
  virtual QPointF exactEndPoint();
  virtual void setExactStartPoint(const QPointF &point);
  virtual void setExactEndPoint(const QPointF &point);
  virtual void setExactPoints(const QPointF &start, const QPointF &end);
  /// Without lock or change notice.
  virtual void setExactPointsUnlocked(const QPointF &start, const QPointF &end);

  /// Clips the exact points to the box: 0 outside, 1 cut (the line now
  /// holds the part inside), 2 inside.
  static int clipToRect(FWELineData *line, const KxQDoubleRect &rect);

private:
  QPointF myExactStart;
  QPointF myExactEnd;
};

#endif // FWELINEDATA_H
