#include "FWEMap/FWEMapCoordItemDecorator.h"

#include "KxQCore/KxQCoordDataSubject.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapItemUserPrefs.h"
#include "KxQMap/KxQMapView.h"

#include <QPainter>

namespace
{
const char *UNIT = "..\\src\\FWEMap\\FWEMapCoordItemDecorator";
}

FWEMapCoordItemDecorator::FWEMapCoordItemDecorator(KxQMapCoordItem *item,
                                                   KxQMapItemUserPrefs *prefs, KxQMap *map,
                                                   int layerId, int handleCount)
    : KxQMapCoordItem(nullptr, prefs, map, layerId, false), myMapItemPtr(item),
      myHandles(qMax(0, handleCount)), myHandleSize(50), myActiveHandle(-1)
{
  if (prefs != nullptr && prefs->dimension() > 0)
    myHandleSize = prefs->dimension();
}

FWEMapCoordItemDecorator::~FWEMapCoordItemDecorator() = default;

KxQMapCoordItem *FWEMapCoordItemDecorator::clone(KxQCoordDataSubject *)
{
  qDebug("FWEMapCoordItemDecorator::clone() not implemented");
  return nullptr;
}

KxQMapCoordItem *FWEMapCoordItemDecorator::decoratedItem()
{
  return myMapItemPtr.data();
}

KxQCoordDataSubject *FWEMapCoordItemDecorator::decoratedSubject()
{
  return myMapItemPtr.isNull() ? nullptr : myMapItemPtr->subject();
}

int FWEMapCoordItemDecorator::activeHandle()
{
  return myActiveHandle;
}

void FWEMapCoordItemDecorator::setActiveHandle(int value)
{
  myActiveHandle = value;
}

int FWEMapCoordItemDecorator::handleCount()
{
  return myHandles.size();
}

double FWEMapCoordItemDecorator::itemRotation()
{
  return 0;
}

KxQMapCoordItemUpdater *FWEMapCoordItemDecorator::createUpdater(const KxQDoubleRect &)
{
  return nullptr;
}

void FWEMapCoordItemDecorator::setMap(KxQMap *map)
{
  if (myMap != nullptr)
    disconnect(myMap, nullptr, this, nullptr);
  KxQMapCoordItem::setMap(map);
  if (map != nullptr)
    connect(map, SIGNAL(selectionChanged()), this, SLOT(handleMapSelectionChanged()));
}

void FWEMapCoordItemDecorator::handleMapSelectionChanged()
{
  if (!KXQ_ASSERT_TEXT(map() != NULL, "map() != NULL", UNIT))
    return;
  KxQMapCoordItem *item = nullptr;
  if (map()->selectedCount() == 1)
  {
    const QList<KxQMapCoordItem *> selected = map()->selectedItems();
    item = selected.isEmpty() ? nullptr : selected.first();
  }
  // A selected proxy stands for the item that really draws.
  KxQMapCoordItem *real = item != nullptr ? item->realMapItem() : nullptr;
  if (real != nullptr && item->isEditable() && canDecorate(real))
  {
    setItem(real);
    setVisible(true);
    update();
    return;
  }
  if (!myMapItemPtr.isNull())
  {
    setVisible(false);
    update();
    setItem(nullptr);
  }
}

void FWEMapCoordItemDecorator::setItem(KxQMapCoordItem *item)
{
  if (KxQCoordDataSubject *old = decoratedSubject())
    disconnect(old, nullptr, this, nullptr);
  myMapItemPtr = item;
  connectSubject();
  if (item == nullptr)
  {
    addDirtyRect(myBoundingRect);
    calcBoundingRect();
  }
}

void FWEMapCoordItemDecorator::connectSubject()
{
  KxQCoordDataSubject *subject = decoratedSubject();
  if (subject == nullptr)
    return;
  if (subject->connectInitialized(this, SLOT(handleDataInitialized()), nullptr))
    handleDataInitialized();
}

