#include "FWEMap/FWEMapLineDecorator.h"

#include "FWEMap/FWEMapLineResizer.h"
#include "KxQCore/KxQCoordDataSubject.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQMapLine.h"

namespace
{
const char *UNIT = "..\\src\\FWEMap\\FWEMapLineDecorator";
}

FWEMapLineDecorator::FWEMapLineDecorator(KxQMapCoordItem *item, KxQMapItemUserPrefs *prefs,
                                         KxQMap *map, int layerId)
    : FWEMapCoordItemDecorator(item, prefs, map, layerId, 2), myResizer(nullptr)
{
}

FWEMapLineDecorator::~FWEMapLineDecorator()
{
  delete myResizer;
}

bool FWEMapLineDecorator::canDecorate(KxQMapCoordItem *item)
{
  return qobject_cast<KxQMapLine *>(item) != nullptr;
}

void FWEMapLineDecorator::updateFromSubject()
{
  KxQCoordDataSubject *subject = decoratedSubject();
  if (subject == nullptr)
    return;
  const QPolygon pts = subject->points();
  if (!KXQ_ASSERT_TEXT(pts.count() == 2, "pts.count() == 2", UNIT))
    return;
  myHandles = pts;
}

KxQMapCoordItemUpdater *FWEMapLineDecorator::createUpdater(const KxQDoubleRect &hitRect)
{
  const int k = handleAt(hitRect);
  if (k < 0 || myMapItemPtr.isNull())
    return nullptr;
  if (myResizer == nullptr)
    myResizer = new FWEMapLineResizer(map());
  myResizer->setItem(myMapItemPtr.data());
  myResizer->setIsEnd(k > 0);
  const QPointF centre((hitRect.minX + hitRect.maxX) / 2, (hitRect.minY + hitRect.maxY) / 2);
  const QPoint handle = myHandles.at(k);
  myResizer->setOffset(QPointF(int(handle.x() - centre.x()), int(handle.y() - centre.y())));
  return myResizer;
}
