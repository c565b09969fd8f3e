#ifndef FWEMAPLINERESIZER_H
#define FWEMAPLINERESIZER_H

#include "FWECommand/FWEDragMacro.h"
#include "KxQMap/KxQMapLineUpdater.h"

/// Drags one end of a selected line: one undo step per drag, held on the
/// horizontal, vertical or diagonal through the other end while snapping.
class FWEMapLineResizer : public KxQMapLineUpdater
{
public:
  explicit FWEMapLineResizer(KxQMap *map);
  ~FWEMapLineResizer() override;

  void beginUpdate(const QPointF &point, double zoom) override;
  void continueUpdate(const QPointF &point, double zoom) override;
  void endUpdate() override;
  void moveTo(const QPointF &point, double zoom) override;
  /// The line that really draws, behind a proxy.
  KxQMapLine *mapLine() override;

  virtual void setIsEnd(bool isEnd);
  virtual void setOffset(const QPointF &offset);
  bool isEnd() const { return myIsEnd; }
  QPointF offset() const { return myOffset; }

private:
  bool myIsEnd;
  QPointF myOffset;
  QPointF myStartPoint;
  QPointF myOtherEnd;
  FWEDragMacro myMacro;
};

#endif // FWEMAPLINERESIZER_H
