#include "KxQMap/KxQMapRect.h"

#include "KxQCore/KxQCoordDataSubject.h"
#include "KxQCore/KxQRectData.h"
#include "KxQMap/KxQMapItemUserPrefs.h"
#include "KxQMap/KxQMapView.h"

#include <QPainter>

namespace
{
/// The brush of an area fill under a render hint (0x08 is drawn as white
/// first, then this brush).
QBrush hintBrush(const QColor &color, int brushStyle, int hint)
{
  if (brushStyle == Qt::SolidPattern)
    return QBrush(color, Qt::SolidPattern);
  QColor translucent = color;
  translucent.setAlpha(140);
  if (hint & 0x08)
    return QBrush(translucent, Qt::SolidPattern);
  if (hint & 0x10)
    return QBrush(translucent, Qt::SolidPattern);
  if (hint & 0x20)
    return QBrush(color.lighter(150), Qt::SolidPattern);
  return QBrush(color, Qt::BrushStyle(brushStyle));
}
} // namespace

KxQMapRect::KxQMapRect(KxQCoordDataSubject *subject, KxQMapItemUserPrefs *prefs, KxQMap *map,
                       int layerId, bool isLazySubjectUpdate)
    : KxQMapCoordItem(subject, prefs, map, layerId, isLazySubjectUpdate), myPolygon(4),
      myBrushStyle(Qt::SolidPattern), myPenStyle(Qt::SolidLine)
{
  connectSubject();
  KxQMapRect::handlePrefsChanged();
}

KxQMapRect::~KxQMapRect() = default;

void KxQMapRect::handlePrefsChanged()
{
  KxQMapCoordItem::handlePrefsChanged();
  if (myPrefs == nullptr)
    return;
  myBrushStyle = myPrefs->brushStyle();
  myPenStyle = myPrefs->penStyle();
}

void KxQMapRect::updateFromSubject()
{
  if (mySubject != nullptr)
    myPolygon = mySubject->points();
}

bool KxQMapRect::isHitWithinBounds()
{
  return true;
}

void KxQMapRect::calcBoundingRect()
{
  const QRect b = myPolygon.boundingRect();
  myBoundingRect = KxQDoubleRect(b.left() - 50, b.top() - 50, b.right() + 50, b.bottom() + 50);
}

QString KxQMapRect::shapeId()
{
  return QLatin1String(myPenStyle == Qt::DotLine ? "Dash" : "Plain");
}

QColor KxQMapRect::accentColor()
{
  return mySecondaryColor;
}

void KxQMapRect::draw(KxQMapView *view, const KxQDoubleRect &, QPainter *painter, int)
{
  painter->setPen(Qt::NoPen);
  const int hint = view ? view->renderHint() : 0;
  if (view && myBrushStyle != Qt::SolidPattern && (hint & 0x38) != 0)
  {
    if (hint & 0x08)
    {
      painter->setBrush(QBrush(Qt::white, Qt::SolidPattern));
      painter->drawPolygon(myPolygon);
    }
    painter->setBrush(hintBrush(myColor, myBrushStyle, hint));
  }
  else
  {
    // Patterns keep their size on the screen whatever the zoom.
    QBrush brush(myColor, Qt::BrushStyle(myBrushStyle));
    bool invertible = false;
    const QTransform inverse = painter->transform().inverted(&invertible);
    if (invertible)
      brush.setTransform(inverse);
    painter->setBrush(brush);
  }
  painter->drawPolygon(myPolygon);
  painter->setBrush(Qt::NoBrush);
}

void KxQMapRect::drawOutline(KxQMapView *, const KxQDoubleRect &, QPainter *painter, int level)
{
  painter->setPen(
      createPen(level, myColor, myPenStyle == Qt::DotLine ? 2 : 1, Qt::PenStyle(myPenStyle)));
  painter->setBrush(Qt::NoBrush);
  painter->drawPolygon(myPolygon);
}

void KxQMapRect::drawShape(const QPointF &center, double width, int, QPainter *painter, int level,
                           int renderHint)
{
  painter->setPen(createPen(level, myColor, 1.0, Qt::PenStyle(myPenStyle)));
  const QRect square(int(center.x() - width / 2), int(center.y() - width / 2), int(width),
                     int(width));
  if (myBrushStyle != Qt::SolidPattern && (renderHint & 0x08))
    painter->fillRect(square, Qt::white);
  painter->setBrush(hintBrush(myColor, myBrushStyle, renderHint));
  painter->drawRect(square);
}

KxQMapCoordItem *KxQMapRect::clone(KxQCoordDataSubject *subject)
{
  // Another kind of subject gives way to a copy of our own.
  KxQCoordDataSubject *given = qobject_cast<KxQRectData *>(subject) ? subject : nullptr;
  KxQCoordDataSubject *bound = cloneSubject(given);
  return finishClone(new KxQMapRect(bound, myPrefs, nullptr, myLayerId, myIsLazySubjectUpdate),
                     bound, given);
}
