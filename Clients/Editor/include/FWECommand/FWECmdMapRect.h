#ifndef FWECMDMAPRECT_H
#define FWECMDMAPRECT_H

#include "FWECommand/FWECommand.h"
#include "KxQCore/KxQRectData.h"

#include <QPoint>
#include <QPointer>

class KxQMap;
class KxQRectData;

/// Base of the commands on a rectangle: a corner, both corners, rotation.
class FWECmdMapRect : public FWECommand
{
public:
  ~FWECmdMapRect() override;
  bool mergeWith(const QUndoCommand *other) override;
  virtual void mergeFrom(const FWECmdMapRect *other) = 0;

protected:
  FWECmdMapRect(KxQMap *map, KxQRectData *rect);
  bool isValid() const;
  void markEdited();
  QString rectText(const char *text) const;

  KxQMap *myMap;
  QPointer<KxQRectData> myRectDataPtr;
};

class FWECmdMapRectSetCorner : public FWECmdMapRect
{
public:
  FWECmdMapRectSetCorner(KxQMap *map, KxQRectData *rect, int corner, const QPoint &point);
  int id() const override { return 3180300; }
  bool mergeWith(const QUndoCommand *other) override;
  void execute() override;
  void unexecute() override;
  void mergeFrom(const FWECmdMapRect *other) override;

private:
  int myCorner;
  QPoint myNewPoint;
  QPoint myOldPoint;
};

class FWECmdMapRectSetPoints : public FWECmdMapRect
{
public:
  FWECmdMapRectSetPoints(KxQMap *map, KxQRectData *rect, int x1, int y1, int x2, int y2);
  int id() const override { return 3181600; }
  void execute() override;
  void unexecute() override;
  void mergeFrom(const FWECmdMapRect *other) override;

  QPoint newMin() const { return myNewMin; }
  QPoint newMax() const { return myNewMax; }

private:
  QPoint myNewMin;
  QPoint myNewMax;
  QPoint myOldMin;
  QPoint myOldMax;
};

class FWECmdMapRectSetRotation : public FWECmdMapRect
{
public:
  FWECmdMapRectSetRotation(KxQMap *map, KxQRectData *rect, double rotation);
  int id() const override { return 3181800; }
  void execute() override;
  void unexecute() override;
  void mergeFrom(const FWECmdMapRect *other) override;

private:
  double myNewRotation;
  double myOldRotation;
  // Undo and redo put the exact placements back: turning back about the
  // rounded box centre drifts.
  KxQRectData::Placement myOldPlacement;
  KxQRectData::Placement myNewPlacement;
  bool myHasNewPlacement;
};

#endif // FWECMDMAPRECT_H
