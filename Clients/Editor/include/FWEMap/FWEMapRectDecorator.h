#ifndef FWEMAPRECTDECORATOR_H
#define FWEMAPRECTDECORATOR_H

#include "FWEMap/FWEMapRotationDecorator.h"

class KxQRectData;

/// The corners, centre and rotation arrow of a selected rectangle.
class FWEMapRectDecorator : public FWEMapRotationDecorator
{
  Q_OBJECT

public:
  FWEMapRectDecorator(KxQMapCoordItem *item, KxQMapItemUserPrefs *prefs, KxQMap *map = nullptr,
                      int layerId = 200);
  ~FWEMapRectDecorator() override;

  bool canDecorate(KxQMapCoordItem *item) override;
  double itemRotation() override;
  void updateFromSubject() override;
  KxQMapCoordItemUpdater *createResizer() override;
  KxQMapCoordItemUpdater *createRotator() override;
  QRect handleBounds() override;
  int itemSize() override;
  void setResizerHandle(int handle, const KxQDoubleRect &hitRect) override;

private:
  QPointer<KxQRectData> myRectDataPtr;
};

#endif // FWEMAPRECTDECORATOR_H
