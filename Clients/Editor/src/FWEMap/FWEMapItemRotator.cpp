#include "FWEMap/FWEMapItemRotator.h"

#include "FWECommand/FWEUndoStack.h"
#include "FWEMap/FWEMapViewEditableModeManager.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQMapCoordItem.h"

#include <QUndoCommand>

#include <cmath>

namespace
{
const char *UNIT = "..\\src\\FWEMap\\FWEMapItemRotator";
const double DEGREE = 0.017453292519444445;
} // namespace

FWEMapItemRotator::FWEMapItemRotator(KxQMap *map) : KxQMapCoordItemSnapUpdater(map) {}

FWEMapItemRotator::~FWEMapItemRotator()
{
  myMacro.close();
}

double FWEMapItemRotator::angleOf(double ax, double ay)
{
  if (ax != 0)
  {
    double angle = std::atan(ay / ax) / DEGREE;
    if (ax < 0)
      angle += 180;
    return angle;
  }
  if (ay > 0)
    return 90;
  if (ay < 0)
    return 270;
  return 0;
}

void FWEMapItemRotator::setOffset(const QPointF &offset)
{
  myOffset = offset;
}

QPointF FWEMapItemRotator::referencePoint()
{
  return myCentre;
}

void FWEMapItemRotator::startAt(const QPointF &point, double zoom)
{
  start(point, zoom);
}

void FWEMapItemRotator::moveTo(const QPointF &point, double zoom)
{
  apply(point, zoom);
}

bool FWEMapItemRotator::hasObject()
{
  return KXQ_ASSERT_TEXT(item() != NULL, "mapItem() != NULL", UNIT);
}

QPointF FWEMapItemRotator::rotationCentre()
{
  KxQMapCoordItem *item = realMapItem();
  if (item == nullptr)
    return QPointF();
  const KxQDoubleRect bounds = item->boundingRect();
  return QPointF((bounds.minX + bounds.maxX) / 2, (bounds.minY + bounds.maxY) / 2);
}

void FWEMapItemRotator::start(const QPointF &point, double zoom)
{
  myMacro.close();
  if (!hasObject())
    return;
  if (FWEMapViewEditableModeManager *manager = FWEMapViewEditableModeManager::activeManager())
    manager->setSnappableInProgress(true);
  myMacro.begin();
  myStartPoint = point;
  myCentre = rotationCentre();
  continueUpdate(point, zoom);
}

void FWEMapItemRotator::apply(const QPointF &point, double zoom)
{
  if (!hasObject() || zoom <= 0)
    return;
  const double sx = point.x() - myStartPoint.x();
  const double sy = point.y() - myStartPoint.y();
  if (myMacro.isFirst() && std::sqrt(sx * sx + sy * sy) <= 1.0 / zoom)
    return;
  const double cx = point.x() - myCentre.x();
  const double cy = point.y() - myCentre.y();
  if (std::sqrt(cx * cx + cy * cy) <= 7.0 / zoom)
    return;
  QUndoCommand *command = createRotateCommand(angleOf(myOffset.x() + cx, myOffset.y() + cy));
  if (!KXQ_ASSERT_TEXT(command != NULL, "rotateCmd != NULL", UNIT))
    return;
  myMacro.push(command);
}

void FWEMapItemRotator::endUpdate()
{
  myMacro.close();
  if (FWEMapViewEditableModeManager *manager = FWEMapViewEditableModeManager::activeManager())
    manager->setSnappableInProgress(false);
}
