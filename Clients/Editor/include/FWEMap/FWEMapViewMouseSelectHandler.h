#ifndef FWEMAPVIEWMOUSESELECTHANDLER_H
#define FWEMAPVIEWMOUSESELECTHANDLER_H

#include "KxQMap/KxQMapViewMouseHandler.h"

#include <QPointer>

class FWEMapViewMouseItemMoveHandler;
class KxQMapViewWidget;

/// The left button of the select mode: a press picks the sub-handler that
/// serves the gesture (a decorator's handle resizes, an editable object
/// moves, empty map selects by marquee) and the rest of the gesture goes
/// to it.
class FWEMapViewMouseSelectHandler : public KxQMapViewMouseHandler
{
  Q_OBJECT

public:
  FWEMapViewMouseSelectHandler(KxQMapViewWidget *view, bool isSelectAllowed, int button, int state,
                               int altState, QObject *parent = nullptr, const char *name = nullptr);
  ~FWEMapViewMouseSelectHandler() override;

  void connectToView(KxQMapView *view) override;
  void disconnectFromView(KxQMapView *view) override;

  KxQMapViewMouseHandler *currentHandler() const { return myCurrentHandler.data(); }
  FWEMapViewMouseItemMoveHandler *moveHandler() const { return myMoveHandler; }
  /// The sub-handlers of a decorator press and of an empty press, set by
  /// the handlers that serve them; null until then.
  void setResizeHandler(KxQMapViewMouseHandler *handler);
  void setMarqueeHandler(KxQMapViewMouseHandler *handler);
  KxQMapViewMouseHandler *resizeHandler() const { return myResizeHandler.data(); }
  KxQMapViewMouseHandler *marqueeHandler() const { return myMarqueeHandler.data(); }
  bool isSelectAllowed() const { return myIsSelectAllowed; }
  int alternativeState() const { return myAltState; }

signals:
  void mouseActionFinished();

public slots:
  virtual KxQMapViewWidget *mapView();
  void handleMousePressed(const QPoint &pt, int state, int button) override;
  void handleMouseReleased(const QPoint &pt, int state, int button) override;
  void handleMouseMoved(const QPoint &pt, int state, int buttons) override;
  void handleMouseClicked(const QPoint &pt, int state, int button) override;
  void handleMouseDoubleClicked(const QPoint &pt, int state, int button) override;
  void handleMouseLeft() override;
  void handleMouseEntered() override;
  /// A view that loses the focus mid-drag loses its release too.
  virtual void handleFocusChanged(bool hasFocus);
  /// Ends the gesture of the last press where it stands (its step closed):
  /// another handler took the press over.
  void endGestures();

private:
  QPointer<KxQMapViewWidget> myView;
  bool myIsSelectAllowed;
  int myButton;
  int myState;
  int myAltState;
  QPointer<KxQMapViewMouseHandler> myCurrentHandler;
  QPointer<KxQMapViewMouseHandler> myResizeHandler;
  FWEMapViewMouseItemMoveHandler *myMoveHandler;
  QPointer<KxQMapViewMouseHandler> myMarqueeHandler;
};

#endif // FWEMAPVIEWMOUSESELECTHANDLER_H
