#include "KxQMap/KxQMapItem.h"

#include "KxQMapBoundsIndex.h"

#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapItemVisitor.h"
#include "KxQMap/KxQMapView.h"

#include <QDebug>
#include <QPainter>

#include <atomic>

namespace
{
std::atomic<int> ourItemCount(0);
} // namespace

KxQMapItem::KxQMapItem(KxQMap *map, int layerId)
    : QObject(nullptr), myMap(map), myLayerId(layerId > KxQ::NULL_LAYER_ID ? layerId : 0),
      myBoundingRect(this), myIsHighlighted(false), myIsSelected(false), myIsEditable(true),
      myIsEnabled(true), myIsMarked(false), myIsVisible(false)
{
  ++ourItemCount;
}

KxQMapItem::~KxQMapItem()
{
  if (myBoundsIndex)
    KxQMapBoundsIndex::forget(this);
  --ourItemCount;
}

KxQMapItem::Bounds &KxQMapItem::Bounds::operator=(const KxQDoubleRect &rect)
{
  const bool isChanged = rect != *this;
  KxQDoubleRect::operator=(rect);
  if (!isChanged)
    return *this;
  if (myItem->myBoundsIndex)
    KxQMapBoundsIndex::moved(myItem);
  if (myItem->myBoundsMirror)
    myItem->myBoundsMirror->myBoundingRect = rect;
  return *this;
}

void KxQMapItem::reindexBounds()
{
  if (myBoundsIndex)
    KxQMapBoundsIndex::moved(this);
}

int KxQMapItem::itemCount()
{
  return ourItemCount.load();
}

void KxQMapItem::paintWithState(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter,
                                int level)
{
  paintStated(view, rect, painter, level, false);
}

void KxQMapItem::paintStated(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter,
                             int level, bool isOutline)
{
  const QColor kept = color();
  if (myIsSelected)
    drawBox(painter, selectionColor());
  else if (myIsHighlighted)
  {
    setColor(highlightColor(kept));
    drawBox(painter, highlightBoxColor());
  }
  else if (!myIsEnabled)
    setColor(disabledColor(kept));
  if (isOutline)
    drawOutline(view, rect, painter, level);
  else
    draw(view, rect, painter, level);
  setColor(kept);
}

void KxQMapItem::draw(KxQMapView *, const KxQDoubleRect &, QPainter *, int)
{
  qDebug() << "KxQMapItem::draw() should be overridden";
}

void KxQMapItem::paintOutlineWithState(KxQMapView *view, const KxQDoubleRect &rect,
                                       QPainter *painter, int level)
{
  paintStated(view, rect, painter, level, true);
}

void KxQMapItem::drawOutline(KxQMapView *, const KxQDoubleRect &, QPainter *, int) {}

QString KxQMapItem::type()
{
  return QString();
}

QString KxQMapItem::tag()
{
  return QString();
}

bool KxQMapItem::isViewDependent()
{
  return false;
}

KxQDoubleRect KxQMapItem::boundingRect(KxQMapView *)
{
  return boundingRect();
}

KxQDoubleRect KxQMapItem::boundingRect()
{
  return myBoundingRect;
}

bool KxQMapItem::intersects(const KxQDoubleRect &rect)
{
  return myBoundingRect.intersects(rect);
}

bool KxQMapItem::intersects(const KxQDoubleRect &rect, KxQMapView *, bool)
{
  return intersects(rect);
}

bool KxQMapItem::isHitWithinBounds()
{
  return false;
}

bool KxQMapItem::isInside(const KxQDoubleRect &rect)
{
  return myBoundingRect.minX >= rect.minX && myBoundingRect.maxX <= rect.maxX &&
         myBoundingRect.minY >= rect.minY && myBoundingRect.maxY <= rect.maxY;
}

bool KxQMapItem::update()
{
  if (!myMap)
    return false;
  if (!KxQ::isZeroBounds(myDirtyRect))
  {
    myMap->updateViews(myDirtyRect);
    myDirtyRect = KxQDoubleRect();
  }
  myMap->updateViews(isViewDependent() ? fullBoundingRect() : myBoundingRect);
  return true;
}

bool KxQMapItem::scheduleRedraw()
{
  if (!myMap)
    return false;
  if (!KxQ::isZeroBounds(myDirtyRect))
  {
    myMap->scheduleUpdate(myDirtyRect);
    myDirtyRect = KxQDoubleRect();
  }
  if (KxQ::isEmptyBounds(myBoundingRect))
    return true;
  myMap->scheduleUpdate(myBoundingRect);
  return true;
}

