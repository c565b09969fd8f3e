#include "KxQMap/KxQMap.h"

#include "KxQCore/KxQEmitSignalEvent.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQMapCoordItem.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapItem.h"
#include "KxQMap/KxQMapTile.h"
#include "KxQMap/KxQMapView.h"

#include <QDebug>
#include <QPainter>
#include <QTimer>
#include <QWidget>

namespace
{
const char* const UNIT = "KxQMap/KxQMap";
const int UPDATE_EVENT_CODE = 89346;
const int LAST_BACKGROUND_LAYER = 21;

bool isUsable(const KxQDoubleRect& rect)
{
  return !KxQ::isZeroBounds(rect) && !KxQ::isEmptyBounds(rect);
}
} // namespace

KxQMap::KxQMap(KxQMapData* mapData, int createType, bool isFreePointsAfterTiles)
  : QObject(nullptr), myMapDataPtr(mapData), myCreateType(createType),
    myIsFreePointsAfterTiles(isFreePointsAfterTiles), myIsUpdatesEnabled(true),
    myUpdateTimer(nullptr), myIsUpdateScheduled(false), myIsBackgroundDirty(true),
    myIsBoundsDirty(true), myIsInEventUpdate(false)
{
}

KxQMap::~KxQMap()
{
  stopUpdateTimer();
  // Items are children of the scene; clear their scene first so that their
  // destructors ask nothing of it.
  const auto layers = myLayers;
  myLayers.clear();
  mySelectedItems.clear();
  for (const QList<KxQMapItem*>& list : layers)
    for (KxQMapItem* item : list)
      if (item)
      {
        item->setMap(nullptr);
        delete item;
      }
}

KxQMapData* KxQMap::mapData()
{
  return myMapDataPtr.data();
}

bool KxQMap::addItem(KxQMapItem* item, int layerId)
{
  if (!KXQ_ASSERT_TEXT(item && !item->map() && layerId > KxQ::NULL_LAYER_ID,
                       "(item != NULL) && (item->map() == NULL) && (layer > KxQ::NULL_LAYER_ID)",
                       UNIT))
    return false;
  auto it = myLayers.find(layerId);
  if (it == myLayers.end())
  {
    it = myLayers.insert(layerId, QList<KxQMapItem*>());
    emit layerAdded(layerId);
  }
  it->append(item);
  item->setMap(this);
  item->setLayerId(layerId);
  item->setParent(this);
  if (layerId <= LAST_BACKGROUND_LAYER)
    myIsBackgroundDirty = true;
  return true;
}

bool KxQMap::removeItem(KxQMapItem* item, bool deleteItem)
{
  if (!KXQ_ASSERT_TEXT(item && item->map() == this, "(item != NULL) && (item->map() == this)",
                       UNIT))
    return false;
  auto it = myLayers.find(item->layerId());
  const int index = it == myLayers.end() ? -1 : it->indexOf(item);
  if (index < 0)
    return false;
  KxQDoubleRect noted;
  if (myIsUpdatesEnabled)
    noted = item->fullBoundingRect();
  if (auto* coordItem = qobject_cast<KxQMapCoordItem*>(item))
    deselectItem(coordItem, true);
  if (item->layerId() <= LAST_BACKGROUND_LAYER)
    myIsBackgroundDirty = true;
  item->setMap(nullptr);
  item->setLayerId(KxQ::NULL_LAYER_ID);
  if (myIsUpdatesEnabled)
    updateViews(noted);
  it->removeAt(index);
  item->setParent(nullptr);
  if (deleteItem)
    delete item;
  return true;
}

bool KxQMap::deleteItem(KxQMapItem* item)
{
  return removeItem(item, true);
}

bool KxQMap::takeItem(KxQMapItem* item)
{
  return removeItem(item, false);
}

bool KxQMap::addUpdater(KxQMapCoordItemUpdater* updater)
{
  if (!updater)
    return false;
  if (!myUpdaters.contains(updater))
    myUpdaters.append(updater);
  return true;
}

bool KxQMap::removeUpdater(KxQMapCoordItemUpdater* updater)
{
  return myUpdaters.removeAll(updater) > 0;
}

KxQMapCoordItem* KxQMap::selectItem(KxQMapItem* item, bool emitSignal)
{
  auto* coordItem = qobject_cast<KxQMapCoordItem*>(item);
  if (!coordItem || coordItem->map() != this)
    return nullptr;
  if (!mySelectedItems.contains(coordItem))
  {
    mySelectedItems.append(coordItem);
    coordItem->setSelected(true, true);
    if (emitSignal)
      emit selectionChanged();
  }
  return coordItem;
}

