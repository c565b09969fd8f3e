#ifndef KXQMAPPOSE_H
#define KXQMAPPOSE_H

#include "KxQMap/KxQMapCoordItem.h"

#include <QFont>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>

class KxQPoseData;
class QTextLayout;

/// A map object at one pose (goals, docks, locations): a glyph of a fixed
/// size in map millimetres, a heading mark and the object's name as a label.
/// This class draws the plain glyph, a filled square.
class KxQMapPose : public KxQMapCoordItem
{
  Q_OBJECT

public:
  KxQMapPose(KxQCoordDataSubject *subject, KxQMapItemUserPrefs *prefs, KxQMap *map, int layerId,
             bool isLazySubjectUpdate = false);
  ~KxQMapPose() override;

  static int poseCount();
  /// Measures the labels of items about to be made in the given font on a
  /// worker, so that making them finds their measures ready; the work is
  /// dropped by stopMeasuringLabelsAhead.
  static void measureLabelsAhead(const QFont &font, const QStringList &labels);
  static void stopMeasuringLabelsAhead();
  /// Forgets the labels measured so far, once no map needs them (an item
  /// keeps its own measure): a closed map's labels would stay else. The
  /// texts are freed on a worker, then afterwards runs there.
  static void dropLabelMeasures(const std::function<void()> &afterwards = {});
  /// Labels measured and kept, over all fonts.
  static int labelMeasureCount();

  void paintWithState(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter,
                      int level) override;
  void draw(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter, int level) override;
  void calcBoundingRect() override;
  bool isViewDependent() override;
  using KxQMapCoordItem::boundingRect;
  KxQDoubleRect boundingRect(KxQMapView *view) override;
  using KxQMapCoordItem::intersects;
  bool intersects(const KxQDoubleRect &rect, KxQMapView *view, bool isComputed = false) override;
  /// True: every hit lies within the bounds, which hold glyph and label.
  bool isHitWithinBounds() override;
  bool isInside(const KxQDoubleRect &rect) override;
  bool isRaisedWhenActive() override;
  QString shapeId() override;
  bool isToolTipShown() override;
  KxQMapCoordItem *clone(KxQCoordDataSubject *subject) override;
  void drawShape(const QPointF &center, double width, int pixelWidth, QPainter *painter, int level,
                 int renderHint) override;
  void updateFromSubject() override;

  virtual void drawGlyph(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter, int level);
  virtual bool isNameShown();
  virtual void setNameShown(bool isShown);
  virtual bool isLabelDrawn();
  virtual QFont labelFont();
  virtual void computeBoundingRect();
  virtual void addLabelToBoundingRect();
  /// Glyph plus, when asked, label, in map units.
  virtual KxQDoubleRect fullRect(KxQMapView *view, bool withLabel);
  virtual KxQPoseData *poseData();
  virtual void drawHeading(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter,
                           int level);
  virtual void updateLabel();
  virtual void drawLabel(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter, int level);
  virtual void drawScaledLabel(KxQMapView *view, const QPointF &point, QPainter *painter, int level,
                               bool fillWhenSelected, bool fillOnly, const QColor &fillColor,
                               int margin);
  virtual void drawFixedLabel(KxQMapView *view, const QPointF &point, QPainter *painter, int level);
  virtual void computeLabelScreenRect(KxQMapView *view);
  virtual void drawSelectionBox(KxQMapView *view, QPainter *painter, const QColor &color);
  /// At or below this width in pixels the glyph shapes draw simplified.
  virtual int glyphDetailPixels();
  virtual QColor outlineColor();
  virtual int labelMargin();
  virtual void setLabelBold(bool isBold);

  double x() const { return myX; }
  double y() const { return myY; }
  bool hasHeading() const { return myHasHeading; }
  double heading() const { return myHeading; }
  int size() const { return mySize; }
  QString label() const { return myLabel; }
  KxQDoubleRect glyphRect() const { return myGlyphRect; }
  KxQDoubleRect labelRect() const { return myLabelRect; }
  KxQDoubleRect labelScreenRect() const { return myLabelScreenRect; }
  bool isLabelScreenRectUsed() const { return myIsLabelScreenRectUsed; }

public slots:
  void handlePrefsChanged() override;

protected:
  /// The label's width and height (max - min + 1).
  double labelWidth() const;
  double labelHeight() const;
  /// How far the label's ink starts right of the text's origin (map units;
  /// negative when the first glyph reaches left of it). Text is drawn that
  /// much further left so that its ink fills the label rectangle exactly.
  double labelBearing() const;
  void dropTextLayout();
  /// The map rectangle that holds the ink of the label drawn unrotated
  /// through the map's transform, laid out (anti-aliased) or as plain text.
  KxQDoubleRect labelInkRect(bool isLaidOut) const;
  /// The label laid out once for anti-aliased drawing.
  QTextLayout *textLayout();

  double myX;
  double myY;
  bool myHasHeading;
  double myHeading;
  int myBrushStyle;
  int mySize;
  int myMinGlyphPixels;
  QString myLabel;
  bool myIsPrimaryBrighter;
  bool myIsNameShown;
  KxQDoubleRect myGlyphRect;
  KxQDoubleRect myLabelRect;
  bool myIsLabelScreenRectUsed;
  KxQDoubleRect myLabelScreenRect;
  bool myIsLabelDrawn;
  KxQDoubleRect mySelectionRect;
  int myMinLabelPixels;
  QFont myLabelFont;
  bool myIsScalable;
  QTextLayout *myTextLayout;
  // The label's measure, kept while its text and font stay.
  QString myMeasuredLabel;
  QFont myMeasuredLabelFont;
  QRect myMeasuredLabelBounds;
  int myMeasuredLabelLeading = 0;
  int myMeasuredLabelAscent = 0;
  /// The transform (KxQMapView::transformSerial) the label's screen state
  /// was computed for: a view drawn from a picture of its items paints none.
  quint64 myLabelViewSerial = 0;
};

#endif // KXQMAPPOSE_H
