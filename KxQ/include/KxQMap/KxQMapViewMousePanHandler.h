#ifndef KXQMAPVIEWMOUSEPANHANDLER_H
#define KXQMAPVIEWMOUSEPANHANDLER_H

#include "KxQMap/KxQMapViewMouseHandler.h"

/// Pans the view by dragging with one button: the map follows the cursor.
class KxQMapViewMousePanHandler : public KxQMapViewMouseHandler
{
  Q_OBJECT

public:
  KxQMapViewMousePanHandler(KxQMapView *view, int button, int modifiers);
  ~KxQMapViewMousePanHandler() override;

  virtual void handleMousePressed(QObject *src, const QPoint &pt, int state, int button);
  virtual void handleMouseReleased(QObject *src, const QPoint &pt, int state, int button);
  virtual void handleMouseMoved(QObject *src, const QPoint &pt, int state, int buttons);

public slots:
  void handleMousePressed(const QPoint &pt, int state, int button) override;
  void handleMouseReleased(const QPoint &pt, int state, int button) override;
  void handleMouseMoved(const QPoint &pt, int state, int buttons) override;

private:
  KxQMapView *myView;
  int myButton;
  int myModifiers;
  bool myIsDragging;
  QPoint myLastPixel;
};

#endif // KXQMAPVIEWMOUSEPANHANDLER_H