bool KxQMap::deselectItem(KxQMapItem* item, bool emitSignal)
{
  auto* coordItem = qobject_cast<KxQMapCoordItem*>(item);
  if (!coordItem || mySelectedItems.removeAll(coordItem) == 0)
    return false;
  coordItem->setSelected(false, true);
  if (emitSignal)
    emit selectionChanged();
  return true;
}

void KxQMap::clearSelection(bool emitSignal)
{
  if (mySelectedItems.isEmpty())
    return;
  const auto items = mySelectedItems;
  mySelectedItems.clear();
  for (KxQMapCoordItem* item : items)
    item->setSelected(false, true);
  if (emitSignal)
    emit selectionChanged();
}

int KxQMap::selectedCount()
{
  return mySelectedItems.size();
}

QList<KxQMapCoordItem*> KxQMap::selectedItems()
{
  return mySelectedItems;
}

bool KxQMap::addMapView(KxQMapView* view)
{
  if (!view)
    return false;
  myMapViews.append(view);
  return true;
}

bool KxQMap::removeMapView(KxQMapView* view)
{
  return myMapViews.removeAll(view) > 0;
}

QList<KxQMapView*> KxQMap::mapViews()
{
  return myMapViews;
}

bool KxQMap::isShownInAnyView()
{
  for (KxQMapView* view : myMapViews)
    if (view->isVisible())
      return true;
  return false;
}

QList<int> KxQMap::layerIds()
{
  return myLayers.keys();
}

QList<KxQMapItem*> KxQMap::layerItems(int layerId) const
{
  return myLayers.value(layerId);
}

bool KxQMap::takesPart(KxQMapItem* item, KxQMapView* view, const KxQDoubleRect& rect,
                       bool includeHidden)
{
  return (item->isVisible(view) || includeHidden) && view->isShowItemType(item->type()) &&
         item->intersects(rect, view);
}

void KxQMap::paintTileLayer(const QList<KxQMapItem*>& list, KxQMapView* view,
                            const KxQDoubleRect& rect, QPainter* painter, int level,
                            bool zeroWidth, const KxQDoubleRect* extraRect)
{
  const QColor color = KxQMapTile::defaultColor();
  painter->setBrush(QBrush(color, Qt::SolidPattern));
  QPen pen(color);
  if (zeroWidth)
    pen.setWidth(0);
  pen.setCosmetic(true);
  painter->setPen(pen);
  for (KxQMapItem* tile : list)
  {
    if (!KXQ_ASSERT_TEXT(tile, "tile != NULL", UNIT))
      continue;
    const bool meets =
      extraRect ? ((isUsable(rect) && tile->intersects(rect, view)) ||
                   (isUsable(*extraRect) && tile->intersects(*extraRect, view)))
                : tile->intersects(rect, view);
    if (meets)
      tile->paintWithState(view, rect, painter, level);
  }
}

void KxQMap::draw(KxQMapView* view, const KxQDoubleRect& rect, QPainter* painter, int level,
                  KxQHasMapLayerInfo* layerInfo, bool includeHidden)
{
  for (auto it = myLayers.constBegin(); it != myLayers.constEnd() && it.key() < -70; ++it)
  {
    if (!layerInfo->isLayerVisible(it.key()))
      continue;
    for (KxQMapItem* item : it.value())
      if (KXQ_ASSERT_TEXT(item, "item != NULL", UNIT) &&
          takesPart(item, view, rect, includeHidden))
        item->paintWithState(view, rect, painter, level);
  }
  QList<KxQMapItem*> raised;
  bool raisedDrawn = false;
  for (auto it = myLayers.constBegin(); it != myLayers.constEnd(); ++it)
  {
    const int layer = it.key();
    if (!layerInfo->isLayerVisible(layer))
      continue;
    if (!raisedDrawn && layer > LAST_BACKGROUND_LAYER)
    {
      raisedDrawn = true;
      drawItemList(raised, view, rect, painter, level);
      raised.clear();
    }
    if (isTileLayer(layer))
    {
      paintTileLayer(it.value(), view, rect, painter, level, true, nullptr);
      continue;
    }
    for (KxQMapItem* item : it.value())
    {
      if (!KXQ_ASSERT_TEXT(item, "item != NULL", UNIT))
        continue;
      if (!takesPart(item, view, rect, includeHidden))
      {
        if (layer >= -70 && (item->isSelected() || item->isHighlighted()) &&
            item->isDrawnRaised())
          raised.append(item);
        continue;
      }
      if (layer < -70)
        item->paintOutlineWithState(view, rect, painter, level);
      else
      {
        item->paintWithState(view, rect, painter, level);
        if ((item->isSelected() || item->isHighlighted()) && item->isDrawnRaised())
          raised.append(item);
      }
    }
  }
  drawItemList(raised, view, rect, painter, level);
  drawLayer(KxQ::UI_LAYER, view, rect, painter, level, layerInfo);
}

