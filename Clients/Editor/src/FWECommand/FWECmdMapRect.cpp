#include "FWECommand/FWECmdMapRect.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQRectData.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapData.h"

#include <QCoreApplication>

#include <algorithm>

namespace
{
const char *UNIT = "..\\src\\FWECommand\\FWECmdMapRect";

void normaliseCorners(int x1, int y1, int x2, int y2, QPoint *min, QPoint *max)
{
  *min = QPoint(std::min(x1, x2), std::min(y1, y2));
  *max = QPoint(std::max(x1, x2), std::max(y1, y2));
}
} // namespace

FWECmdMapRect::FWECmdMapRect(KxQMap *map, KxQRectData *rect)
    : FWECommand(QString(), MAP_DATA), myMap(map), myRectDataPtr(rect)
{
  KXQ_ASSERT_TEXT(myRectDataPtr && (myMap != nullptr), "(myRectDataPtr) &&(myMap != NULL)", UNIT);
}

FWECmdMapRect::~FWECmdMapRect() = default;

QString FWECmdMapRect::rectText(const char *text) const
{
  return QCoreApplication::translate("KxQRectData", text).arg(myRectDataPtr->tag());
}

bool FWECmdMapRect::isValid() const
{
  return KXQ_ASSERT_TEXT(myRectDataPtr && (myMap != nullptr) && (myMap->mapData() != nullptr),
                         "(myRectDataPtr) && (myMap != NULL) && (myMap->mapData() != NULL)", UNIT);
}

void FWECmdMapRect::markEdited()
{
  myMap->mapData()->setEdited(myRectDataPtr->type(), true);
}

bool FWECmdMapRect::mergeWith(const QUndoCommand *other)
{
  const auto *rect = dynamic_cast<const FWECmdMapRect *>(other);
  if (rect == nullptr || other->id() != id())
    return false;
  if (!KXQ_ASSERT_TEXT(myRectDataPtr, "myRectDataPtr", UNIT))
    return false;
  if (rect->myRectDataPtr != myRectDataPtr)
    return false;
  mergeFrom(rect);
  return true;
}

// ---------------------------------------------------------------------------

FWECmdMapRectSetCorner::FWECmdMapRectSetCorner(KxQMap *map, KxQRectData *rect, int corner,
                                               const QPoint &point)
    : FWECmdMapRect(map, rect), myCorner(corner), myNewPoint(point)
{
  if (!KXQ_ASSERT_TEXT(myRectDataPtr, "myRectDataPtr", UNIT) || myMap == nullptr)
    return;
  myOldPoint = rect->corner(corner);
  setText(rectText("Resize %1"));
}

bool FWECmdMapRectSetCorner::mergeWith(const QUndoCommand *other)
{
  const auto *cmd = dynamic_cast<const FWECmdMapRectSetCorner *>(other);
  if (cmd == nullptr || cmd->myCorner != myCorner)
    return false;
  return FWECmdMapRect::mergeWith(other);
}

void FWECmdMapRectSetCorner::execute()
{
  if (!isValid())
    return;
  myRectDataPtr->setCorner(myCorner, myNewPoint);
  markEdited();
}

void FWECmdMapRectSetCorner::unexecute()
{
  if (!isValid())
    return;
  myRectDataPtr->setCorner(myCorner, myOldPoint);
  markEdited();
}

void FWECmdMapRectSetCorner::mergeFrom(const FWECmdMapRect *other)
{
  myNewPoint = static_cast<const FWECmdMapRectSetCorner *>(other)->myNewPoint;
}

FWECmdMapRectSetPoints::FWECmdMapRectSetPoints(KxQMap *map, KxQRectData *rect, int x1, int y1,
                                               int x2, int y2)
    : FWECmdMapRect(map, rect)
{
  normaliseCorners(x1, y1, x2, y2, &myNewMin, &myNewMax);
  if (!KXQ_ASSERT_TEXT(myRectDataPtr, "myRectDataPtr", UNIT) || myMap == nullptr)
    return;
  const QPoint c0 = rect->corner(0);
  const QPoint c2 = rect->corner(2);
  normaliseCorners(c0.x(), c0.y(), c2.x(), c2.y(), &myOldMin, &myOldMax);
  setText(rectText("Set %1 coordinates"));
}

void FWECmdMapRectSetPoints::execute()
{
  if (!isValid())
    return;
  myRectDataPtr->setCornerPoints(myNewMin, myNewMax);
  markEdited();
}

void FWECmdMapRectSetPoints::unexecute()
{
  if (!isValid())
    return;
  myRectDataPtr->setCornerPoints(myOldMin, myOldMax);
  markEdited();
}

void FWECmdMapRectSetPoints::mergeFrom(const FWECmdMapRect *other)
{
  const auto *cmd = static_cast<const FWECmdMapRectSetPoints *>(other);
  myNewMin = cmd->myNewMin;
  myNewMax = cmd->myNewMax;
}

FWECmdMapRectSetRotation::FWECmdMapRectSetRotation(KxQMap *map, KxQRectData *rect, double rotation)
    : FWECmdMapRect(map, rect), myNewRotation(rotation), myOldRotation(0), myHasNewPlacement(false)
{
  if (!KXQ_ASSERT_TEXT(myRectDataPtr, "myRectDataPtr", UNIT) || myMap == nullptr)
    return;
  myOldRotation = rect->rotation();
  myOldPlacement = rect->placement();
  setText(rectText("Rotate %1"));
}

void FWECmdMapRectSetRotation::execute()
{
  if (!isValid())
    return;
  if (myHasNewPlacement)
  {
    myRectDataPtr->setPlacement(myNewPlacement);
  }
  else
  {
    myRectDataPtr->setRotation(myNewRotation);
    myNewPlacement = myRectDataPtr->placement();
    myHasNewPlacement = true;
  }
  markEdited();
}

void FWECmdMapRectSetRotation::unexecute()
{
  if (!isValid())
    return;
  myRectDataPtr->setPlacement(myOldPlacement);
  markEdited();
}

void FWECmdMapRectSetRotation::mergeFrom(const FWECmdMapRect *other)
{
  const auto *rotation = static_cast<const FWECmdMapRectSetRotation *>(other);
  myNewRotation = rotation->myNewRotation;
  myNewPlacement = rotation->myNewPlacement;
  myHasNewPlacement = rotation->myHasNewPlacement;
}
