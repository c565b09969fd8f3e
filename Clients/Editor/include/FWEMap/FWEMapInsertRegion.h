#ifndef FWEMAPINSERTREGION_H
#define FWEMAPINSERTREGION_H

#include "KxQMap/KxQMapCoordItem.h"

#include <QList>
#include <QPointer>

class FWEMapInsertData;
class KxQRectData;

/// The rectangles that limit what an insert takes, drawn clipped to the
/// inserted map's placed bounds. It keeps the list; it does not own the
/// rectangles.
class FWEMapInsertRegion : public KxQMapCoordItem
{
  Q_OBJECT

public:
  FWEMapInsertRegion(FWEMapInsertData *insertData, KxQMapItemUserPrefs *prefs, KxQMap *map,
                     int layerId);
  ~FWEMapInsertRegion() override;

  virtual QList<KxQRectData *> rects();
  virtual void addRect(KxQRectData *rectData);
  virtual void removeRect(KxQRectData *rectData);
  virtual void clearRects();
  virtual bool isEmpty();

  /// The rectangle spanned by a region rectangle's two corners.
  static QRect normalizedRect(KxQRectData *rectData);

  void draw(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter, int level) override;
  void calcBoundingRect() override;
  KxQMapCoordItem *clone(KxQCoordDataSubject *subject) override;
  void updateFromSubject() override;

public slots:
  void handlePrefsChanged() override;

private:
  QPointer<FWEMapInsertData> myInsertData;
  int myBrushStyle;
  QList<QPointer<KxQRectData>> myRects;
};

#endif // FWEMAPINSERTREGION_H
