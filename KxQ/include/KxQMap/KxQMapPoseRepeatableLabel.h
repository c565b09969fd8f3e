#ifndef KXQMAPPOSEREPEATABLELABEL_H
#define KXQMAPPOSEREPEATABLELABEL_H

#include "KxQMap/KxQMapPose.h"

/// A pose drawn as its heading line and a label showing the object's
/// description (which, unlike a name, may repeat); no glyph.
class KxQMapPoseRepeatableLabel : public KxQMapPose
{
  Q_OBJECT

public:
  KxQMapPoseRepeatableLabel(KxQCoordDataSubject *subject, KxQMapItemUserPrefs *prefs, KxQMap *map,
                            int layerId, bool isLazySubjectUpdate = false);
  ~KxQMapPoseRepeatableLabel() override;

  QString shapeId() override;
  /// The subject's description; null without subject.
  QString toolTipText() override;
  KxQMapCoordItem *clone(KxQCoordDataSubject *subject) override;
  void drawGlyph(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter,
                 int level) override;
  void updateLabel() override;
};

#endif // KXQMAPPOSEREPEATABLELABEL_H
