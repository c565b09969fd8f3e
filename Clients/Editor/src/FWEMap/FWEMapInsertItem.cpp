#include "FWEMap/FWEMapInsertItem.h"

#include "FWECommand/FWEMapInsertData.h"
#include "FWEMap/FWEMapInsertAppearanceVisitor.h"
#include "FWEMap/FWEMapInsertViewPrefs.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQWMatrix.h"
#include "KxQGui/KxQActionsMap.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapDataLine.h"
#include "KxQMap/KxQMapPrototypeMgr.h"
#include "KxQMap/KxQMapTile.h"
#include "KxQMap/KxQMapView.h"

#include <QPainter>
#include <QPolygonF>

namespace
{
const char *INSERT_ITEM_UNIT = "..\\src\\FWEMap\\FWEMapInsertItem";
}

// ---------------------------------------------------------------------------

FWEMapInsertAppearanceVisitor::FWEMapInsertAppearanceVisitor(FWEMapInsertData *insertData,
                                                             FWEMapInsertViewPrefs *prefs,
                                                             bool isChangeVisibility,
                                                             bool isChangeAppearance)
    : myMapInsertData(insertData), myPrefs(prefs), myIsChangeVisibility(isChangeVisibility),
      myIsChangeAppearance(isChangeAppearance)
{
}

void FWEMapInsertAppearanceVisitor::visit(KxQMapItem *item)
{
  if (!KXQ_ASSERT_TEXT((myMapInsertData != nullptr) && (myMapInsertData->mapData() != nullptr),
                       "(myMapInsertData != NULL) && (myMapInsertData->mapData() != NULL)",
                       INSERT_ITEM_UNIT))
    return;
  auto *coordItem = qobject_cast<KxQMapCoordItem *>(item);
  KxQCoordDataSubject *subject = coordItem != nullptr ? coordItem->subject() : nullptr;
  if (subject == nullptr)
    return;
  KxQMapData *mapData = myMapInsertData->mapData();
  const QString type = subject->type();
  if (mapData->isDataLineType(type))
    return;
  const bool isShown = myPrefs.isNull() || myPrefs->isShowMapItem(type, mapData->prototypeMgr());
  if (myIsChangeVisibility && isShown != item->isVisible())
    item->setVisible(isShown);
}

// ---------------------------------------------------------------------------

FWEMapInsertItem::FWEMapInsertItem(FWEMapInsertData *insertData, KxQMapItemUserPrefs *prefs,
                                   KxQMap *map, int layerId, FWEMapInsertViewPrefs *viewPrefs)
    : KxQMapCoordItem(insertData, prefs, map, layerId, false), myInsertData(insertData),
      myInsertViewPrefs(viewPrefs), myIsShowAllItemTypes(false)
{
  connectSubject();
  if (viewPrefs != nullptr)
    connect(viewPrefs, SIGNAL(prefsChanged()), this, SLOT(handleInsertViewPrefsChanged()));
  if (insertData != nullptr)
  {
    connect(insertData, SIGNAL(aboutToCreateMapItems()), this, SLOT(handleAboutToCreateMapItems()));
    connect(insertData, SIGNAL(mapItemsCreated()), this, SLOT(handleMapItemsCreated()));
    updateLayerVisibility(true, false);
  }
}

FWEMapInsertItem::~FWEMapInsertItem() = default;

void FWEMapInsertItem::setShowAllItemTypes(bool isShown)
{
  myIsShowAllItemTypes = isShown;
}

FWEMapInsertData *FWEMapInsertItem::insertData()
{
  return myInsertData.data();
}

FWEMapInsertViewPrefs *FWEMapInsertItem::insertViewPrefs()
{
  return myInsertViewPrefs.data();
}

void FWEMapInsertItem::setInsertViewPrefs(FWEMapInsertViewPrefs *prefs)
{
  if (prefs == myInsertViewPrefs.data())
    return;
  if (myInsertViewPrefs)
    disconnect(myInsertViewPrefs.data(), nullptr, this, nullptr);
  myInsertViewPrefs = prefs;
  if (prefs != nullptr)
    connect(prefs, SIGNAL(prefsChanged()), this, SLOT(handleInsertViewPrefsChanged()));
  handleInsertViewPrefsChanged();
}

bool FWEMapInsertItem::isLayerVisible(int layerId)
{
  return myLayerVisibility.value(layerId, true);
}

void FWEMapInsertItem::setLayerVisible(int layerId, bool isVisible)
{
  myLayerVisibility.insert(layerId, isVisible);
}

void FWEMapInsertItem::handlePrefsChanged()
{
  // The item's own prefs do not change how the preview looks.
}

void FWEMapInsertItem::handleInsertViewPrefsChanged()
{
  updateLayerVisibility(true, false);
  scheduleRedraw();
}

void FWEMapInsertItem::handleAboutToCreateMapItems() {}

void FWEMapInsertItem::handleMapItemsCreated()
{
  updateLayerVisibility(true, false);
}

void FWEMapInsertItem::updateLayerVisibility(bool isChangeVisibility, bool isChangeAppearance)
{
  if (myInsertData.isNull() || myInsertData->insertMap() == nullptr)
    return;
  KxQMapData *mapData = myInsertData->mapData();
  if (mapData == nullptr || myInsertViewPrefs.isNull())
    return;
  KxQMap *scene = myInsertData->insertMap();
  for (const QString &scanType : mapData->scanTypeList())
    KxQActionsMap::showScanTypeLayers(scanType, this, scene, myInsertViewPrefs.data(), false, true);
  FWEMapInsertAppearanceVisitor visitor(myInsertData.data(), myInsertViewPrefs.data(),
                                        isChangeVisibility, isChangeAppearance);
  scene->visitItems(&visitor, -100);
  scheduleRedraw();
}

