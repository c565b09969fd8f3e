#ifndef KXQMAPGOAL_H
#define KXQMAPGOAL_H

#include "KxQMap/KxQMapPose.h"

class KxQGoalData;

/// The item of a goal: it keeps the goal's identity in the map (layer,
/// selection, subject) and lets its draw item, a pose item of any shape,
/// draw, answer hit tests and give the tool tip.
class KxQMapGoal : public KxQMapPose
{
  Q_OBJECT

public:
  /// Takes the draw item (deleted later with the goal); the prefs are the
  /// draw item's.
  KxQMapGoal(KxQCoordDataSubject *subject, KxQMapPose *drawItem, KxQMap *map, int layerId);
  ~KxQMapGoal() override;

  void paintWithState(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter,
                      int level) override;
  void calcBoundingRect() override;
  using KxQMapPose::boundingRect;
  KxQDoubleRect boundingRect(KxQMapView *view) override;
  using KxQMapPose::intersects;
  bool intersects(const KxQDoubleRect &rect, KxQMapView *view, bool isComputed = false) override;
  /// The draw item's: the goal's bounds are its bounds (mirrored).
  bool isHitWithinBounds() override;
  bool isInside(const KxQDoubleRect &rect) override;
  void setVisible(bool isVisible) override;
  void setSelected(bool isSelected, bool redraw) override;
  void setHighlighted(bool isHighlighted, bool redraw) override;
  bool hasToolTipText() override;
  bool isToolTipShown() override;
  QString toolTipText() override;
  void setPrefs(KxQMapItemUserPrefs *prefs) override;
  KxQMapCoordItem *clone(KxQCoordDataSubject *subject) override;
  void updateFromSubject() override;
  bool isNameShown() override;
  void setNameShown(bool isShown) override;
  bool isLabelDrawn() override;
  QFont labelFont() override;

  virtual KxQGoalData *goalData();
  KxQMapPose *drawItem() const { return myDrawItem; }

private:
  KxQMapPose *myDrawItem;
};

#endif // KXQMAPGOAL_H