void KxQMap::drawBackground(KxQMapView* view, const KxQDoubleRect& rect,
                            const KxQDoubleRect& extraRect, bool useExtraRect, QPainter* painter,
                            int level, KxQHasMapLayerInfo* layerInfo)
{
  auto meets = [&](KxQMapItem* item) {
    return (isUsable(rect) && item->intersects(rect, view)) ||
           (useExtraRect && isUsable(extraRect) && item->intersects(extraRect, view));
  };
  auto shown = [&](KxQMapItem* item) {
    return item->isVisible(view) &&
           view->isShowItemType(item->type());
  };
  // No selection or highlight reaches the buffer.
  auto paintStateFree = [&](KxQMapItem* item) {
    const bool selected = item->isSelected();
    const bool highlighted = item->isHighlighted();
    item->setSelected(false, false);
    item->setHighlighted(false, false);
    item->paintWithState(view, rect, painter, level);
    item->setSelected(selected, false);
    item->setHighlighted(highlighted, false);
  };
  for (auto it = myLayers.constBegin(); it != myLayers.constEnd() && it.key() < -70; ++it)
  {
    if (!layerInfo->isLayerVisible(it.key()))
      continue;
    for (KxQMapItem* item : it.value())
      if (KXQ_ASSERT_TEXT(item, "item != NULL", UNIT) && shown(item) && meets(item))
        paintStateFree(item);
  }
  const KxQDoubleRect extra = useExtraRect ? extraRect : KxQDoubleRect();
  for (auto it = myLayers.constBegin();
       it != myLayers.constEnd() && it.key() <= LAST_BACKGROUND_LAYER; ++it)
  {
    const int layer = it.key();
    if (!layerInfo->isLayerVisible(layer))
      continue;
    if (isTileLayer(layer))
    {
      paintTileLayer(it.value(), view, rect, painter, level, false, &extra);
      continue;
    }
    for (KxQMapItem* item : it.value())
    {
      if (!KXQ_ASSERT_TEXT(item, "item != NULL", UNIT) || !shown(item))
        continue;
      if (layer < -70)
      {
        if (item->intersects(rect, view))
          item->paintOutlineWithState(view, rect, painter, level);
      }
      else if (meets(item))
        paintStateFree(item);
    }
  }
}

void KxQMap::drawForeground(KxQMapView* view, const KxQDoubleRect& rect, QPainter* painter,
                            int level, KxQHasMapLayerInfo* layerInfo)
{
  QList<KxQMapItem*> raised;
  bool raisedDrawn = false;
  KxQMapItem* held = nullptr;
  for (auto it = myLayers.lowerBound(-50); it != myLayers.end(); ++it)
  {
    const int layer = it.key();
    if (held && layer > 50)
    {
      held->paintWithState(view, rect, painter, level);
      held = nullptr;
    }
    if (!layerInfo->isLayerVisible(layer))
      continue;
    if (!raisedDrawn && layer > LAST_BACKGROUND_LAYER)
    {
      raisedDrawn = true;
      drawItemList(raised, view, rect, painter, level);
      raised.clear();
    }
    for (KxQMapItem* item : it.value())
    {
      if (!KXQ_ASSERT_TEXT(item, "item != NULL", UNIT))
        continue;
      if (!item->isVisible(view) || !view->isShowItemType(item->type()))
        continue;
      const bool active = item->isSelected() || item->isHighlighted();
      if (layer <= LAST_BACKGROUND_LAYER)
      {
        if (active && item->isRaisedWhenActive())
          raised.append(item);
      }
      else if (item->intersects(rect, view))
      {
        if (active)
          raised.append(item);
        else if (item->isMarked() && layer == 50)
          held = item;
        else
          item->paintWithState(view, rect, painter, level);
      }
    }
  }
  if (held)
    held->paintWithState(view, rect, painter, level);
  if (!raised.isEmpty())
    drawItemList(raised, view, rect, painter, level);
  drawLayer(KxQ::UI_LAYER, view, rect, painter, level, layerInfo);
}

