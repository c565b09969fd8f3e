#include "FWEMap/FWEMapRotationDecorator.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQMapCoordItemUpdater.h"
#include "KxQMap/KxQMapView.h"

#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace
{
const char *UNIT = "..\\src\\FWEMap\\FWEMapRotationDecorator";
const double ROTATION_DEGREE = 0.017453292519444445;
} // namespace

FWEMapRotationDecorator::FWEMapRotationDecorator(KxQMapCoordItem *item, KxQMapItemUserPrefs *prefs,
                                                 KxQMap *map, int layerId)
    : FWEMapCoordItemDecorator(item, prefs, map, layerId, 4), myAngle(0), myResizer(nullptr),
      myRotator(nullptr), myIsUpdatersMade(false)
{
}

FWEMapRotationDecorator::~FWEMapRotationDecorator()
{
  delete myResizer;
  delete myRotator;
}

void FWEMapRotationDecorator::setCentre(const QPoint &centre)
{
  myCentre = centre;
}

void FWEMapRotationDecorator::setAngle(double degrees)
{
  myAngle = degrees;
}

void FWEMapRotationDecorator::setResizerHandle(int, const KxQDoubleRect &) {}

void FWEMapRotationDecorator::calcBoundingRect()
{
  if (myMapItemPtr.isNull())
  {
    myBoundingRect = KxQDoubleRect();
    return;
  }
  const QRect box = handleBounds();
  myBoundingRect = KxQDoubleRect::fromCorners(box.left() - 5050.0, box.top() - 5050.0,
                                              box.right() + 5050.0, box.bottom() + 5050.0);
}

void FWEMapRotationDecorator::draw(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter,
                                   int level)
{
  FWEMapCoordItemDecorator::draw(view, rect, painter, level);
  if (!KXQ_ASSERT_TEXT(!myMapItemPtr.isNull(), "myMapItemPtr", UNIT))
    return;
  double s = 0;
  double px = 0;
  bool isFilled = false;
  if (!handleLook(view, &s, &isFilled, &px))
  {
    myArrowRect = QRect();
    myArrowRegion = QRegion();
    return;
  }
  const double zoom = view->zoom();
  const int w = px < 4 ? 1 : 2;
  const QColor colour = color();
  painter->save();
  painter->setBrush(Qt::NoBrush);
  painter->setPen(createPen(level, colour, isFilled ? 1 : 3, Qt::SolidLine));
  const int corner = int(s * 0.5 + 0.5);
  painter->drawRect(QRectF(myCentre.x() - corner, myCentre.y() - corner, s, s));
  const double r = std::max(4 * s, std::min(75 / zoom, 0.625 * itemSize()));
  const double a = myAngle * ROTATION_DEGREE;
  const QPointF c(myCentre);
  const QPointF tip(int(c.x() + r * std::cos(a)), int(c.y() + r * std::sin(a)));
  const double dx = tip.x() - c.x();
  const double dy = tip.y() - c.y();
  const double length = std::sqrt(dx * dx + dy * dy);
  const double f = length > 0 ? std::max(0.0, 1 - s / length) : 0;
  const QPointF base = c * (1 - f) + tip * f;
  const QPointF along = tip - base;
  const QPointF across(-along.y() * 0.75, along.x() * 0.75);
  const QPolygonF head({tip, base + across, base - across});
  painter->setBrush(isFilled ? QBrush(colour) : QBrush(Qt::NoBrush));
  painter->drawPolygon(head);
  myArrowRegion = QRegion(head.toPolygon());
  myArrowRect = head.boundingRect().toAlignedRect();
  painter->setPen(createPen(level, colour, w, Qt::SolidLine));
  painter->drawLine(c, tip);
  painter->restore();
}

bool FWEMapRotationDecorator::intersects(const KxQDoubleRect &rect)
{
  if (FWEMapCoordItemDecorator::intersects(rect))
    return true;
  if (myMapItemPtr.isNull() || myArrowRect.isEmpty())
    return false;
  const QRect hit(QPoint(int(rect.minX), int(rect.minY)), QPoint(int(rect.maxX), int(rect.maxY)));
  if (!myArrowRect.intersects(hit) || !myArrowRegion.intersects(hit))
    return false;
  setActiveHandle(0);
  return true;
}

KxQMapCoordItemUpdater *FWEMapRotationDecorator::createUpdater(const KxQDoubleRect &hitRect)
{
  const int k = handleAt(hitRect);
  if (!myIsUpdatersMade)
  {
    myIsUpdatersMade = true;
    myResizer = createResizer();
    myRotator = createRotator();
  }
  if (k < 0)
  {
    if (myRotator == nullptr)
      return nullptr;
    myRotator->setItem(myMapItemPtr.data());
    return myRotator;
  }
  if (myResizer == nullptr)
    return nullptr;
  setResizerHandle(k + 1, hitRect);
  return myResizer;
}
