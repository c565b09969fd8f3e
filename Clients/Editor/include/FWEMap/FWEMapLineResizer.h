#ifndef FWEMAPLINERESIZER_H
#define FWEMAPLINERESIZER_H

#include "FWEMap/FWEMapItemResizer.h"
#include "KxQMap/KxQMapLineUpdater.h"

/// Drags one end of a selected line: one undo step per drag, held on the
/// horizontal, vertical or diagonal through the other end while snapping.
class FWEMapLineResizer : public FWEMapItemResizer<KxQMapLineUpdater>
{
public:
  explicit FWEMapLineResizer(KxQMap *map);
  ~FWEMapLineResizer() override;

  void beginUpdate(const QPointF &point, double zoom) override;
  void moveTo(const QPointF &point, double zoom) override;
  /// The line that really draws, behind a proxy.
  KxQMapLine *mapLine() override;

  virtual void setIsEnd(bool isEnd);
  bool isEnd() const { return myIsEnd; }

private:
  bool myIsEnd;
  QPointF myOtherEnd;
};

#endif // FWEMAPLINERESIZER_H
