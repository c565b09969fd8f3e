#ifndef FWEMAPITEMROTATOR_H
#define FWEMAPITEMROTATOR_H

#include "FWECommand/FWEDragMacro.h"
#include "KxQMap/KxQMapCoordItemUpdater.h"

class QUndoCommand;

/// Turns a selected object about its centre by its rotation arrow: one
/// undo step per drag, in steps of 45 degrees while snapping.
class FWEMapItemRotator : public KxQMapCoordItemSnapUpdater
{
public:
  explicit FWEMapItemRotator(KxQMap *map);
  ~FWEMapItemRotator() override;

  /// The angle in degrees (-90 to 270) of a vector.
  static double angleOf(double ax, double ay);

  void endUpdate() override;
  QPointF referencePoint() override;
  void startAt(const QPointF &point, double zoom) override;
  void moveTo(const QPointF &point, double zoom) override;

  virtual void start(const QPointF &point, double zoom);
  virtual void apply(const QPointF &point, double zoom);
  virtual void setOffset(const QPointF &offset);
  /// The command that turns the object to the angle; null when it cannot.
  virtual QUndoCommand *createRotateCommand(double angle) = 0;
  QPointF centre() const { return myCentre; }

protected:
  /// Whether the object is there, after the assertion of its kind.
  virtual bool hasObject();
  /// The point the object turns about.
  virtual QPointF rotationCentre();

private:
  QPointF myOffset;
  FWEDragMacro myMacro;
  QPointF myStartPoint;
  QPointF myCentre;
};

#endif // FWEMAPITEMROTATOR_H