KxQDoubleRect FWEMapInsertItem::insertBounds(FWEMapInsertData *data)
{
  if (data == nullptr || data->insertMap() == nullptr || data->mapData() == nullptr)
    return KxQDoubleRect();
  const QPolygon corners = data->points();
  if (corners.isEmpty())
    return KxQDoubleRect();
  const QRect box = corners.boundingRect();
  return KxQDoubleRect(box.left() - 50.0, box.top() - 50.0, box.right() + 50.0,
                       box.bottom() + 50.0);
}

void FWEMapInsertItem::calcBoundingRect()
{
  myBoundingRect = insertBounds(myInsertData.data());
}

bool FWEMapInsertItem::hasToolTipText()
{
  return !myInsertData.isNull();
}

void FWEMapInsertItem::updateFromSubject() {}

void FWEMapInsertItem::draw(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter,
                            int level)
{
  Q_UNUSED(rect);
  FWEMapInsertData *data = myInsertData.data();
  if (data == nullptr || data->insertMap() == nullptr || data->mapData() == nullptr ||
      view == nullptr)
    return;
  const QTransform matrix = data->insertMatrix();
  painter->save();
  painter->setWorldTransform(matrix, true);
  KxQDoubleRect part;
  const KxQDoubleRect bounds = boundingRect();
  const KxQDoubleRect visible = view->visibleMapRect();
  if (bounds.intersects(visible))
  {
    const KxQDoubleRect common = bounds.intersected(visible);
    const QRectF mapped = matrix.inverted().mapRect(
        QRectF(QPointF(common.minX, common.minY), QPointF(common.maxX, common.maxY)));
    part = KxQDoubleRect(mapped.left(), mapped.top(), mapped.right(), mapped.bottom());
  }
  view->setExtraTransform(KxQWMatrix(matrix));
  const bool wasShowAll = view->isShowAllItemTypes();
  view->setShowAllItemTypes(myIsShowAllItemTypes);
  data->insertMap()->draw(view, part, painter, level, this, false);
  view->setShowAllItemTypes(wasShowAll);
  painter->setPen(createPen(level, QColor(Qt::gray), 1.0, Qt::SolidLine));
  painter->setBrush(Qt::NoBrush);
  painter->drawRect(data->mapData()->boundingRect(nullptr).toRect());
  view->clearExtraTransform();
  painter->restore();
}

void FWEMapInsertItem::paintWithState(KxQMapView *view, const KxQDoubleRect &rect,
                                      QPainter *painter, int level)
{
  if (!KXQ_ASSERT_TEXT(view != nullptr && view->map() != nullptr, "map != NULL", INSERT_ITEM_UNIT))
    return;
  const QColor kept = color();
  const QColor tileColor = KxQMapTile::defaultColor();
  const QColor lineColor = KxQMapDataLine::dataLineColor();
  if (!myInsertData.isNull() && myInsertData->isPreviewColors())
  {
    KxQMapTile::setDefaultColor(Qt::blue);
    KxQMapDataLine::setDataLineColor(Qt::blue);
  }
  if (isSelected())
    drawBox(painter, selectionColor());
  else if (isHighlighted())
  {
    const int brightness = (11 * kept.red() + 16 * kept.green() + 5 * kept.blue()) / 32;
    const int factor = brightness < 200 ? 150 : (brightness < 210 ? 125 : 115);
    setColor(kept.lighter(factor));
    drawBox(painter, highlightBoxColor());
  }
  draw(view, rect, painter, level);
  KxQMapTile::setDefaultColor(tileColor);
  KxQMapDataLine::setDataLineColor(lineColor);
  setColor(kept);
}

QString FWEMapInsertItem::toolTipTextAt(const QPointF &point, KxQMapView *view)
{
  FWEMapInsertData *data = myInsertData.data();
  if (data == nullptr || data->insertMap() == nullptr || data->mapData() == nullptr ||
      view == nullptr)
    return QString();
  const QPointF p = data->insertMatrix().inverted().map(point);
  const double d = view->scaleByInverseZoom(3);
  const KxQDoubleRect r(p.x() - d, p.y() - d, p.x() + d, p.y() + d);
  const bool wasShowAll = view->isShowAllItemTypes();
  view->setShowAllItemTypes(myIsShowAllItemTypes);
  KxQMapItem *found = data->insertMap()->findItem(view, r, false, false, nullptr, false);
  view->setShowAllItemTypes(wasShowAll);
  auto *coordItem = qobject_cast<KxQMapCoordItem *>(found);
  if (coordItem == nullptr || !coordItem->hasToolTipText())
    return QString();
  return coordItem->toolTipText();
}

KxQMapCoordItem *FWEMapInsertItem::clone(KxQCoordDataSubject *subject)
{
  auto *data = qobject_cast<FWEMapInsertData *>(subject);
  if (data == nullptr && myInsertData)
    data = qobject_cast<FWEMapInsertData *>(myInsertData->clone(nullptr));
  return new FWEMapInsertItem(data, myPrefs, nullptr, myLayerId, myInsertViewPrefs.data());
}
