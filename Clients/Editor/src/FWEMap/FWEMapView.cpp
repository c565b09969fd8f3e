#include "FWEMap/FWEMapView.h"

#include "FWEMap/FWEEditMapWindow.h"
#include "FWEMap/FWEMapCoordItemDecorator.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapData.h"

namespace
{
const char *UNIT = "..\\src\\FWEMap\\FWEMapView";
}

FWEMapView::FWEMapView(KxQMap *map, KxQMapViewUserPrefs *prefs, QWidget *parent, const char *name,
                       FWEEditMapWindow *mapWindow)
    : KxQMapViewWidget(map, prefs, parent, name), myMapWindow(mapWindow)
{
}

FWEMapView::~FWEMapView() = default;

FWEEditMapWindow *FWEMapView::mapWindow()
{
  return myMapWindow.data();
}

void FWEMapView::emitGoalPicked(const QString &goalName)
{
  emit goalPicked(goalName);
}

void FWEMapView::addDecorator(FWEMapCoordItemDecorator *decorator)
{
  if (!KXQ_ASSERT_TEXT(decorator != NULL, "decorator != NULL", UNIT))
    return;
  if (!KXQ_ASSERT_TEXT(map() != NULL, "map() != NULL", UNIT))
    return;
  map()->addItem(decorator, KxQ::UI_LAYER);
  myDecorators.append(decorator);
  decorator->setEditable(false);
  decorator->setVisible(false);
  decorator->update();
}

QList<FWEMapCoordItemDecorator *> FWEMapView::decorators()
{
  QList<FWEMapCoordItemDecorator *> out;
  for (const QPointer<FWEMapCoordItemDecorator> &decorator : myDecorators)
    if (!decorator.isNull())
      out.append(decorator.data());
  return out;
}

bool FWEMapView::mapBounds(double *minX, double *minY, double *maxX, double *maxY)
{
  KxQMapData *data = mapData();
  if (data == nullptr)
    return false;
  const KxQDoubleRect bounds = data->boundingRect();
  *minX = bounds.minX;
  *minY = bounds.minY;
  *maxX = bounds.maxX;
  *maxY = bounds.maxY;
  return true;
}

double FWEMapView::FWEglobalToScreenX(double x, double)
{
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  if (!mapBounds(&minX, &minY, &maxX, &maxY) || maxX == minX)
    return 0;
  return width() * (x - minX) / (maxX - minX);
}

double FWEMapView::FWEglobalToScreenY(double, double y)
{
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  if (!mapBounds(&minX, &minY, &maxX, &maxY) || maxY == minY)
    return 0;
  return height() * (y - maxY) / (minY - maxY);
}

void FWEMapView::mouseMoveEvent(QMouseEvent *event)
{
  KxQMapViewWidget::mouseMoveEvent(event);
}
