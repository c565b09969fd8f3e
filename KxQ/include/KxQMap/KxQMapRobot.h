#ifndef KXQMAPROBOT_H
#define KXQMAPROBOT_H

#include "KxQMap/KxQMapPose.h"

#include <QColor>
#include <QPixmap>

class KxQRobotData;

/// A connected robot live on the map: its body to scale from the robot's
/// dimensions, turned to its heading, a heading line and its name in a
/// rounded box beside it. The label is rendered into a pixmap once per
/// scale, not laid out on every position update.
class KxQMapRobot : public KxQMapPose
{
  Q_OBJECT

public:
  KxQMapRobot(KxQCoordDataSubject *robotData, KxQMapItemUserPrefs *prefs, KxQMap *map, int layerId);
  ~KxQMapRobot() override;

  virtual KxQRobotData *robotData();
  virtual double robotWidth();
  virtual double robotLength();
  virtual double robotLengthFront();
  virtual double robotLengthRear();
  virtual int bodyShape();
  /// The robot's position (map millimetres).
  virtual QPointF position();
  virtual double minPixelSize();
  virtual void setRobotWidth(double w);
  virtual void setRobotLength(double len);
  virtual void setBodyShape(int shape);
  virtual void drawHalo(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter);
  virtual void drawGlow(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter);
  virtual void drawBody(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter, int level);
  virtual void renderLabelPixmap(KxQMapView *view, const QRect &box, int level);

  void paintWithState(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter,
                      int level) override;
  void draw(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter, int level) override;
  void calcBoundingRect() override;
  using KxQMapPose::intersects;
  /// The glyph rectangle only.
  bool intersects(const KxQDoubleRect &rect, KxQMapView *view, bool isComputed = false) override;
  /// False: the robot widens its bounds in place, not by assignment.
  bool isHitWithinBounds() override;
  bool isRaisedWhenActive() override;
  void setVisible(bool isVisible) override;
  void setEnabled(bool isEnabled, bool redraw) override;
  void setMarked(bool isMarked, bool redraw) override;
  bool hasToolTipText() override;
  bool isToolTipShown() override;
  QString toolTipText() override;
  KxQMapCoordItem *clone(KxQCoordDataSubject *subject) override;
  void drawShape(const QPointF &center, double width, int pixelWidth, QPainter *painter, int level,
                 int renderHint) override;
  void updateFromSubject() override;
  void computeBoundingRect() override;
  void updateLabel() override;
  int labelMargin() override;

  QColor haloColor() const { return myHaloColor; }
  const QPixmap &labelPixmap() const { return myLabelPixmap; }
  /// How often the label pixmap was rendered.
  int labelRenderCount() const { return myLabelRenderCount; }

signals:
  void positionChanged();

public slots:
  void handleDataInitialized() override;
  void handleSubjectChanged() override;

private:
  /// Takes the dimensions of the robot data when they are usable.
  void takeDimensions(int minimum);

  QString myRobotName;
  QString myRobotSubType;
  QString myToolTipCache;
  int myBodyShape;
  double myRobotWidth;
  double myRobotLength;
  double myRobotLengthFront;
  double myRobotLengthRear;
  double myLastPixmapScaleX;
  double myLastPixmapScaleY;
  QPixmap myLabelPixmap;
  int myOversizeCount;
  QColor myHaloColor;
  int myLabelRenderCount;
};

#endif // KXQMAPROBOT_H
