#ifndef KXQMAPVIEWWHEELZOOMHANDLER_H
#define KXQMAPVIEWWHEELZOOMHANDLER_H

#include "KxQMap/KxQMapViewHandler.h"

#include <QPoint>

class KxQMapView;

/// Zooms by 1.2 or 0.8 per whole wheel step while the view has the focus.
/// Deltas below a step (touchpads) are added up until they make one.
class KxQMapViewWheelZoomHandler : public KxQMapViewHandler
{
  Q_OBJECT

public:
  KxQMapViewWheelZoomHandler(KxQMapView *view, bool isZoomAtCursor, int modifiers);
  ~KxQMapViewWheelZoomHandler() override;

  virtual void handleWheeled(QObject *src, const QPoint &pt, int state, int delta);

public slots:
  virtual void handleWheeled(const QPoint &pt, int state, int delta);

private:
  KxQMapView *myView;
  bool myIsZoomAtCursor;
  int myModifiers;
  int myPendingDelta;
};

#endif // KXQMAPVIEWWHEELZOOMHANDLER_H
