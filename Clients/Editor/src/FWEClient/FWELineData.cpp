#include "FWEClient/FWELineData.h"

#include "KxQCore/KxQGeometry.h"
#include "KxQCore/KxQGlobal.h"

namespace
{
const char *const UNIT = "FWEClient/FWELineData";

/// Toward zero, as the integer points are kept.
QPoint truncated(const QPointF &point)
{
  return QPoint(int(point.x()), int(point.y()));
}
} // namespace

FWELineData::FWELineData(KxQLineData *source)
    : KxQLineData(source->startPoint(), source->endPoint(), source->robotId(),
                  source->isTagRequired()),
      myExactStart(source->startPoint()), myExactEnd(source->endPoint())
{
  setType(source->type());
}

FWELineData::FWELineData(int robotId, bool tagRequired) : KxQLineData(robotId, tagRequired) {}

KxQCoordDataSubject *FWELineData::clone(const char *newTag)
{
  auto *copy = new FWELineData(0, false);
  copyDataTo(copy, newTag);
  copy->setExactStartPoint(myExactStart);
  copy->setExactEndPoint(myExactEnd);
  copy->setInitialized(true);
  return copy;
}

void FWELineData::setStartPoint(const QPoint &point)
{
  KxQLineData::setStartPoint(point);
  myExactStart = QPointF(point);
}

void FWELineData::setEndPoint(const QPoint &point)
{
  KxQLineData::setEndPoint(point);
  myExactEnd = QPointF(point);
}

void FWELineData::setPoints(const QPoint &start, const QPoint &end)
{
  KxQLineData::setPoints(start, end);
  myExactStart = QPointF(start);
  myExactEnd = QPointF(end);
}

void FWELineData::setPointsUnlocked(const QPoint &start, const QPoint &end)
{
  KxQLineData::setPointsUnlocked(start, end);
  myExactStart = QPointF(start);
  myExactEnd = QPointF(end);
}

QPointF FWELineData::exactStartPoint()
{
  return myExactStart;
}

QPointF FWELineData::exactEndPoint()
{
  return myExactEnd;
}

void FWELineData::setExactStartPoint(const QPointF &point)
{
  setStartPoint(truncated(point));
  myExactStart = point;
}

void FWELineData::setExactEndPoint(const QPointF &point)
{
  setEndPoint(truncated(point));
  myExactEnd = point;
}

void FWELineData::setExactPoints(const QPointF &start, const QPointF &end)
{
  KxQLineData::setPoints(truncated(start), truncated(end));
  myExactStart = start;
  myExactEnd = end;
}

void FWELineData::setExactPointsUnlocked(const QPointF &start, const QPointF &end)
{
  KxQLineData::setPointsUnlocked(truncated(start), truncated(end));
  myExactStart = start;
  myExactEnd = end;
}

int FWELineData::clipToRect(FWELineData *line, const KxQDoubleRect &rect)
{
  if (!KXQ_ASSERT_TEXT(line != nullptr, "lineData != NULL", UNIT))
    return 0;
  QPointF start = line->exactStartPoint();
  QPointF end = line->exactEndPoint();
  const int result = KxQ::clipLineToRect(start, end, rect);
  if (result == 1)
    line->setExactPointsUnlocked(start, end);
  return result;
}
