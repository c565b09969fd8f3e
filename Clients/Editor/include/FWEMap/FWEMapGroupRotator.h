#ifndef FWEMAPGROUPROTATOR_H
#define FWEMAPGROUPROTATOR_H

#include "FWEMap/FWEMapItemRotator.h"

class KxQGroupData;

/// Turns a selected custom group by its rotation arrow.
class FWEMapGroupRotator : public FWEMapItemRotator
{
public:
  explicit FWEMapGroupRotator(KxQMap *map);
  ~FWEMapGroupRotator() override;

  virtual KxQGroupData *groupData();
  QUndoCommand *createRotateCommand(double angle) override;

protected:
  bool hasObject() override;
  QPointF rotationCentre() override;
};

#endif // FWEMAPGROUPROTATOR_H
