#ifndef KXQMAPVIEWMOUSEHANDLER_H
#define KXQMAPVIEWMOUSEHANDLER_H

#include "KxQMap/KxQMapViewHandler.h"

#include <QPoint>

class KxQMapView;

/// A handler of the view's seven mouse signals; connecting again replaces
/// the earlier connections.
class KxQMapViewMouseHandler : public KxQMapViewHandler
{
  Q_OBJECT

public:
  explicit KxQMapViewMouseHandler(QObject *parent = nullptr, const char *name = nullptr);
  ~KxQMapViewMouseHandler() override;

  virtual void setConnectedToView(KxQMapView *view, bool isConnected);
  virtual void connectToView(KxQMapView *view);
  virtual void disconnectFromView(KxQMapView *view);

public slots:
  virtual void handleMousePressed(const QPoint &pt, int state, int button);
  virtual void handleMouseReleased(const QPoint &pt, int state, int button);
  virtual void handleMouseMoved(const QPoint &pt, int state, int buttons);
  virtual void handleMouseClicked(const QPoint &pt, int state, int button);
  virtual void handleMouseDoubleClicked(const QPoint &pt, int state, int button);
  virtual void handleMouseLeft();
  virtual void handleMouseEntered();
};

#endif // KXQMAPVIEWMOUSEHANDLER_H
