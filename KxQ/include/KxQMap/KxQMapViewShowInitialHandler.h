#ifndef KXQMAPVIEWSHOWINITIALHANDLER_H
#define KXQMAPVIEWSHOWINITIALHANDLER_H

#include "KxQCore/KxQDoubleRect.h"
#include "KxQMap/KxQMapViewHandler.h"

class KxQMapView;

/// Fits the map into the view once, on the first show with a view larger
/// than 100 x 100 pixels.
class KxQMapViewShowInitialHandler : public KxQMapViewHandler
{
  Q_OBJECT

public:
  KxQMapViewShowInitialHandler(KxQMapView *view, const KxQDoubleRect &initialRect, double ratio);
  ~KxQMapViewShowInitialHandler() override;

  virtual void handleShown(QObject *src);
  bool isDone() const { return myIsDone; }

public slots:
  virtual void handleShown();

private:
  KxQMapView *myView;
  KxQDoubleRect myInitialRect;
  double myRatio;
  bool myIsDone;
};

#endif // KXQMAPVIEWSHOWINITIALHANDLER_H
