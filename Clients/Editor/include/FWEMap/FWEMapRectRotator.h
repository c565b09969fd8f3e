#ifndef FWEMAPRECTROTATOR_H
#define FWEMAPRECTROTATOR_H

#include "FWEMap/FWEMapItemRotator.h"

class KxQRectData;

/// Turns a selected rectangle by its rotation arrow.
class FWEMapRectRotator : public FWEMapItemRotator
{
public:
  explicit FWEMapRectRotator(KxQMap *map);
  ~FWEMapRectRotator() override;

  virtual KxQRectData *rectData();
  QUndoCommand *createRotateCommand(double angle) override;

protected:
  bool hasObject() override;
};

#endif // FWEMAPRECTROTATOR_H
