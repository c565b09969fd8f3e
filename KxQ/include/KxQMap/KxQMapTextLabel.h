#ifndef KXQMAPTEXTLABEL_H
#define KXQMAPTEXTLABEL_H

#include "KxQMap/KxQMapPose.h"

/// A pose drawn as its label alone, at every zoom.
class KxQMapTextLabel : public KxQMapPose
{
  Q_OBJECT

public:
  KxQMapTextLabel(KxQCoordDataSubject *subject, KxQMapItemUserPrefs *prefs, KxQMap *map,
                  int layerId);
  ~KxQMapTextLabel() override;

  void draw(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter, int level) override;
  QString shapeId() override;
  KxQMapCoordItem *clone(KxQCoordDataSubject *subject) override;

public slots:
  void handlePrefsChanged() override;
};

#endif // KXQMAPTEXTLABEL_H