KxQMap *KxQMapItem::map()
{
  return myMap;
}

int KxQMapItem::layerId()
{
  return myLayerId;
}

bool KxQMapItem::isVisible()
{
  return myIsVisible;
}

bool KxQMapItem::isVisible(KxQMapView *)
{
  return isVisible();
}

void KxQMapItem::show()
{
  setVisible(true);
  if (myMap)
    update();
}

void KxQMapItem::setVisible(bool isVisible)
{
  myIsVisible = isVisible;
}

void KxQMapItem::setSelected(bool isSelected, bool redraw)
{
  if (myIsSelected == isSelected)
    return;
  myIsSelected = isSelected;
  emit selectedChanged(isSelected);
  if (redraw)
    update();
}

void KxQMapItem::setEditable(bool isEditable)
{
  if (myIsEditable == isEditable)
    return;
  myIsEditable = isEditable;
  update();
}

void KxQMapItem::setHighlighted(bool isHighlighted, bool redraw)
{
  if (myIsHighlighted == isHighlighted)
    return;
  myIsHighlighted = isHighlighted;
  if (redraw)
    update();
}

void KxQMapItem::setEnabled(bool isEnabled, bool redraw)
{
  if (myIsEnabled == isEnabled)
    return;
  myIsEnabled = isEnabled;
  if (redraw)
    update();
}

void KxQMapItem::setMarked(bool isMarked, bool redraw)
{
  if (myIsMarked == isMarked)
    return;
  myIsMarked = isMarked;
  if (redraw)
    update();
}

bool KxQMapItem::isRaisedWhenActive()
{
  return false;
}

bool KxQMapItem::isDrawnRaised()
{
  return isRaisedWhenActive();
}

bool KxQMapItem::isTagIndexed()
{
  return false;
}

void KxQMapItem::accept(KxQMapItemVisitor *visitor)
{
  visitor->visit(this);
}

void KxQMapItem::setGroupItem(QObject *) {}

int KxQMapItem::removeMember(KxQMapItem *)
{
  return 0;
}

bool KxQMapItem::isDecoratedInView(KxQMapView *, const KxQDoubleRect &, QPainter *)
{
  return true;
}

KxQDoubleRect KxQMapItem::fullBoundingRect()
{
  if (!isViewDependent() || !myMap)
    return myBoundingRect;
  const QList<KxQMapView *> views = myMap->mapViews();
  if (views.isEmpty())
    return myBoundingRect;
  KxQDoubleRect full = boundingRect(views.first());
  for (int i = 1; i < views.size(); ++i)
    full = full.united(boundingRect(views.at(i)));
  return full;
}

void KxQMapItem::drawBox(QPainter *painter, const QColor &color)
{
  painter->setPen(QPen(QBrush(color), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
  painter->setBrush(Qt::NoBrush);
  painter->drawRect(myBoundingRect.toRect());
}

void KxQMapItem::drawLabelText(QPainter *painter, const KxQDoubleRect &rect, const QString &text,
                               const QColor &color, double bearing)
{
  if (myIsSelected || myIsHighlighted)
    painter->fillRect(rect.toRectShrunk(), color);
  painter->save();
  painter->setWorldTransform(QTransform(1, 0, 0, -1, 0, 0), true);
  painter->drawText(QPointF(rect.minX - bearing, -rect.minY), text);
  painter->restore();
}

QColor KxQMapItem::selectionColor()
{
  return Qt::magenta;
}

QColor KxQMapItem::highlightBoxColor()
{
  return Qt::darkBlue;
}

QColor KxQMapItem::highlightColor(const QColor &color)
{
  const int brightness = (11 * color.red() + 16 * color.green() + 5 * color.blue()) / 32;
  if (brightness == 0)
    return Qt::darkGray;
  int factor = 150;
  if (brightness >= 220)
    factor = 105;
  else if (brightness >= 210)
    factor = 115;
  else if (brightness >= 200)
    factor = 120;
  else if (brightness >= 180)
    factor = 125;
  else if (brightness >= 160)
    factor = 145;
  return color.lighter(factor);
}

QColor KxQMapItem::disabledColor(const QColor &color)
{
  return QColor::fromHsv(color.hsvHue(), 70, 150, 255);
}

void KxQMapItem::addDirtyRect(const KxQDoubleRect &rect)
{
  myDirtyRect = KxQ::isZeroBounds(myDirtyRect) ? rect : myDirtyRect.united(rect);
}

void KxQMapItem::setMap(KxQMap *map)
{
  myMap = map;
}

void KxQMapItem::setLayerId(int layerId)
{
  myLayerId = layerId;
}
