#ifndef FWEMAPLINERESIZER_H
#define FWEMAPLINERESIZER_H

#include "KxQMap/KxQMapLineUpdater.h"

#include <QPointer>

class FWEUndoStack;
class QUndoCommand;

/// Drags one end of a selected line: one undo step per drag, held on the
/// horizontal, vertical or diagonal through the other end while snapping.
class FWEMapLineResizer : public KxQMapLineUpdater
{
public:
  explicit FWEMapLineResizer(KxQMap* map);
  ~FWEMapLineResizer() override;

  void beginUpdate(const QPointF& point, double zoom) override;
  void continueUpdate(const QPointF& point, double zoom) override;
  void endUpdate() override;
  void moveTo(const QPointF& point, double zoom) override;
  /// The line that really draws, behind a proxy.
  KxQMapLine* mapLine() override;

  virtual void setIsEnd(bool isEnd);
  virtual void setOffset(const QPointF& offset);
  bool isEnd() const { return myIsEnd; }
  QPointF offset() const { return myOffset; }

private:
  void push(QUndoCommand* command);
  void closeMacro();

  bool myIsEnd;
  QPointF myOffset;
  QPointF myStartPoint;
  QPointF myOtherEnd;
  bool myIsFirst;
  bool myIsMacroOpen;
  QPointer<FWEUndoStack> myMacroStack;
};

#endif // FWEMAPLINERESIZER_H
