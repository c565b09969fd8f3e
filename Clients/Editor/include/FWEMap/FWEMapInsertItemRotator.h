#ifndef FWEMAPINSERTITEMROTATOR_H
#define FWEMAPINSERTITEMROTATOR_H

#include "FWEMap/FWEMapItemRotator.h"

/// Turns an insert preview by its rotation handle: each step an undoable
/// setting of the insert's rotation.
class FWEMapInsertItemRotator : public FWEMapItemRotator
{
public:
  explicit FWEMapInsertItemRotator(KxQMap *map);
  ~FWEMapInsertItemRotator() override;

  QUndoCommand *createRotateCommand(double angle) override;

protected:
  bool hasObject() override;
  QPointF rotationCentre() override;
};

#endif // FWEMAPINSERTITEMROTATOR_H
