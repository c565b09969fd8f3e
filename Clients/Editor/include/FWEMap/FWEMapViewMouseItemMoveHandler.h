#ifndef FWEMAPVIEWMOUSEITEMMOVEHANDLER_H
#define FWEMAPVIEWMOUSEITEMMOVEHANDLER_H

#include "KxQMap/KxQMapViewMouseHandler.h"

#include <QPointF>
#include <QPointer>

class FWEUndoStack;
class KxQMapCoordItem;
class KxQMapViewWidget;

/// Changes the selection at a press (select, Ctrl to add or remove, a
/// click on a selected object to reach the one beneath) and drags the
/// whole selection as one undo step, "Move items".
class FWEMapViewMouseItemMoveHandler : public KxQMapViewMouseHandler
{
  Q_OBJECT

public:
  FWEMapViewMouseItemMoveHandler(KxQMapViewWidget *view, int button, int state, QObject *parent,
                                 const char *name, bool isSelectOnPress);
  ~FWEMapViewMouseItemMoveHandler() override;

  void disconnectFromView(KxQMapView *view) override;

  virtual KxQMapViewWidget *mapView();
  virtual void handlePressOrClick(const QPoint &pt, int state, int button, bool isClick);
  /// Ends a drag whose release will not come: the macro closes and the map
  /// redraws, as at a release.
  virtual void endGesture();

  bool isDragging() const { return myIsDragging; }
  bool isCyclePending() const { return myIsCyclePending; }

public slots:
  void handleMousePressed(const QPoint &pt, int state, int button) override;
  void handleMouseReleased(const QPoint &pt, int state, int button) override;
  void handleMouseMoved(const QPoint &pt, int state, int buttons) override;
  void handleMouseClicked(const QPoint &pt, int state, int button) override;

protected:
  bool isStateAccepted(int state) const;
  /// Whether the object is protected as map data.
  bool isDataItem(KxQMapCoordItem *item);

private:
  QPointer<KxQMapViewWidget> myView;
  int myButton;
  int myState;
  bool myIsSelectOnPress;
  bool myIsDragging;
  bool myIsMoveNotBegun;
  bool myIsCyclePending;
  QPointF myStartPoint;
  QPointF myLastPoint;
  int myPushedX;
  int myPushedY;
  QPointer<FWEUndoStack> myMacroStack;
};

#endif // FWEMAPVIEWMOUSEITEMMOVEHANDLER_H
