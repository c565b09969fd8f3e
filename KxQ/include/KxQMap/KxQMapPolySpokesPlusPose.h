#ifndef KXQMAPPOLYSPOKESPLUSPOSE_H
#define KXQMAPPOLYSPOKESPLUSPOSE_H

#include "KxQMap/KxQMapPolyItem.h"

#include <vector>

/// A polygon-plus-pose object: a spoke from the pose to every point (each
/// can be hidden), a square at the pose and a heading mark.
class KxQMapPolySpokesPlusPose : public KxQMapPolyItem
{
  Q_OBJECT

public:
  KxQMapPolySpokesPlusPose(KxQCoordDataSubject *subject, KxQMapItemUserPrefs *prefs, KxQMap *map,
                           int layerId);
  ~KxQMapPolySpokesPlusPose() override;

  void paintWithState(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter,
                      int level) override;
  void draw(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter, int level) override;
  void calcBoundingRect() override;
  using KxQMapPolyItem::intersects;
  bool intersects(const KxQDoubleRect &rect) override;
  QString shapeId() override;
  QString toolTipText() override;
  KxQMapCoordItem *clone(KxQCoordDataSubject *subject) override;
  void drawShape(const QPointF &center, double width, int pixelWidth, QPainter *painter, int level,
                 int renderHint) override;
  void updateFromSubject() override;

  virtual bool isIndexVisible(int index);
  virtual void setIndexVisible(int index, bool isVisible);
  virtual void setAllIndexesVisible(bool isVisible);
  virtual void drawPoseGlyph(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter,
                             int level);
  virtual void drawHeading(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter,
                           int level);

  KxQDoubleRect glyphRect() const { return myGlyphRect; }

public slots:
  void handlePrefsChanged() override;

private:
  void rebuildVisibleSpokes();

  int mySpokeWidth;
  double myPoseX;
  double myPoseY;
  bool myHasPose;
  double myHeading;
  QColor myHeadingColor;
  QColor myOutlineColor;
  int myGlyphBrushStyle;
  int myGlyphSize;
  int myMinHeadingSize;
  KxQDoubleRect myGlyphRect;
  std::vector<bool> mySpokeVisibility;
  bool myIsSpokesDirty;
  QPolygon myVisibleSpokes;
};

#endif // KXQMAPPOLYSPOKESPLUSPOSE_H
