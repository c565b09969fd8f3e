#include "KxQMap/KxQMapItemGrayscaleProxy.h"

#include "KxQMap/KxQMapView.h"

KxQMapItemGrayscaleProxy::KxQMapItemGrayscaleProxy(KxQCoordDataSubject *subject,
                                                   KxQMapCoordItem *prototype, KxQMap *map,
                                                   int layerId)
    : KxQMapItemProxy(subject, prototype, map, layerId, true)
{
  handlePrefsChanged();
}

KxQMapItemGrayscaleProxy::~KxQMapItemGrayscaleProxy() {}

int KxQMapItemGrayscaleProxy::grayLevel(const QColor &color)
{
  return (11 * color.red() + 16 * color.green() + 5 * color.blue()) >> 5;
}

void KxQMapItemGrayscaleProxy::handlePrefsChanged()
{
  KxQMapItemProxy::handlePrefsChanged();
  if (myRealItem == nullptr || myRealItem->isPerViewVisible())
    return;
  const QColor real[3] = {myRealItem->color(), myRealItem->secondaryColor(),
                          myRealItem->tertiaryColor()};
  QColor *own[3] = {&myColor, &mySecondaryColor, &myTertiaryColor};
  for (int i = 0; i < 3; ++i)
  {
    const int g = grayLevel(real[i]);
    *own[i] = QColor(g, g, g, 255);
  }
}

bool KxQMapItemGrayscaleProxy::isDecoratedInView(KxQMapView *view, const KxQDoubleRect &,
                                                 QPainter *)
{
  if (myRealItem != nullptr && myRealItem->isPerViewVisible())
    return false;
  return view != nullptr && view->viewType() == 1;
}

void KxQMapItemGrayscaleProxy::paintWithState(KxQMapView *view, const KxQDoubleRect &rect,
                                              QPainter *painter, int level)
{
  paintInOwnColorsIfDecorated(view, rect, painter,
                              [&] { KxQMapItemProxy::paintWithState(view, rect, painter, level); });
}

void KxQMapItemGrayscaleProxy::paintOutlineWithState(KxQMapView *view, const KxQDoubleRect &rect,
                                                     QPainter *painter, int level)
{
  paintInOwnColorsIfDecorated(
      view, rect, painter,
      [&] { KxQMapItemProxy::paintOutlineWithState(view, rect, painter, level); });
}

bool KxQMapItemGrayscaleProxy::setRealItem(KxQMapCoordItem *item)
{
  return KxQMapItemProxy::setRealItem(item);
}

KxQMapCoordItem *KxQMapItemGrayscaleProxy::clone(KxQCoordDataSubject *subject)
{
  return cloneProxy(subject,
                    [this](KxQCoordDataSubject *bound, KxQMapCoordItem *real)
                    {
                      auto *copy = new KxQMapItemGrayscaleProxy(bound, nullptr, nullptr, layerId());
                      copyStateTo(copy);
                      copy->connectSubject();
                      copy->setRealItem(real);
                      return copy;
                    });
}
