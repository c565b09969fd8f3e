#ifndef KXQMAPLINEMEASURE_H
#define KXQMAPLINEMEASURE_H

#include "KxQMap/KxQMapLine.h"

#include <QFont>

/// A line labelled with its length in the current coordinate display mode,
/// the text sitting in a gap of the line.
class KxQMapLineMeasure : public KxQMapLine
{
  Q_OBJECT

public:
  KxQMapLineMeasure(KxQCoordDataSubject *subject, KxQMapItemUserPrefs *prefs, KxQMap *map,
                    int layerId);
  ~KxQMapLineMeasure() override;

  void draw(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter, int level) override;
  void calcBoundingRect() override;
  bool isViewDependent() override;
  using KxQMapLine::boundingRect;
  KxQDoubleRect boundingRect(KxQMapView *view) override;
  QString shapeId() override;
  bool hasToolTipText() override;
  bool isToolTipShown() override;
  QString toolTipText() override;
  KxQMapCoordItem *clone(KxQCoordDataSubject *subject) override;
  void updateFromSubject() override;

  virtual QString text();
  virtual void drawLineWithGap(QPainter *painter, const QPoint &start, const QPoint &end,
                               const QPoint &gapStart, const QPoint &gapEnd);
  bool isTextShown() const { return myIsTextShown; }

public slots:
  void handlePrefsChanged() override;
  virtual void handleCoordDisplayPrefsChanged();

private:
  /// The text box in pixels about the text centre; d gets the scale.
  QRectF textBox(KxQMapView *view, int level, double *d, int *textHeight);

  int myLength;
  QString myText;
  int myTextCenterX;
  int myTextCenterY;
  int myTextHeight;
  int myTextWidth;
  bool myIsTextShown;
  KxQDoubleRect myTextRect;
  bool myIsTextRectValid;
  KxQDoubleRect myLineRect;
  QFont myFont;
  bool myIsScalable;
  int myCoordDisplay;
};

#endif // KXQMAPLINEMEASURE_H
