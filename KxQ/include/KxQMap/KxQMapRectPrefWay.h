#ifndef KXQMAPRECTPREFWAY_H
#define KXQMAPRECTPREFWAY_H

#include "KxQMap/KxQMapRectArrow.h"

/// A preferred-direction area: the arrows keep to the side on which
/// traffic drives.
class KxQMapRectPrefWay : public KxQMapRectArrow
{
  Q_OBJECT

public:
  KxQMapRectPrefWay(KxQCoordDataSubject *subject, KxQMapItemUserPrefs *prefs, KxQMap *map,
                    int layerId, int fillMode, bool driveOnRight, bool init = true);
  ~KxQMapRectPrefWay() override;

  QString shapeId() override;
  bool isPathColorAtLowY(int index) override;
  KxQDoubleRect arrowBand(const KxQDoubleRect &localRect) override;

  bool isDriveOnRight() const { return myDriveOnRight; }

protected:
  KxQMapRectArrow *cloneWith(KxQCoordDataSubject *subject) override;

  bool myDriveOnRight;
};

#endif // KXQMAPRECTPREFWAY_H
