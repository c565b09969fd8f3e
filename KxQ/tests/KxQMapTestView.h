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

#include <cstdlib>

namespace kxqtest
{
class ImageMapView : public QObject, public KxQMapView
{
public:
  ImageMapView(KxQMap *map, int width, int height, double zoom, int viewType = 0)
      : KxQMapView(map, false, viewType), myImage(width, height, QImage::Format_ARGB32)
  {
    updateScreenRect(width, height);
    // The prefs now, so that they do not undo later settings when the
    // first paint asks for them.
    userPrefs(false);
    setZoomAndCenter(QPointF(0, 0), zoom);
    if (map)
      map->addMapView(this);
  }
  ~ImageMapView() override
  {
    if (myMap)
      myMap->removeMapView(this);
  }

  QWidget *toQWidget() override { return nullptr; }
  QObject *toQObject() override { return this; }
  void setMap(KxQMap *map) override { myMap = map; }
  void update(const QRect &rect) override { updates.append(rect); }
  void update() override { updates.append(QRect()); }
  void repaint(const QRect &rect) override { repaints.append(rect); }
  void repaint() override { repaints.append(QRect()); }
  QPalette palette() override { return QPalette(); }
  bool isVisible() override { return shown; }

  /// Paints the whole scene (one pass) on the background at the given level.
  QImage render(int level = 2, const QColor &background = Qt::white)
  {
    myImage.fill(background);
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

  /// How many pixels of the last image are near the colour.
  int countNear(const QColor &color, int tolerance = 40) const
  {
    int count = 0;
    for (int y = 0; y < myImage.height(); ++y)
      for (int x = 0; x < myImage.width(); ++x)
      {
        const QColor c = myImage.pixelColor(x, y);
        if (std::abs(c.red() - color.red()) <= tolerance &&
            std::abs(c.green() - color.green()) <= tolerance &&
            std::abs(c.blue() - color.blue()) <= tolerance)
          ++count;
      }
    return count;
  }

  QList<QRect> updates;
  QList<QRect> repaints;
  bool shown = true;
  QImage myImage;
};

/// The pixels the image with has noticeably darker than the image without:
/// a text's ink with its anti-aliased edges, not a label's pale fill.
inline QRect inkAdded(const QImage &with, const QImage &without)
{
  QRect ink;
  for (int y = 0; y < with.height(); ++y)
    for (int x = 0; x < with.width(); ++x)
      if (qGray(with.pixel(x, y)) < qGray(without.pixel(x, y)) - 64)
        ink = ink.united(QRect(x, y, 1, 1));
  return ink;
}
} // namespace kxqtest

#endif // KXQMAPTESTVIEW_H
