#ifndef FWEMAPITEMRESIZER_H
#define FWEMAPITEMRESIZER_H

#include "FWECommand/FWEDragMacro.h"

#include <QPointF>

#include <cmath>

class KxQMap;

/// What the resizers of lines, poses and rectangles share: the handle's
/// offset from the point it drags, the point the drag began at, and the
/// drag's commands as one undo step. Updater is the updater they derive
/// from; the resizer's moveTo pushes the commands.
template <class Updater>
class FWEMapItemResizer : public Updater
{
public:
  explicit FWEMapItemResizer(KxQMap *map) : Updater(map) {}

  void continueUpdate(const QPointF &point, double zoom) override { moveTo(point, zoom); }
  void endUpdate() override { myMacro.close(); }

  virtual void moveTo(const QPointF &point, double zoom) = 0;
  virtual void setOffset(const QPointF &offset) { myOffset = offset; }
  QPointF offset() const { return myOffset; }

protected:
  /// A new drag from the point; the last one's undo step is ended.
  void beginDrag(const QPointF &point)
  {
    myMacro.begin();
    myStartPoint = point;
  }
  /// Nothing moved yet: the first move of a drag within a pixel of its start.
  bool isAtDragStart(const QPointF &point, double zoom) const
  {
    const double sx = point.x() - myStartPoint.x();
    const double sy = point.y() - myStartPoint.y();
    return myMacro.isFirst() && std::sqrt(sx * sx + sy * sy) <= 1.0 / zoom;
  }

  QPointF myOffset;
  FWEDragMacro myMacro;

private:
  QPointF myStartPoint;
};

#endif // FWEMAPITEMRESIZER_H
