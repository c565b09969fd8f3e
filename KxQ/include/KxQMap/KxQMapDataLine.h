#ifndef KXQMAPDATALINE_H
#define KXQMAPDATALINE_H

#include "KxQMap/KxQMapLine.h"

/// The item of a map data line: every data line is drawn in one shared
/// colour.
class KxQMapDataLine : public KxQMapLine
{
  Q_OBJECT

public:
  KxQMapDataLine(KxQCoordDataSubject *subject, KxQMapItemUserPrefs *prefs, KxQMap *map,
                 int layerId);
  ~KxQMapDataLine() override;

  static QColor dataLineColor();
  static void setDataLineColor(const QColor &color);

  void paintWithState(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter,
                      int level) override;
  KxQMapCoordItem *clone(KxQCoordDataSubject *subject) override;
};

#endif // KXQMAPDATALINE_H
