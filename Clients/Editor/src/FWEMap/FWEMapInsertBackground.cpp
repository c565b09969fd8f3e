#include "FWEMap/FWEMapInsertBackground.h"

#include "FWECommand/FWEMapInsertData.h"
#include "FWEMap/FWEMapInsertItem.h"
#include "FWEMap/FWEMapInsertRegion.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQRectData.h"
#include "KxQCore/KxQWMatrix.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapItemUserPrefs.h"
#include "KxQMap/KxQMapView.h"
#include "KxQMap/KxQMapViewUserPrefs.h"

#include <QPainter>

namespace
{
const char *INSERT_REGION_UNIT = "..\\src\\FWEMap\\FWEMapInsertRegion";
}

void FWEMapInsertBackground::setInsertBrush(KxQMapView *view, QPainter *painter,
                                            const QColor &color, int brushStyle, bool *isTwice)
{
  *isTwice = false;
  KxQMapViewUserPrefs *prefs = view != nullptr ? view->userPrefs(false) : nullptr;
  if (prefs != nullptr && brushStyle != Qt::SolidPattern)
  {
    const int hint = prefs->renderHint();
    QColor translucent = color;
    translucent.setAlpha(140);
    if (hint & 8)
    {
      *isTwice = true;
      painter->setBrush(translucent);
      return;
    }
    if (hint & 16)
    {
      painter->setBrush(translucent);
      return;
    }
    if (hint & 32)
    {
      painter->setBrush(color.lighter(150));
      return;
    }
  }
  QBrush brush(color, Qt::BrushStyle(brushStyle));
  bool isInvertible = false;
  const QTransform inverse = painter->transform().inverted(&isInvertible);
  if (isInvertible)
    brush.setTransform(inverse);
  painter->setBrush(brush);
}

// ---------------------------------------------------------------------------

FWEMapInsertBackground::FWEMapInsertBackground(FWEMapInsertData *insertData,
                                               KxQMapItemUserPrefs *prefs, KxQMap *map, int layerId)
    : KxQMapCoordItem(insertData, prefs, map, layerId, false), myInsertData(insertData),
      myBrushStyle(Qt::SolidPattern)
{
  connectSubject();
  KxQMapCoordItem::handlePrefsChanged();
  if (prefs != nullptr)
    myBrushStyle = prefs->brushStyle();
}

FWEMapInsertBackground::~FWEMapInsertBackground() = default;

FWEMapInsertData *FWEMapInsertBackground::insertData()
{
  return myInsertData.data();
}

void FWEMapInsertBackground::handlePrefsChanged()
{
  KxQMapCoordItem::handlePrefsChanged();
  if (myPrefs != nullptr)
    myBrushStyle = myPrefs->brushStyle();
}

void FWEMapInsertBackground::handleMapItemsCreated()
{
  scheduleRedraw();
}

void FWEMapInsertBackground::updateFromSubject() {}

void FWEMapInsertBackground::calcBoundingRect()
{
  myBoundingRect = FWEMapInsertItem::insertBounds(myInsertData.data());
}

void FWEMapInsertBackground::draw(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter,
                                  int level)
{
  Q_UNUSED(rect);
  FWEMapInsertData *data = myInsertData.data();
  if (data == nullptr || data->insertMap() == nullptr || data->mapData() == nullptr)
    return;
  const QTransform matrix = data->insertMatrix();
  painter->save();
  painter->setWorldTransform(matrix, true);
  if (view != nullptr)
    view->setExtraTransform(KxQWMatrix(matrix));
  const QRect r = data->mapData()->boundingRect(nullptr).toRect();
  painter->setPen(createPen(level, color(), 1.0, Qt::SolidLine));
  bool isTwice = false;
  setInsertBrush(view, painter, color(), myBrushStyle, &isTwice);
  if (isTwice)
  {
    const QBrush second = painter->brush();
    painter->setBrush(Qt::white);
    painter->drawRect(r);
    painter->setBrush(second);
  }
  painter->drawRect(r);
  if (view != nullptr)
    view->clearExtraTransform();
  painter->restore();
}

