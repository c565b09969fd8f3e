#include "KxQMap/KxQMapItemGrayscaleProxy.h"

#include "KxQMap/KxQMapView.h"

KxQMapItemGrayscaleProxy::KxQMapItemGrayscaleProxy(KxQCoordDataSubject* subject,
                                                   KxQMapCoordItem* prototype, KxQMap* map,
                                                   int layerId)
  : KxQMapItemProxy(subject, prototype, map, layerId, true), myIsGrayNow(false),
    mySavedColors{Qt::red, Qt::red, Qt::red}
{
  handlePrefsChanged();
}

KxQMapItemGrayscaleProxy::~KxQMapItemGrayscaleProxy() {}

int KxQMapItemGrayscaleProxy::grayLevel(const QColor& color)
{
  return (11 * color.red() + 16 * color.green() + 5 * color.blue()) >> 5;
}

void KxQMapItemGrayscaleProxy::handlePrefsChanged()
{
  KxQMapItemProxy::handlePrefsChanged();
  if (myRealItem == nullptr || myRealItem->isPerViewVisible())
    return;
  mySavedColors[0] = myRealItem->color();
  mySavedColors[1] = myRealItem->secondaryColor();
  mySavedColors[2] = myRealItem->tertiaryColor();
  QColor* own[3] = {&myColor, &mySecondaryColor, &myTertiaryColor};
  for (int i = 0; i < 3; ++i)
  {
    const int g = grayLevel(mySavedColors[i]);
    *own[i] = QColor(g, g, g, 255);
  }
}

bool KxQMapItemGrayscaleProxy::isDecoratedInView(KxQMapView* view, const KxQDoubleRect&, QPainter*)
{
  if (myRealItem != nullptr && myRealItem->isPerViewVisible())
    return false;
  return view != nullptr && view->viewType() == 1;
}

template <class Paint>
void KxQMapItemGrayscaleProxy::paintDecorated(KxQMapView* view, const KxQDoubleRect& rect,
                                              QPainter* painter, Paint paint)
{
  const bool wasGray = myIsGrayNow;
  myIsGrayNow = isDecoratedInView(view, rect, painter);
  if (!myIsGrayNow || myRealItem == nullptr)
  {
    paint();
    myIsGrayNow = wasGray;
    return;
  }
  mySavedColors[0] = myRealItem->color();
  mySavedColors[1] = myRealItem->secondaryColor();
  mySavedColors[2] = myRealItem->tertiaryColor();
  myRealItem->setColors(myColor, mySecondaryColor, myTertiaryColor);
  paint();
  myIsGrayNow = wasGray;
  myRealItem->setColors(mySavedColors[0], mySavedColors[1], mySavedColors[2]);
}

void KxQMapItemGrayscaleProxy::paintWithState(KxQMapView* view, const KxQDoubleRect& rect,
                                              QPainter* painter, int level)
{
  paintDecorated(view, rect, painter,
                 [&] { KxQMapItemProxy::paintWithState(view, rect, painter, level); });
}

void KxQMapItemGrayscaleProxy::paintOutlineWithState(KxQMapView* view, const KxQDoubleRect& rect,
                                                     QPainter* painter, int level)
{
  paintDecorated(view, rect, painter,
                 [&] { KxQMapItemProxy::paintOutlineWithState(view, rect, painter, level); });
}

bool KxQMapItemGrayscaleProxy::setRealItem(KxQMapCoordItem* item)
{
  return KxQMapItemProxy::setRealItem(item);
}

KxQMapCoordItem* KxQMapItemGrayscaleProxy::clone(KxQCoordDataSubject* subject)
{
  return cloneProxy(subject, [this](KxQCoordDataSubject* bound, KxQMapCoordItem* temporary) {
    auto* copy = new KxQMapItemGrayscaleProxy(bound, nullptr, nullptr, layerId());
    copyStateTo(copy);
    copy->connectSubject();
    copy->setRealItem(temporary);
    return copy;
  });
}
