// A map view without a widget: it paints the scene into an image and
// records the areas the scene asks it to update or repaint.
#ifndef KXQMAPTESTVIEW_H
#define KXQMAPTESTVIEW_H

#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapView.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPainter>

namespace kxqtest
{
class ImageMapView : public QObject, public KxQMapView
{
public:
  ImageMapView(KxQMap* map, int width, int height, double zoom)
    : KxQMapView(map, false, 0), myImage(width, height, QImage::Format_ARGB32)
  {
    updateScreenRect(width, height);
    setZoomAndCenter(QPointF(0, 0), zoom);
    if (map)
      map->addMapView(this);
  }
  ~ImageMapView() override
  {
    if (myMap)
      myMap->removeMapView(this);
  }

  QWidget* toQWidget() override { return nullptr; }
  QObject* toQObject() override { return this; }
  void setMap(KxQMap* map) override { myMap = map; }
  void update(const QRect& rect) override { updates.append(rect); }
  void update() override { updates.append(QRect()); }
  void repaint(const QRect& rect) override { repaints.append(rect); }
  void repaint() override { repaints.append(QRect()); }
  QPalette palette() override { return QPalette(); }
  bool isVisible() override { return shown; }

  /// Paints the whole scene (one pass) on white at the given level.
  QImage render(int level = 2)
  {
    myImage.fill(Qt::white);
    QPainter painter(&myImage);
    painter.setWorldTransform(mapToPixel());
    myMap->draw(this, visibleMapRect(), &painter, level, this, false);
    return myImage;
  }
  /// The pixel of a map point in the last image.
  QColor pixelAt(double x, double y)
  {
    const QPoint p = mapPointToScreen(QPointF(x, y)).toPoint();
    return myImage.pixelColor(p);
  }

  QList<QRect> updates;
  QList<QRect> repaints;
  bool shown = true;
  QImage myImage;
};
} // namespace kxqtest

#endif // KXQMAPTESTVIEW_H
