#include "KxQMap/KxQMapItem.h"

#include <atomic>

namespace
{
std::atomic<int> ourItemCount(0);
} // namespace

KxQMapItem::KxQMapItem(KxQMap* map, int layerId)
  : QObject(nullptr), myMap(map), myLayerId(layerId > KxQ::NULL_LAYER_ID ? layerId : 0),
    myIsHighlighted(false), myIsSelected(false), myIsEditable(true), myIsEnabled(true),
    myIsMarked(false), myIsVisible(false)
{
  ++ourItemCount;
}

KxQMapItem::~KxQMapItem()
{
  --ourItemCount;
}

int KxQMapItem::itemCount()
{
  return ourItemCount.load();
}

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

KxQDoubleRect KxQMapItem::boundingRect()
{
  return myBoundingRect;
}

bool KxQMapItem::intersects(const KxQDoubleRect& rect)
{
  return myBoundingRect.intersects(rect);
}

bool KxQMapItem::isInside(const KxQDoubleRect& rect)
{
  return myBoundingRect.minX >= rect.minX && myBoundingRect.maxX <= rect.maxX &&
         myBoundingRect.minY >= rect.minY && myBoundingRect.maxY <= rect.maxY;
}

KxQMap* KxQMapItem::map()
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

void KxQMapItem::setVisible(bool isVisible)
{
  myIsVisible = isVisible;
}

void KxQMapItem::setSelected(bool isSelected, bool)
{
  if (myIsSelected == isSelected)
    return;
  myIsSelected = isSelected;
  emit selectedChanged(isSelected);
}

void KxQMapItem::setEditable(bool isEditable)
{
  myIsEditable = isEditable;
}

void KxQMapItem::setHighlighted(bool isHighlighted, bool)
{
  myIsHighlighted = isHighlighted;
}

void KxQMapItem::setEnabled(bool isEnabled, bool)
{
  myIsEnabled = isEnabled;
}

void KxQMapItem::setMarked(bool isMarked, bool)
{
  myIsMarked = isMarked;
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

void KxQMapItem::setGroupItem(QObject*)
{
}

int KxQMapItem::removeMember(KxQMapItem*)
{
  return 0;
}

QColor KxQMapItem::selectionColor()
{
  return Qt::magenta;
}

QColor KxQMapItem::highlightBoxColor()
{
  return Qt::darkBlue;
}

QColor KxQMapItem::highlightColor(const QColor& color)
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

QColor KxQMapItem::disabledColor(const QColor& color)
{
  return QColor::fromHsv(color.hsvHue(), 70, 150, 255);
}

void KxQMapItem::addDirtyRect(const KxQDoubleRect& rect)
{
  myDirtyRect = KxQ::isZeroBounds(myDirtyRect) ? rect : myDirtyRect.united(rect);
}

void KxQMapItem::setMap(KxQMap* map)
{
  myMap = map;
}

void KxQMapItem::setLayerId(int layerId)
{
  myLayerId = layerId;
}
