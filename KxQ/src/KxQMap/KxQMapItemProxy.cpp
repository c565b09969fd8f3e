#include "KxQMap/KxQMapItemProxy.h"

#include "KxQCore/KxQCoordDataSubject.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQMapItemUserPrefs.h"

#include <QtDebug>

namespace
{
const char *const UNIT = "src/KxQMap/KxQMapItemProxy";
} // namespace

KxQMapItemProxy::KxQMapItemProxy(KxQCoordDataSubject *subject, KxQMapCoordItem *prototype,
                                 KxQMap *map, int layerId, bool applyPrefs)
    : KxQMapCoordItem(subject, prototype != nullptr ? prototype->prefs() : nullptr, map, layerId,
                      prototype != nullptr ? prototype->isLazySubjectUpdate() : false),
      myRealItem(nullptr)
{
  KxQMapItemProxy::setRealItem(prototype);
  connectSubject();
  if (applyPrefs)
  {
    applyOwnPrefs();
    if (myRealItem != nullptr && sender() == nullptr)
      myRealItem->handlePrefsChanged();
  }
}

KxQMapItemProxy::~KxQMapItemProxy()
{
  if (myRealItem != nullptr)
    myRealItem->setBoundsMirror(nullptr);
}

bool KxQMapItemProxy::setRealItem(KxQMapCoordItem *item)
{
  if (item == nullptr)
    return false;
  KxQMapCoordItem *drawClone = item->clone(mySubject);
  if (drawClone == nullptr)
  {
    KXQ_ASSERT_TEXT(false, "drawClone != NULL", UNIT);
    qDebug("KxQMapItemProxy::setRealItem() error cloning subject %s",
           mySubject != nullptr ? qPrintable(mySubject->tag()) : "NULL");
    return false;
  }
  if (myRealItem != nullptr)
  {
    myRealItem->setBoundsMirror(nullptr);
    myRealItem->setParent(nullptr);
    disconnect(myRealItem, nullptr, this, nullptr);
    myRealItem->deleteLater();
    myRealItem = nullptr;
  }
  myRealItem = drawClone;
  myRealItem->setParent(this);
  myRealItem->setMap(myMap);
  myRealItem->setBoundsMirror(this);
  setHighlighted(myRealItem->isHighlighted(), true);
  setSelected(myRealItem->isSelected(), true);
  setVisible(myRealItem->isVisible());
  setPerViewVisible(myRealItem->isPerViewVisible());
  setPrefs(myRealItem->prefs());
  connect(myRealItem, &KxQMapCoordItem::prefsChanged, this, &KxQMapCoordItem::handlePrefsChanged,
          Qt::UniqueConnection);
  calcBoundingRect();
  handlePrefsChanged();
  reindexBounds();
  return true;
}

void KxQMapItemProxy::paintWithState(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter,
                                     int level)
{
  if (KXQ_ASSERT_TEXT(myRealItem != nullptr, "myRealItem != NULL", UNIT))
    myRealItem->paintWithState(view, rect, painter, level);
}

void KxQMapItemProxy::paintOutlineWithState(KxQMapView *view, const KxQDoubleRect &rect,
                                            QPainter *painter, int level)
{
  if (KXQ_ASSERT_TEXT(myRealItem != nullptr, "myRealItem != NULL", UNIT))
    myRealItem->paintOutlineWithState(view, rect, painter, level);
}

QString KxQMapItemProxy::type()
{
  if (!KXQ_ASSERT_TEXT(myRealItem != nullptr, "myRealItem", UNIT))
    return QString();
  return myRealItem->type();
}

QString KxQMapItemProxy::tag()
{
  if (!KXQ_ASSERT_TEXT(myRealItem != nullptr, "myRealItem", UNIT))
    return QString();
  return myRealItem->tag();
}

void KxQMapItemProxy::calcBoundingRect()
{
  if (myRealItem == nullptr)
  {
    myBoundingRect = KxQDoubleRect();
    return;
  }
  myRealItem->calcBoundingRect();
  myBoundingRect = myRealItem->boundingRect();
}

bool KxQMapItemProxy::isViewDependent()
{
  return KXQ_ASSERT_TEXT(myRealItem != nullptr, "myRealItem != NULL", UNIT) &&
         myRealItem->isViewDependent();
}

