#ifndef KXQMAPVIEWKEYZOOMHANDLER_H
#define KXQMAPVIEWKEYZOOMHANDLER_H

#include "KxQMap/KxQMapViewKeyHandler.h"

/// Zooms about the view's centre by 1.1 or 0.9 per key press.
class KxQMapViewKeyZoomHandler : public KxQMapViewKeyHandler
{
  Q_OBJECT

public:
  KxQMapViewKeyZoomHandler(KxQMapView *view, int zoomInKey, int zoomInModifiers, int zoomOutKey,
                           int zoomOutModifiers, int modifierMask);
  ~KxQMapViewKeyZoomHandler() override;

  virtual void handleKeyPressed(QObject *src, const QString &text, int state, int key);

public slots:
  void handleKeyPressed(const QString &text, int state, int key) override;

private:
  KxQMapView *myView;
  int myModifierMask;
  int myZoomInKey;
  int myZoomInModifiers;
  int myZoomOutKey;
  int myZoomOutModifiers;
};

#endif // KXQMAPVIEWKEYZOOMHANDLER_H
