#ifndef FWEMAPINSERTITEMDECORATOR_H
#define FWEMAPINSERTITEMDECORATOR_H

#include "FWEMap/FWEMapRotationDecorator.h"

/// The rotation handle of a selected insert preview: no resize handles,
/// the centre in the middle of the insert, the handle at its rotation.
class FWEMapInsertItemDecorator : public FWEMapRotationDecorator
{
  Q_OBJECT

public:
  FWEMapInsertItemDecorator(KxQMapCoordItem *item, KxQMapItemUserPrefs *prefs,
                            KxQMap *map = nullptr, int layerId = 200);
  ~FWEMapInsertItemDecorator() override;

  bool canDecorate(KxQMapCoordItem *item) override;
  double itemRotation() override;
  void updateFromSubject() override;
  KxQMapCoordItemUpdater *createResizer() override;
  KxQMapCoordItemUpdater *createRotator() override;
  /// The decorated insert item's bounds.
  QRect handleBounds() override;
  /// The smaller side of the inserted map's own bounds.
  int itemSize() override;
};

#endif // FWEMAPINSERTITEMDECORATOR_H
