#ifndef FWEMAPPOSEDECORATOR_H
#define FWEMAPPOSEDECORATOR_H

#include "FWEMap/FWEMapCoordItemDecorator.h"

class FWEMapPoseResizer;

/// The heading handle of a selected pose that may have a heading.
class FWEMapPoseDecorator : public FWEMapCoordItemDecorator
{
  Q_OBJECT

public:
  FWEMapPoseDecorator(KxQMapCoordItem *item, KxQMapItemUserPrefs *prefs, KxQMap *map = nullptr,
                      int layerId = 200);
  ~FWEMapPoseDecorator() override;

  bool canDecorate(KxQMapCoordItem *item) override;
  void updateFromSubject() override;
  void setVisible(bool isVisible) override;
  KxQMapCoordItemUpdater *createUpdater(const KxQDoubleRect &hitRect) override;

private:
  FWEMapPoseResizer *myResizer;
};

#endif // FWEMAPPOSEDECORATOR_H
