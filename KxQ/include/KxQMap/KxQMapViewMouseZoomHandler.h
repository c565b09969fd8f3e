#ifndef KXQMAPVIEWMOUSEZOOMHANDLER_H
#define KXQMAPVIEWMOUSEZOOMHANDLER_H

#include "KxQMap/KxQMapViewMouseHandler.h"

/// Zooms by 1.1^8 or 0.9^8 on a click with the zoom modifier, about the
/// cursor (or the centre while a robot is followed).
class KxQMapViewMouseZoomHandler : public KxQMapViewMouseHandler
{
  Q_OBJECT

public:
  KxQMapViewMouseZoomHandler(KxQMapView *view, bool isZoomAtCursor, int zoomInButton,
                             int zoomOutButton, QObject *parent = nullptr,
                             const char *name = nullptr);
  ~KxQMapViewMouseZoomHandler() override;

  virtual void handleMousePressed(QObject *src, const QPoint &pt, int state, int button);
  virtual void handleMouseReleased(QObject *src, const QPoint &pt, int state, int button);

public slots:
  void handleMousePressed(const QPoint &pt, int state, int button) override;
  void handleMouseReleased(const QPoint &pt, int state, int button) override;

private:
  KxQMapView *myView;
  bool myIsZoomAtCursor;
  int myZoomInButton;
  int myZoomOutButton;
  bool myIsArmed;
  int myModifiers;
};

#endif // KXQMAPVIEWMOUSEZOOMHANDLER_H