void FWEMapCoordItemDecorator::handleDataInitialized()
{
  KxQCoordDataSubject *subject = decoratedSubject();
  addDirtyRect(myBoundingRect);
  updateFromSubject();
  calcBoundingRect();
  if (subject != nullptr)
    connect(subject, SIGNAL(subjectChanged()), this, SLOT(handleSubjectChanged()),
            Qt::UniqueConnection);
}

void FWEMapCoordItemDecorator::handleSubjectChanged()
{
  addDirtyRect(myBoundingRect);
  updateFromSubject();
  calcBoundingRect();
  update();
}

void FWEMapCoordItemDecorator::handlePrefsChanged()
{
  KxQMapCoordItem::handlePrefsChanged();
  if (myPrefs != nullptr && myPrefs->dimension() > 0)
    myHandleSize = myPrefs->dimension();
}

void FWEMapCoordItemDecorator::calcBoundingRect()
{
  if (myMapItemPtr.isNull() || myHandles.isEmpty())
  {
    myBoundingRect = KxQDoubleRect();
    return;
  }
  const QRect box = myHandles.boundingRect();
  myBoundingRect = KxQDoubleRect::fromCorners(box.left() - 1300.0, box.top() - 1300.0,
                                              box.right() + 1300.0, box.bottom() + 1300.0);
}

int FWEMapCoordItemDecorator::handleAt(const KxQDoubleRect &hitRect)
{
  const double half = myHandleSize * 0.5 + 0.5;
  int found = -1;
  for (int k = 0; k < myHandles.size(); ++k)
  {
    const QPoint p = myHandles.at(k);
    const KxQDoubleRect square =
        KxQDoubleRect::fromCorners(p.x() - half, p.y() - half, p.x() + half, p.y() + half);
    if (!square.intersects(hitRect))
      continue;
    if (myActiveHandle == -1 || myActiveHandle == k + 1)
      return k;
    found = k;
  }
  return found;
}

bool FWEMapCoordItemDecorator::intersects(const KxQDoubleRect &rect)
{
  if (myMapItemPtr.isNull() || !myBoundingRect.intersects(rect))
    return false;
  const int k = handleAt(rect);
  setActiveHandle(k < 0 ? -1 : k + 1);
  return k >= 0;
}

bool FWEMapCoordItemDecorator::intersects(const KxQDoubleRect &rect, KxQMapView *, bool)
{
  return intersects(rect);
}

double FWEMapCoordItemDecorator::drawnHandlePixels(double handleSize, double zoom)
{
  const double px = handleSize * zoom;
  if (px < 0.4)
    return 0;
  return px < 4 ? 4 : px;
}

bool FWEMapCoordItemDecorator::handleLook(KxQMapView *view, double *side, bool *isFilled,
                                          double *pixels)
{
  const double zoom = view != nullptr ? view->zoom() : 0;
  const double px = myHandleSize * zoom;
  *pixels = px;
  if (zoom <= 0 || px < 0.4)
    return false;
  *side = px < 4 ? 4 / zoom : double(myHandleSize);
  *isFilled = px <= 20;
  return true;
}

void FWEMapCoordItemDecorator::draw(KxQMapView *view, const KxQDoubleRect &, QPainter *painter,
                                    int level)
{
  if (decoratedSubject() == nullptr)
    return;
  double s = 0;
  double px = 0;
  bool isFilled = false;
  if (!handleLook(view, &s, &isFilled, &px))
    return;
  const QColor colour = color();
  painter->save();
  painter->setPen(createPen(level, colour, isFilled ? 1 : 3, Qt::SolidLine));
  painter->setBrush(isFilled ? QBrush(colour) : QBrush(Qt::NoBrush));
  const int corner = int(s * 0.5 + 0.5);
  for (const QPoint &p : myHandles)
    painter->drawRect(QRectF(p.x() - corner, p.y() - corner, s, s));
  if (isFilled)
  {
    painter->setPen(createPen(level, QColor(Qt::black), 1, Qt::SolidLine));
    for (const QPoint &p : myHandles)
      painter->drawPoint(p);
  }
  painter->restore();
}
