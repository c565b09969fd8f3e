#ifndef KXQMAPPOSELITE_H
#define KXQMAPPOSELITE_H

#include "KxQMap/KxQMapPose.h"

/// A pose without a name label that always shows its tool tip and is not
/// raised when selected.
class KxQMapPoseLite : public KxQMapPose
{
  Q_OBJECT

public:
  KxQMapPoseLite(KxQCoordDataSubject *subject, KxQMapItemUserPrefs *prefs, KxQMap *map, int layerId,
                 bool isLazySubjectUpdate = false);
  ~KxQMapPoseLite() override;

  bool isRaisedWhenActive() override;
  QString shapeId() override;
  bool hasToolTipText() override;
  bool isToolTipShown() override;
  KxQMapCoordItem *clone(KxQCoordDataSubject *subject) override;
  bool isNameShown() override;
  /// Showing the name is not supported.
  void setNameShown(bool isShown) override;
  bool isLabelDrawn() override;
  void drawLabel(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter,
                 int level) override;
};

#endif // KXQMAPPOSELITE_H
