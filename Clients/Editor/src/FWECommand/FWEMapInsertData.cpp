#include "FWECommand/FWEMapInsertData.h"

#include "KxQMap/KxQMapData.h"

#include <cmath>

FWEMapInsertData::FWEMapInsertData(KxQMapData *sourceMapData, const QString &tag, QObject *parent)
    : QObject(parent), mySourceMapData(sourceMapData), myTag(tag), myRotation(0)
{
  updatePlacement();
}

FWEMapInsertData::~FWEMapInsertData() = default;

KxQMapData *FWEMapInsertData::sourceMapData() const
{
  return mySourceMapData;
}

void FWEMapInsertData::setPosition(const QPointF &position)
{
  myPosition = position;
  updatePlacement();
}

void FWEMapInsertData::updatePlacement()
{
  QTransform placement;
  placement.translate(std::floor(myPosition.x()), std::floor(myPosition.y()));
  placement.rotate(myRotation);
  myPlacement = placement;
}

void FWEMapInsertData::rotate(double angle)
{
  double sum = myRotation + angle;
  while (sum >= 360)
    sum -= 360;
  myRotation = sum;
  updatePlacement();
  emit rotationChanged(myRotation);
}

void FWEMapInsertData::setRotation(double rotation)
{
  if (rotation == myRotation)
    return;
  rotate(rotation > myRotation ? rotation - myRotation : 360 - (myRotation - rotation));
}
