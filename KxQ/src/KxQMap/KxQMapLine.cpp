#include "KxQMap/KxQMapLine.h"

#include "KxQCore/KxQCoordDataSubject.h"
#include "KxQCore/KxQGeometry.h"
#include "KxQMap/KxQMapItemUserPrefs.h"

#include <QPainter>

#include <algorithm>

KxQMapLine::KxQMapLine(KxQCoordDataSubject *subject, KxQMapItemUserPrefs *prefs, KxQMap *map,
                       int layerId, bool isLazySubjectUpdate)
    : KxQMapCoordItem(subject, prefs, map, layerId, isLazySubjectUpdate), myPenStyle(Qt::SolidLine),
      myLineWidth(1)
{
  connectSubject();
  KxQMapLine::handlePrefsChanged();
}

KxQMapLine::~KxQMapLine() = default;

void KxQMapLine::handlePrefsChanged()
{
  KxQMapCoordItem::handlePrefsChanged();
  if (myPrefs == nullptr)
    return;
  myPenStyle = myPrefs->penStyle();
  if (myPrefs->dimension() > 0)
    myLineWidth = myPrefs->dimension();
}

void KxQMapLine::updateFromSubject()
{
  if (mySubject != nullptr && mySubject->pointCount() >= 2)
    myLine = QLine(mySubject->point(0), mySubject->point(1));
}

void KxQMapLine::calcBoundingRect()
{
  const KxQDoubleRect r =
      KxQDoubleRect::fromCorners(myLine.x1(), myLine.y1(), myLine.x2(), myLine.y2());
  myBoundingRect = KxQDoubleRect(r.minX - 50, r.minY - 50, r.maxX + 50, r.maxY + 50);
}

QString KxQMapLine::shapeId()
{
  return QLatin1String(myPenStyle == Qt::DotLine ? "Dash" : "Plain");
}

void KxQMapLine::draw(KxQMapView *, const KxQDoubleRect &rect, QPainter *painter, int level)
{
  painter->setPen(createPen(level, myColor, myLineWidth, Qt::PenStyle(myPenStyle)));
  if (myBoundingRect.isInIntRange())
  {
    painter->drawLine(myLine);
    return;
  }
  QPointF a(myLine.p1());
  QPointF b(myLine.p2());
  if (KxQ::clipLineToRect(a, b, rect) != KxQ::CLIP_OUTSIDE)
    painter->drawLine(QPoint(int(a.x()), int(a.y())), QPoint(int(b.x()), int(b.y())));
}

bool KxQMapLine::isHitWithinBounds()
{
  return true;
}

bool KxQMapLine::intersects(const KxQDoubleRect &rect)
{
  if (!myBoundingRect.intersects(rect))
    return false;
  if (myIsSelected)
    return true;
  QPointF a(myLine.p1());
  QPointF b(myLine.p2());
  return KxQ::clipLineToRect(a, b, rect) != KxQ::CLIP_OUTSIDE;
}

QString KxQMapLine::toolTipText()
{
  const QString tip = KxQMapCoordItem::toolTipText();
  if (mySubject == nullptr || mySubject->type() != QLatin1String("GuidanceLine") ||
      mySubject->pointCount() < 2)
    return tip;
  return QStringLiteral("%1\n     Angle = %2")
      .arg(tip)
      .arg(KxQ::lineAngle(mySubject->point(0), mySubject->point(1)), 0, 'f', 3);
}

void KxQMapLine::drawShape(const QPointF &center, double width, int, QPainter *painter, int level,
                           int)
{
  painter->setPen(createPen(level, myColor, myLineWidth, Qt::PenStyle(myPenStyle)));
  const int h = int(width * 0.5);
  painter->drawLine(int(center.x() - h), int(center.y()), int(center.x() + h), int(center.y()));
}

KxQMapCoordItem *KxQMapLine::clone(KxQCoordDataSubject *subject)
{
  return cloneAs<KxQMapLine>(subject);
}
