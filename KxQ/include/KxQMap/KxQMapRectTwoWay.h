#ifndef KXQMAPRECTTWOWAY_H
#define KXQMAPRECTTWOWAY_H

#include "KxQMap/KxQMapRectArrow.h"

/// A two-way area: one lane of arrows each way and a centre line.
class KxQMapRectTwoWay : public KxQMapRectArrow
{
  Q_OBJECT

public:
  KxQMapRectTwoWay(KxQCoordDataSubject *subject, KxQMapItemUserPrefs *prefs, KxQMap *map,
                   int layerId, int fillMode, bool driveOnRight, bool init = true);
  ~KxQMapRectTwoWay() override;

  QString shapeId() override;
  bool isPathVisible(int index, int pixelSize, double scale) override;
  QPen createPathPen(KxQMapView *view, int level, int index, int pixelSize, double scale) override;
  QList<QPainterPath> createPaths(const KxQDoubleRect &localRect) override;
  bool isPathColorAtLowY(int index) override;

  bool isDriveOnRight() const { return myDriveOnRight; }
  int separatorIndex() const { return mySeparatorIndex; }

protected:
  KxQMapRectArrow *cloneWith(KxQCoordDataSubject *subject) override;

  bool myDriveOnRight;
  int mySeparatorIndex;
};

#endif // KXQMAPRECTTWOWAY_H
