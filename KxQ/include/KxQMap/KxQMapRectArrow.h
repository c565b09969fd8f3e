#ifndef KXQMAPRECTARROW_H
#define KXQMAPRECTARROW_H

#include "KxQMap/KxQMapRectPolyPattern.h"

#include <QGradient>
#include <QMap>

/// An area with rows of arrows along its longer side: full arrows when
/// large enough on screen, sparser heads when smaller. Fill mode 0
/// outlines them, 1 fills them, 2 fills them with a gradient from the
/// secondary colour to the translucent main colour.
class KxQMapRectArrow : public KxQMapRectPolyPattern
{
  Q_OBJECT

public:
  KxQMapRectArrow(KxQCoordDataSubject *subject, KxQMapItemUserPrefs *prefs, KxQMap *map,
                  int layerId, int fillMode, bool isForward, bool init = true);
  ~KxQMapRectArrow() override;

  void setColor(QColor color) override;
  QString shapeId() override;
  void setColors(QColor color, QColor secondaryColor, QColor tertiaryColor) override;
  KxQMapCoordItem *clone(KxQCoordDataSubject *subject) override;
  void updateFromSubject() override;
  bool isPathVisible(int index, int pixelSize, double scale) override;
  QPen createPathPen(KxQMapView *view, int level, int index, int pixelSize, double scale) override;
  QBrush pathBrushInView(int index, int pixelSize, KxQMapView *view) override;
  QList<QPainterPath> createPaths(const KxQDoubleRect &localRect) override;
  QPolygonF pattern(const KxQDoubleRect &localRect) override;

  /// An arrow in a band: the head, with the shaft, pointing along +x (or
  /// -x); never longer than 1.5 times the band's height.
  virtual QPolygonF arrowPolygon(const KxQDoubleRect &band, bool withShaft, bool isForward);
  virtual void createGradients();
  virtual void createGradient(int index, const KxQDoubleRect &rect, bool isPathColorAtLowY);
  virtual QGradient gradient(int index);
  virtual bool isPathColorAtLowY(int index);
  /// The part of the local rectangle the arrows lie in.
  virtual KxQDoubleRect arrowBand(const KxQDoubleRect &localRect);

  bool isForward() const { return myIsForward; }
  QColor gradientColor() const { return myGradientColor; }

protected:
  /// Copies of poly along a row (or column) of the given extent.
  void addRow(QPainterPath *path, QPolygonF poly, bool isHeads, double x0, double extent,
              double along, double rowCenter, bool isWide, bool isTruncated);
  /// The family's constructor name for a clone.
  virtual KxQMapRectArrow *cloneWith(KxQCoordDataSubject *subject);

  QColor myGradientColor;
  bool myIsForward;
  QMap<int, QGradient> myGradients;
};

#endif // KXQMAPRECTARROW_H