KxQDoubleRect KxQMapItemProxy::boundingRect(KxQMapView *view)
{
  if (!KXQ_ASSERT_TEXT(myRealItem != nullptr, "myRealItem != NULL", UNIT))
    return KxQDoubleRect();
  return myRealItem->boundingRect(view);
}

KxQDoubleRect KxQMapItemProxy::boundingRect()
{
  // The real item's bounds are current even when it moved by itself.
  if (myRealItem != nullptr)
    myBoundingRect = myRealItem->boundingRect();
  return myBoundingRect;
}

bool KxQMapItemProxy::intersects(const KxQDoubleRect &rect)
{
  return KXQ_ASSERT_TEXT(myRealItem != nullptr, "myRealItem != NULL", UNIT) &&
         myRealItem->intersects(rect);
}

bool KxQMapItemProxy::intersects(const KxQDoubleRect &rect, KxQMapView *view, bool isComputed)
{
  return KXQ_ASSERT_TEXT(myRealItem != nullptr, "myRealItem != NULL", UNIT) &&
         myRealItem->intersects(rect, view, isComputed);
}

bool KxQMapItemProxy::isHitWithinBounds()
{
  return myRealItem != nullptr && myRealItem->isHitWithinBounds();
}

bool KxQMapItemProxy::isInside(const KxQDoubleRect &rect)
{
  return KXQ_ASSERT_TEXT(myRealItem != nullptr, "myRealItem != NULL", UNIT) &&
         myRealItem->isInside(rect);
}

int KxQMapItemProxy::layerId()
{
  if (!KXQ_ASSERT_TEXT(myRealItem != nullptr, "myRealItem != NULL", UNIT))
    return -1;
  return myRealItem->layerId();
}

void KxQMapItemProxy::setVisible(bool isVisible)
{
  KxQMapCoordItem::setVisible(isVisible);
  if (KXQ_ASSERT_TEXT(myRealItem != nullptr, "myRealItem", UNIT))
    myRealItem->setVisible(isVisible);
}

void KxQMapItemProxy::setColor(QColor color)
{
  KxQMapCoordItem::setColor(color);
  if (KXQ_ASSERT_TEXT(myRealItem != nullptr, "myRealItem", UNIT))
    myRealItem->setColor(color);
}

void KxQMapItemProxy::setSelected(bool isSelected, bool redraw)
{
  KxQMapCoordItem::setSelected(isSelected, redraw);
  if (KXQ_ASSERT_TEXT(myRealItem != nullptr, "myRealItem", UNIT))
    myRealItem->setSelected(isSelected, redraw);
}

void KxQMapItemProxy::setHighlighted(bool isHighlighted, bool redraw)
{
  KxQMapCoordItem::setHighlighted(isHighlighted, redraw);
  if (KXQ_ASSERT_TEXT(myRealItem != nullptr, "myRealItem", UNIT))
    myRealItem->setHighlighted(isHighlighted, redraw);
}

void KxQMapItemProxy::setEnabled(bool isEnabled, bool redraw)
{
  KxQMapCoordItem::setEnabled(isEnabled, redraw);
  if (KXQ_ASSERT_TEXT(myRealItem != nullptr, "myRealItem", UNIT))
    myRealItem->setEnabled(isEnabled, redraw);
}

void KxQMapItemProxy::setMarked(bool isMarked, bool redraw)
{
  KxQMapCoordItem::setMarked(isMarked, false);
  if (KXQ_ASSERT_TEXT(myRealItem != nullptr, "myRealItem", UNIT))
    myRealItem->setMarked(isMarked, redraw);
}

bool KxQMapItemProxy::isRaisedWhenActive()
{
  return KXQ_ASSERT_TEXT(myRealItem != nullptr, "myRealItem != NULL", UNIT) &&
         myRealItem->isRaisedWhenActive();
}

void KxQMapItemProxy::setMap(KxQMap *map)
{
  KxQMapCoordItem::setMap(map);
  if (myRealItem != nullptr)
    myRealItem->setMap(map);
}

void KxQMapItemProxy::setLayerId(int layerId)
{
  KxQMapCoordItem::setLayerId(layerId);
  if (myRealItem != nullptr)
    myRealItem->setLayerId(layerId);
}