void KxQMap::drawLayer(int layerId, KxQMapView* view, const KxQDoubleRect& rect,
                       QPainter* painter, int level, KxQHasMapLayerInfo* layerInfo)
{
  auto it = myLayers.constFind(layerId);
  if (it == myLayers.constEnd() || !layerInfo->isLayerVisible(layerId))
    return;
  for (KxQMapItem* item : it.value())
    if (KXQ_ASSERT_TEXT(item, "item != NULL", UNIT) && takesPart(item, view, rect, false))
      item->paintWithState(view, rect, painter, level);
}

void KxQMap::drawItemList(const QList<KxQMapItem*>& list, KxQMapView* view,
                          const KxQDoubleRect& rect, QPainter* painter, int level)
{
  for (KxQMapItem* item : list)
    if (KXQ_ASSERT_TEXT(item, "item != NULL", UNIT))
      item->paintWithState(view, rect, painter, level);
}

QRect KxQMap::widgetRect(KxQMapView* view, const KxQDoubleRect& rect)
{
  const KxQDoubleRect screen =
    rect.isInIntRange() ? view->mapRectToScreen(rect) : view->screenRect();
  return screen.toRectGrown();
}

void KxQMap::updateViews(const KxQDoubleRect& rect)
{
  if (myIsUpdatesEnabled)
    for (KxQMapView* view : myMapViews)
      view->update(widgetRect(view, rect));
  myDirtyRect = KxQ::isZeroBounds(myDirtyRect) ? rect : myDirtyRect.united(rect);
}

void KxQMap::scheduleUpdate(const KxQDoubleRect& rect)
{
  if (KxQ::isEmptyBounds(rect))
    return;
  if (!myUpdateTimer)
  {
    myUpdateTimer = new QTimer(this);
    myUpdateTimer->setObjectName("MapUpdateTimer");
    myUpdateTimer->setSingleShot(true);
    connect(myUpdateTimer, &QTimer::timeout, this, &KxQMap::handleScheduleUpdateTimeout);
  }
  if (!myIsUpdateScheduled)
  {
    myIsUpdateScheduled = true;
    myUpdateTimer->start(100);
  }
  myUpdateRect = KxQ::isEmptyBounds(myUpdateRect) ? rect : myUpdateRect.united(rect);
}

void KxQMap::repaintViews(const KxQDoubleRect& rect)
{
  if (!myIsUpdatesEnabled)
    return;
  for (KxQMapView* view : myMapViews)
    view->repaint(widgetRect(view, rect));
}

void KxQMap::setUpdatesEnabled(bool enabled, bool flush)
{
  if (enabled == myIsUpdatesEnabled)
    return;
  myIsUpdatesEnabled = enabled;
  if (flush)
  {
    if (enabled && !KxQ::isZeroBounds(myDirtyRect))
      repaintViews(myDirtyRect);
    myDirtyRect = KxQDoubleRect();
  }
}

void KxQMap::repaintAllViews()
{
  for (KxQMapView* view : myMapViews)
    view->repaint();
}

void KxQMap::setBoundsDirty(bool isDirty)
{
  myIsBoundsDirty = isDirty;
}

bool KxQMap::isBoundsDirty()
{
  return myIsBoundsDirty;
}

bool KxQMap::isBackgroundDirty()
{
  return myIsBackgroundDirty;
}

void KxQMap::setBackgroundDirty(bool isDirty)
{
  myIsBackgroundDirty = isDirty;
}

void KxQMap::handleScheduleUpdateTimeout()
{
  if (KxQ::isZeroBounds(myUpdateRect))
  {
    qDebug() << "KxQMap::handleScheduleUpdateTimeout()" << "Update rect is empty";
    repaintAllViews();
  }
  else
  {
    updateViews(myUpdateRect);
    myUpdateRect = KxQDoubleRect();
  }
  myIsUpdateScheduled = false;
}

void KxQMap::stopUpdateTimer()
{
  if (!myUpdateTimer)
    return;
  qDebug("KxQMap::stopUpdateTimer stopping ScheduledUpdateTimer %s id = %i",
         qPrintable(myUpdateTimer->objectName()), myUpdateTimer->timerId());
  myUpdateTimer->stop();
  myIsUpdateScheduled = false;
}

void KxQMap::customEvent(QEvent* event)
{
  auto* signalEvent = event->type() == KxQEmitSignalEvent::EVENT_TYPE
                        ? static_cast<KxQEmitSignalEvent*>(event)
                        : nullptr;
  if (signalEvent && signalEvent->mySignalCode == UPDATE_EVENT_CODE)
  {
    myIsInEventUpdate = true;
    handleScheduleUpdateTimeout();
    myIsInEventUpdate = false;
  }
}
