#ifndef KXQMAPTILE_H
#define KXQMAPTILE_H

#include "KxQMap/KxQMapItem.h"

#include <QPolygon>
#include <QRect>
#include <QVector>

#include <memory>

class KxQMapLineCut;

/// A copy of what a tile draws, for drawing it away from the tile (on a
/// worker thread): the points share the tile's data until it changes.
struct KxQMapTileSketch
{
  enum Kind
  {
    POINTS,
    LINES,
    COMPOSITE
  };
  Kind kind = POINTS;
  bool isCleared = false;
  bool isVisible = true;
  bool hasErasedPoints = false;
  int resolution = 0;
  /// The tile's extent; a composite's larger side.
  double extent = 0;
  /// The bounding rectangle as drawn at the coarse levels.
  QRect box;
  QPolygon points;
  QVector<KxQMapTileSketch> subTiles;
  /// A cut line tile's shared lines, the numbers of its own and its cell
  /// (in place of points).
  std::shared_ptr<const KxQMapLineCut> lineCut;
  QVector<int> lineNumbers;
  int column = 0;
  int row = 0;
};

/// The scan points of one cell of the scene's tile grid, drawn quickly at
/// every resolution level; erased points are kept for undo.
class KxQMapTile : public KxQMapItem
{
  Q_OBJECT

public:
  /// A resolution below -1 is reported; -1 and below become 0.
  KxQMapTile(const KxQDoubleRect &cellRect, int resolution, int layerId, const QString &name);
  ~KxQMapTile() override;

  static int tileCount();
  /// Number of drawPoints calls.
  static int paintCount();
  static QColor defaultColor();
  static void setDefaultColor(const QColor &color);

  /// From the view's tile cache when it holds this tile's picture for the
  /// painter's state, else drawn directly.
  void draw(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter, int level) override;
  /// Draws the tile itself, never from a cache.
  virtual void drawUncached(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter,
                            int level);
  /// What drawUncached would draw, as data.
  virtual KxQMapTileSketch sketch();
  /// Draws a sketch as drawUncached draws its tile at the given zoom.
  static void drawSketch(const KxQMapTileSketch &sketch, QPainter *painter, int level, double zoom);
  /// Grows with every change of what the tile draws.
  virtual quint64 revision();
  /// Unique among the tiles made in this process.
  quint64 serial() const { return mySerial; }
  void setVisible(bool isVisible) override;
  void calcBoundingRect() override;
  QColor color() override;
  void setColor(QColor color) override;
  void accept(KxQMapItemVisitor *visitor) override;

  virtual void finishPoints();
  virtual int pointCount();
  /// Room for that many points, so that adding them grows the list once.
  void reservePoints(int count) { myPoints.reserve(count); }
  virtual bool addPoint(const QPoint &point, bool updateBounds);
  virtual bool addLine(const QPoint &start, const QPoint &end, bool updateBounds);
  virtual KxQDoubleRect cellRect();
  virtual QPolygon points();
  virtual QPolygon erasedPoints();
  virtual QPolygon pointsInRect(const KxQDoubleRect &rect, bool visibleOnly);
  virtual int hidePoints(const QPolygon &points);
  virtual void hideAllPoints();
  virtual void clearHiddenPoints();
  virtual int restorePoints(const QPolygon &points);
  virtual void restoreAllPoints();
  virtual int clear();
  virtual bool nearestPoint(QPoint *point, double *distance, const QPointF &position,
                            bool includeErased, bool manhattan);
  virtual bool isSplittable();
  virtual void drawPoints(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter, int level,
                          bool skipTiny);
  virtual int transferPoints(const QPolygon &points, QPolygon &from, QPolygon &to);

  QString name() const { return myName; }
  int resolution() const { return myResolution; }
  double extent() const { return myExtent; }

protected:
  /// A composite keeps its plain sub-tiles as records and makes tiles of
  /// them when asked for.
  friend class KxQMapTileComposite;

  /// The points at a level; scaledExtent is the extent in pixels (read at
  /// levels 4 and 5 only).
  static void paintPoints(const QPolygon &points, const QRect &box, int resolution,
                          QPainter *painter, int level, double scaledExtent, bool skipTiny);
  /// paintPoints, counted as one tile painted.
  static void paintCounted(const QPolygon &points, const QRect &box, int resolution,
                           QPainter *painter, int level, double scaledExtent, bool skipTiny);
  /// The bounds of points as a tile keeps them (empty: a null rectangle).
  static KxQDoubleRect boundsOf(const QPolygon &points);
  /// The smaller side of bounds plus 1.
  static double extentOf(const KxQDoubleRect &bounds);
  /// The given points that lie in bounds and in from, moved to to.
  static int movePoints(const QPolygon &points, const KxQDoubleRect &bounds, QPolygon &from,
                        QPolygon &to);
  /// The points (and unless visibleOnly the erased ones) in rect.
  static QPolygon collectInRect(const QPolygon &points, const QPolygon &erased,
                                const KxQDoubleRect &bounds, const KxQDoubleRect &rect,
                                bool visibleOnly);
  /// The point of the lists nearest to position.
  static bool nearestOf(const QPolygon &points, const QPolygon *erased, QPoint *point,
                        double *distance, const QPointF &position, bool manhattan);
  void calcExtent();
  void growBounds(const QPoint &point);

  QString myName;
  QPolygon myPoints;
  KxQDoubleRect myCellRect;
  double myExtent;
  int myResolution;
  QPolygon myErasedPoints;
  bool myIsCleared;
  QColor myColor;
  quint64 myRevision = 0;
  quint64 mySerial;
};

#endif // KXQMAPTILE_H