KxQMapCoordItem *FWEMapInsertBackground::clone(KxQCoordDataSubject *subject)
{
  auto *data = qobject_cast<FWEMapInsertData *>(subject);
  if (data == nullptr && myInsertData)
    data = qobject_cast<FWEMapInsertData *>(myInsertData->clone(nullptr));
  return new FWEMapInsertBackground(data, myPrefs, nullptr, myLayerId);
}

// ---------------------------------------------------------------------------

FWEMapInsertRegion::FWEMapInsertRegion(FWEMapInsertData *insertData, KxQMapItemUserPrefs *prefs,
                                       KxQMap *map, int layerId)
    : KxQMapCoordItem(insertData, prefs, map, layerId, false), myInsertData(insertData),
      myBrushStyle(Qt::SolidPattern)
{
  connectSubject();
  KxQMapCoordItem::handlePrefsChanged();
  if (prefs != nullptr)
    myBrushStyle = prefs->brushStyle();
}

FWEMapInsertRegion::~FWEMapInsertRegion() = default;

void FWEMapInsertRegion::handlePrefsChanged()
{
  KxQMapCoordItem::handlePrefsChanged();
  if (myPrefs != nullptr)
    myBrushStyle = myPrefs->brushStyle();
}

QList<KxQRectData *> FWEMapInsertRegion::rects()
{
  QList<KxQRectData *> out;
  for (const QPointer<KxQRectData> &rect : myRects)
    out.append(rect.data());
  return out;
}

void FWEMapInsertRegion::addRect(KxQRectData *rectData)
{
  if (!KXQ_ASSERT_TEXT(rectData != nullptr, "rectData != NULL", INSERT_REGION_UNIT))
    return;
  myRects.append(rectData);
  scheduleRedraw();
}

void FWEMapInsertRegion::removeRect(KxQRectData *rectData)
{
  if (!KXQ_ASSERT_TEXT(rectData != nullptr, "rectData != NULL", INSERT_REGION_UNIT))
    return;
  for (int i = myRects.size() - 1; i >= 0; --i)
    if (myRects.at(i).data() == rectData)
      myRects.removeAt(i);
  scheduleRedraw();
}

void FWEMapInsertRegion::clearRects()
{
  myRects.clear();
  scheduleRedraw();
}

bool FWEMapInsertRegion::isEmpty()
{
  return myRects.isEmpty();
}

QRect FWEMapInsertRegion::normalizedRect(KxQRectData *rectData)
{
  if (rectData == nullptr)
    return QRect();
  return QRect(rectData->firstCorner(), rectData->thirdCorner()).normalized();
}

void FWEMapInsertRegion::updateFromSubject() {}

void FWEMapInsertRegion::calcBoundingRect()
{
  myBoundingRect = FWEMapInsertItem::insertBounds(myInsertData.data());
}

void FWEMapInsertRegion::draw(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter,
                              int level)
{
  Q_UNUSED(rect);
  FWEMapInsertData *data = myInsertData.data();
  if (data == nullptr || data->mapData() == nullptr || myRects.isEmpty())
    return;
  painter->save();
  const QTransform world = painter->worldTransform();
  painter->setWorldTransform(data->insertMatrix(), true);
  painter->setClipRect(data->mapData()->boundingRect(nullptr).toRect(), Qt::ReplaceClip);
  painter->setWorldTransform(world);
  painter->setPen(createPen(level, color(), 1.0, Qt::SolidLine));
  bool isTwice = false;
  FWEMapInsertBackground::setInsertBrush(view, painter, color(), myBrushStyle, &isTwice);
  const QBrush brush = painter->brush();
  for (const QPointer<KxQRectData> &rectData : myRects)
  {
    if (rectData.isNull())
      continue;
    const QRect r = normalizedRect(rectData.data());
    if (isTwice)
    {
      painter->setBrush(Qt::white);
      painter->drawRect(r);
      painter->setBrush(brush);
    }
    painter->drawRect(r);
  }
  painter->restore();
}

KxQMapCoordItem *FWEMapInsertRegion::clone(KxQCoordDataSubject *subject)
{
  auto *data = qobject_cast<FWEMapInsertData *>(subject);
  if (data == nullptr && myInsertData)
    data = qobject_cast<FWEMapInsertData *>(myInsertData->clone(nullptr));
  return new FWEMapInsertRegion(data, myPrefs, nullptr, myLayerId);
}
