#include "FWECommand/FWECmdMapLine.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQLineData.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapData.h"

#include <QCoreApplication>

namespace
{
const char *UNIT = "..\\src\\FWECommand\\FWECmdMapLine";

QString lineText(const char *text, KxQLineData *line)
{
  return QCoreApplication::translate("KxQLineData", text).arg(line->tag());
}
} // namespace

FWECmdMapLine::FWECmdMapLine(KxQMap *map, KxQLineData *line, bool isStart)
    : FWECommand(QString(), MAP_DATA), myMap(map), myLineDataPtr(line), myIsStart(isStart)
{
  if (!KXQ_ASSERT_TEXT(myLineDataPtr && (myMap != nullptr), "(myLineDataPtr) && (myMap != NULL)",
                       UNIT))
    return;
  myOldPoint = isStart ? line->startPoint() : line->endPoint();
  myNewPoint = myOldPoint;
}

FWECmdMapLine::~FWECmdMapLine() = default;

bool FWECmdMapLine::isValid() const
{
  return KXQ_ASSERT_TEXT(myLineDataPtr && (myMap != nullptr) && (myMap->mapData() != nullptr),
                         "(myLineDataPtr) && (myMap != NULL) && (myMap->mapData() != NULL)", UNIT);
}

void FWECmdMapLine::apply(const QPoint &point)
{
  if (!isValid())
    return;
  if (myIsStart)
    myLineDataPtr->setStartPoint(point);
  else
    myLineDataPtr->setEndPoint(point);
  myMap->mapData()->setEdited(myLineDataPtr->type(), true);
}

void FWECmdMapLine::execute()
{
  apply(myNewPoint);
}

void FWECmdMapLine::unexecute()
{
  apply(myOldPoint);
}

bool FWECmdMapLine::mergeWith(const QUndoCommand *other)
{
  const auto *line = dynamic_cast<const FWECmdMapLine *>(other);
  if (line == nullptr || other->id() != id() || line->myIsStart != myIsStart)
    return false;
  if (!KXQ_ASSERT_TEXT(myLineDataPtr, "myLineDataPtr", UNIT))
    return false;
  if (line->myLineDataPtr != myLineDataPtr)
    return false;
  mergeFrom(line);
  return true;
}

void FWECmdMapLine::mergeFrom(const FWECmdMapLine *other)
{
  myNewPoint = other->myNewPoint;
}

FWECmdMapLineSetStartX::FWECmdMapLineSetStartX(KxQMap *map, KxQLineData *line, int x)
    : FWECmdMapLine(map, line, true)
{
  if (!myLineDataPtr || myMap == nullptr)
    return;
  myNewPoint.setX(x);
  setText(lineText("Set start x coordinate of %1", line));
}

FWECmdMapLineSetStartY::FWECmdMapLineSetStartY(KxQMap *map, KxQLineData *line, int y)
    : FWECmdMapLine(map, line, true)
{
  if (!myLineDataPtr || myMap == nullptr)
    return;
  myNewPoint.setY(y);
  setText(lineText("Set start y coordinate of %1", line));
}

FWECmdMapLineSetEndX::FWECmdMapLineSetEndX(KxQMap *map, KxQLineData *line, int x)
    : FWECmdMapLine(map, line, false)
{
  if (!myLineDataPtr || myMap == nullptr)
    return;
  myNewPoint.setX(x);
  setText(lineText("Set end x coordinate of %1", line));
}

FWECmdMapLineSetEndY::FWECmdMapLineSetEndY(KxQMap *map, KxQLineData *line, int y)
    : FWECmdMapLine(map, line, false)
{
  if (!myLineDataPtr || myMap == nullptr)
    return;
  myNewPoint.setY(y);
  setText(lineText("Set end y coordinate of %1", line));
}

FWECmdMapLineSetPoint::FWECmdMapLineSetPoint(KxQMap *map, KxQLineData *line, bool isEnd,
                                             const QPoint &point)
    : FWECmdMapLine(map, line, !isEnd)
{
  if (!myLineDataPtr || myMap == nullptr)
    return;
  myNewPoint = point;
  setText(lineText("Resize %1", line));
}
