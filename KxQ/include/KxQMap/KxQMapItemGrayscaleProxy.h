#ifndef KXQMAPITEMGRAYSCALEPROXY_H
#define KXQMAPITEMGRAYSCALEPROXY_H

#include "KxQMap/KxQMapItemProxy.h"

/// Draws its real item in grey in the fleet view (view kind 1), in its own
/// colours everywhere else. Robot items are never greyed.
class KxQMapItemGrayscaleProxy : public KxQMapItemProxy
{
  Q_OBJECT

public:
  KxQMapItemGrayscaleProxy(KxQCoordDataSubject *subject, KxQMapCoordItem *prototype, KxQMap *map,
                           int layerId);
  ~KxQMapItemGrayscaleProxy() override;

  /// (11 r + 16 g + 5 b) >> 5.
  static int grayLevel(const QColor &color);

  void paintWithState(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter,
                      int level) override;
  void paintOutlineWithState(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter,
                             int level) override;
  bool isDecoratedInView(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter) override;
  KxQMapCoordItem *clone(KxQCoordDataSubject *subject) override;
  bool setRealItem(KxQMapCoordItem *item) override;

public slots:
  void handlePrefsChanged() override;

private:
};

#endif // KXQMAPITEMGRAYSCALEPROXY_H
