#ifndef FWEMAPVIEWMOUSEITEMADDEDITHANDLER_H
#define FWEMAPVIEWMOUSEITEMADDEDITHANDLER_H

#include "KxQMap/KxQMapViewMouseHandler.h"

#include <QPointer>

class FWEMapViewMouseItemAddHandler;
class FWEMapViewMouseItemMoveHandler;
class FWEMapViewMouseItemResizeHandler;
class KxQMapViewWidget;

/// The left button of the add-item mode: a press on the handles or body
/// of the only selected object resizes or moves it; anywhere else a new
/// object of the type is placed.
class FWEMapViewMouseItemAddEditHandler : public KxQMapViewMouseHandler
{
  Q_OBJECT

public:
  FWEMapViewMouseItemAddEditHandler(const QString &typeName, QObject *mapWindow,
                                    KxQMapViewWidget *view, int button, int state, int altState,
                                    QObject *parent = nullptr, const char *name = nullptr);
  ~FWEMapViewMouseItemAddEditHandler() override;

  void connectToView(KxQMapView *view) override;
  void disconnectFromView(KxQMapView *view) override;

  virtual bool isValid();
  virtual bool isReady();
  virtual KxQMapViewWidget *mapView();

  FWEMapViewMouseItemAddHandler *addHandler() const { return myAddHandler; }
  FWEMapViewMouseItemResizeHandler *resizeHandler() const { return myResizeHandler; }
  FWEMapViewMouseItemMoveHandler *moveHandler() const { return myMoveHandler; }
  KxQMapViewMouseHandler *currentHandler() const { return myCurrentHandler.data(); }

signals:
  void mouseActionFinished();

public slots:
  void handleMousePressed(const QPoint &pt, int state, int button) override;
  void handleMouseReleased(const QPoint &pt, int state, int button) override;
  void handleMouseMoved(const QPoint &pt, int state, int buttons) override;
  void handleMouseDoubleClicked(const QPoint &pt, int state, int button) override;
  void handleMouseLeft() override;
  void handleMouseEntered() override;
  /// A view that loses the focus mid-gesture loses its release too.
  virtual void handleFocusChanged(bool hasFocus);

private:
  void endGestures();

  QPointer<QObject> myMapWindowPtr;
  QPointer<KxQMapViewWidget> myViewPtr;
  int myButton;
  int myState;
  QPointer<KxQMapViewMouseHandler> myCurrentHandler;
  FWEMapViewMouseItemResizeHandler *myResizeHandler;
  FWEMapViewMouseItemMoveHandler *myMoveHandler;
  FWEMapViewMouseItemAddHandler *myAddHandler;
};

#endif // FWEMAPVIEWMOUSEITEMADDEDITHANDLER_H