QString KxQMapItemProxy::shapeId()
{
  if (!KXQ_ASSERT_TEXT(myRealItem != nullptr, "myRealItem != NULL", UNIT))
    return QString();
  return myRealItem->shapeId();
}

KxQMapCoordItem *KxQMapItemProxy::realMapItem()
{
  if (!KXQ_ASSERT_TEXT(myRealItem != nullptr, "myRealItem != NULL", UNIT))
    return nullptr;
  return myRealItem->realMapItem();
}

void KxQMapItemProxy::setColors(QColor color, QColor secondaryColor, QColor tertiaryColor)
{
  myColor = color;
  mySecondaryColor = secondaryColor;
  myTertiaryColor = tertiaryColor;
  if (myRealItem != nullptr)
    myRealItem->setColors(color, secondaryColor, tertiaryColor);
}

bool KxQMapItemProxy::hasToolTipText()
{
  return KXQ_ASSERT_TEXT(myRealItem != nullptr, "myRealItem != NULL", UNIT) &&
         myRealItem->hasToolTipText();
}

bool KxQMapItemProxy::isToolTipShown()
{
  return KXQ_ASSERT_TEXT(myRealItem != nullptr, "myRealItem != NULL", UNIT) &&
         myRealItem->isToolTipShown();
}

QString KxQMapItemProxy::toolTipText()
{
  if (!KXQ_ASSERT_TEXT(myRealItem != nullptr, "myRealItem != NULL", UNIT))
    return QString();
  return myRealItem->toolTipText();
}

void KxQMapItemProxy::setPrefs(KxQMapItemUserPrefs *prefs)
{
  KxQMapCoordItem::setPrefs(prefs);
  if (KXQ_ASSERT_TEXT(myRealItem != nullptr, "myRealItem", UNIT))
    myRealItem->setPrefs(prefs);
}

void KxQMapItemProxy::drawShape(const QPointF &center, double width, int pixelWidth,
                                QPainter *painter, int level, int renderHint)
{
  if (KXQ_ASSERT_TEXT(myRealItem != nullptr, "myRealItem != NULL", UNIT))
    myRealItem->drawShape(center, width, pixelWidth, painter, level, renderHint);
}

bool KxQMapItemProxy::isPerViewVisible()
{
  if (!KXQ_ASSERT_TEXT(myRealItem != nullptr, "myRealItem != NULL", UNIT))
    return false;
  return myRealItem->isPerViewVisible();
}

void KxQMapItemProxy::setPerViewVisible(bool isPerViewVisible)
{
  KxQMapCoordItem::setPerViewVisible(isPerViewVisible);
  if (myRealItem != nullptr)
    myRealItem->setPerViewVisible(isPerViewVisible);
}

bool KxQMapItemProxy::setVisibleInView(KxQMapView *view, bool isVisible)
{
  const bool result = KxQMapCoordItem::setVisibleInView(view, isVisible);
  if (myRealItem != nullptr)
    myRealItem->setVisibleInView(view, isVisible);
  return result;
}

void KxQMapItemProxy::updateFromSubject() {}

void KxQMapItemProxy::handleSubjectChanged()
{
  KxQMapCoordItem::handleSubjectChanged();
  if (sender() != nullptr)
    return;
  if (KXQ_ASSERT_TEXT(myRealItem != nullptr, "myRealItem != NULL", UNIT))
    myRealItem->handleSubjectChanged();
}

void KxQMapItemProxy::applyOwnPrefs()
{
  if (myPrefs == nullptr)
    return;
  myColor = myPrefs->color(KxQMapItemUserPrefs::COLOR);
  mySecondaryColor = myPrefs->color(KxQMapItemUserPrefs::SECONDARY_COLOR);
  myTertiaryColor = myPrefs->color(KxQMapItemUserPrefs::TERTIARY_COLOR);
}

void KxQMapItemProxy::handlePrefsChanged()
{
  applyOwnPrefs();
  if (sender() == nullptr && myRealItem != nullptr)
    myRealItem->handlePrefsChanged();
}

void KxQMapItemProxy::adoptClonedSubject(KxQCoordDataSubject *bound, KxQCoordDataSubject *given,
                                         QObject *copy)
{
  if (bound != nullptr && bound != given)
    bound->setParent(copy);
}
