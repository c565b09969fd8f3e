#ifndef FWEMAPLINEDECORATOR_H
#define FWEMAPLINEDECORATOR_H

#include "FWEMap/FWEMapCoordItemDecorator.h"

class FWEMapLineResizer;

/// The two end handles of a selected line.
class FWEMapLineDecorator : public FWEMapCoordItemDecorator
{
  Q_OBJECT

public:
  FWEMapLineDecorator(KxQMapCoordItem *item, KxQMapItemUserPrefs *prefs, KxQMap *map = nullptr,
                      int layerId = 200);
  ~FWEMapLineDecorator() override;

  bool canDecorate(KxQMapCoordItem *item) override;
  void updateFromSubject() override;
  KxQMapCoordItemUpdater *createUpdater(const KxQDoubleRect &hitRect) override;

private:
  FWEMapLineResizer *myResizer;
};

#endif // FWEMAPLINEDECORATOR_H
