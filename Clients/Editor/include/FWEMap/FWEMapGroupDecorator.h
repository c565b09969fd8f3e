#ifndef FWEMAPGROUPDECORATOR_H
#define FWEMAPGROUPDECORATOR_H

#include "FWEMap/FWEMapRotationDecorator.h"

class KxQGroupData;

/// The corners, centre and rotation arrow of a selected custom group.
class FWEMapGroupDecorator : public FWEMapRotationDecorator
{
  Q_OBJECT

public:
  FWEMapGroupDecorator(KxQMapCoordItem *item, KxQMapItemUserPrefs *prefs, KxQMap *map = nullptr,
                       int layerId = 200);
  ~FWEMapGroupDecorator() override;

  bool canDecorate(KxQMapCoordItem *item) override;
  double itemRotation() override;
  void updateFromSubject() override;
  KxQMapCoordItemUpdater *createResizer() override;
  KxQMapCoordItemUpdater *createRotator() override;
  QRect handleBounds() override;
  int itemSize() override;

private:
  QPointer<KxQGroupData> myGroupDataPtr;
};

#endif // FWEMAPGROUPDECORATOR_H
