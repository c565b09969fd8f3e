#ifndef FWEMAPINSERTBACKGROUND_H
#define FWEMAPINSERTBACKGROUND_H

#include "KxQMap/KxQMapCoordItem.h"

#include <QPointer>

class FWEMapInsertData;
class QPainter;

/// Fills the inserted map's bounds, carried by the insert's placement,
/// behind the preview.
class FWEMapInsertBackground : public KxQMapCoordItem
{
  Q_OBJECT

public:
  FWEMapInsertBackground(FWEMapInsertData *insertData, KxQMapItemUserPrefs *prefs, KxQMap *map,
                         int layerId);
  ~FWEMapInsertBackground() override;

  virtual FWEMapInsertData *insertData();
  void draw(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter, int level) override;
  void calcBoundingRect() override;
  KxQMapCoordItem *clone(KxQCoordDataSubject *subject) override;
  void updateFromSubject() override;

  /// The brush of an insert's flat items: the colour in the style, or the
  /// view's render hint for a pattern.
  static void setInsertBrush(KxQMapView *view, QPainter *painter, const QColor &color,
                             int brushStyle, bool *isTwice);

public slots:
  virtual void handleMapItemsCreated();
  void handlePrefsChanged() override;

private:
  QPointer<FWEMapInsertData> myInsertData;
  int myBrushStyle;
};

#endif // FWEMAPINSERTBACKGROUND_H
