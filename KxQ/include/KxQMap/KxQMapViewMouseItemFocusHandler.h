#ifndef KXQMAPVIEWMOUSEITEMFOCUSHANDLER_H
#define KXQMAPVIEWMOUSEITEMFOCUSHANDLER_H

#include "KxQMap/KxQMapViewMouseHandler.h"

/// Makes the coordinate item under a still mouse the view's focus item.
class KxQMapViewMouseItemFocusHandler : public KxQMapViewMouseHandler
{
  Q_OBJECT

public:
  KxQMapViewMouseItemFocusHandler(KxQMapView *view, QObject *parent = nullptr,
                                  const char *name = nullptr);
  ~KxQMapViewMouseItemFocusHandler() override;

public slots:
  void handleMouseMoved(const QPoint &pt, int state, int buttons) override;

private:
  KxQMapView *myView;
};

#endif // KXQMAPVIEWMOUSEITEMFOCUSHANDLER_H
