#include "KxQMap/KxQMapLine.h"

#include "KxQCore/KxQCoordDataSubject.h"
#include "KxQMap/KxQMapItemUserPrefs.h"

#include <QPainter>

#include <algorithm>

KxQMapLine::KxQMapLine(KxQCoordDataSubject* subject, KxQMapItemUserPrefs* prefs, KxQMap* map,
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
  myLineWidth = std::max(1, myPrefs->dimension());
}

void KxQMapLine::updateFromSubject()
{
  if (mySubject != nullptr && mySubject->pointCount() >= 2)
    myLine = QLine(mySubject->point(0), mySubject->point(1));
}

void KxQMapLine::calcBoundingRect()
{
  myBoundingRect = KxQDoubleRect::fromCorners(myLine.x1(), myLine.y1(), myLine.x2(), myLine.y2());
}

QString KxQMapLine::shapeId()
{
  return QLatin1String(myPenStyle == Qt::DotLine ? "Dash" : "Plain");
}

void KxQMapLine::draw(KxQMapView*, const KxQDoubleRect&, QPainter* painter, int level)
{
  painter->setPen(createPen(level, myColor, myLineWidth, Qt::PenStyle(myPenStyle)));
  painter->drawLine(myLine);
}

void KxQMapLine::drawShape(const QPointF& center, double width, int, QPainter* painter, int level,
                           int)
{
  painter->setPen(createPen(level, myColor, 1.0, Qt::PenStyle(myPenStyle)));
  const int h = int(width / 2);
  painter->drawLine(QPointF(center.x() - h, center.y()), QPointF(center.x() + h, center.y()));
}

KxQMapCoordItem* KxQMapLine::clone(KxQCoordDataSubject* subject)
{
  return cloneAs<KxQMapLine>(subject);
}
