#ifndef KXQMAPLAYERPICTURE_H
#define KXQMAPLAYERPICTURE_H

#include <QImage>
#include <QRect>
#include <QTimer>
#include <QTransform>
#include <QVector>

#include <cmath>
#include <memory>
#include <vector>

class KxQMapItem;

/// A view's picture of one layer of many items (tens of thousands of
/// goals), which the scene draws in place of the items (KxQMap::draw): the
/// layer drawn by its items at one transform into an image of the view,
/// shown at whole-pixel shifts of it. Where items announce a change (the
/// areas their scene is told to repaint), the picture is drawn again there
/// before it is shown; what changes the whole layer (its list, the types
/// shown, the items' preferences) makes it stale. While the view zooms the
/// last picture is drawn scaled, and the exact one is made once the view
/// has stayed put a moment, a slice a loop turn; a picture of another
/// size or content, or changes over many items, are made so at once, the
/// last picture standing in. A layer below -70 has a picture of its fills
/// and one of its outlines. Owned by the view.
struct KxQMapLayerPicture
{
  /// What a picture depends on besides the transform.
  struct Key
  {
    quint64 sceneGeneration = 0;
    quint64 viewGeneration = 0;
    int level = 0;
    int hints = 0;
    unsigned int window = 0;
    bool operator==(const Key &other) const
    {
      return isSameContent(other) && level == other.level && hints == other.hints &&
             window == other.window;
    }
    /// Whether nothing changed what the items draw but the view's look:
    /// a picture may stand in meanwhile.
    bool isSameContent(const Key &other) const
    {
      return sceneGeneration == other.sceneGeneration && viewGeneration == other.viewGeneration;
    }
  };

  /// Premultiplied, transparent where nothing is drawn; null before the
  /// first.
  QImage image;
  /// Map to the image's pixels.
  QTransform made;
  Key key;
  /// Pixels of the image to draw again before it is shown.
  QVector<QRect> dirty;

  /// The picture under way, drawn a slice at a time.
  QImage making;
  QTransform makingTransform;
  Key makingKey;
  QVector<QRect> makingDirty;
  /// The items it draws, in the list's order, and the next one; -1: none
  /// under way.
  std::vector<KxQMapItem *> makingItems;
  int cursor = -1;
  /// The scene's count of items gone from its lists when the making
  /// started.
  quint64 makingTakenSerial = 0;
  /// Starts the making once the view stays put, then runs its slices; for
  /// the scene that made it.
  std::unique_ptr<QTimer> timer;
  const QObject *timerScene = nullptr;

  /// Whether the image shows the layer through transform t (the same
  /// scale and rotation, a shift of whole pixels) for key.
  bool isCurrent(const QTransform &t, const Key &now, const QSize &size) const
  {
    return !image.isNull() && image.size() == size && key == now && isSameButForShift(made, t);
  }
  /// Whether a and b differ by a shift of whole pixels at most.
  static bool isSameButForShift(const QTransform &a, const QTransform &b)
  {
    auto whole = [](double d) { return std::abs(d - std::round(d)) <= 1e-6; };
    return a.m11() == b.m11() && a.m12() == b.m12() && a.m21() == b.m21() && a.m22() == b.m22() &&
           a.type() <= QTransform::TxRotate && whole(b.dx() - a.dx()) && whole(b.dy() - a.dy());
  }
  /// Adds an area of the image (and of the one under way) to draw again.
  /// A rectangle not finite stands for the whole image.
  void addDirty(const QRectF &mapRect, bool isFinite)
  {
    auto add = [&](const QImage &target, const QTransform &through, QVector<QRect> *list)
    {
      if (target.isNull())
        return;
      // Pens and rounding reach past the bounds.
      const QRect r =
          isFinite ? through.mapRect(mapRect).toAlignedRect().adjusted(-3, -3, 3, 3) & target.rect()
                   : target.rect();
      if (r.isEmpty())
        return;
      // Many small areas become their union: each is drawn with the items
      // that meet it.
      if (list->size() >= 32)
      {
        QRect all = r;
        for (const QRect &each : qAsConst(*list))
          all |= each;
        list->clear();
        list->append(all);
      }
      else
        list->append(r);
    };
    add(image, made, &dirty);
    if (cursor >= 0)
      add(making, makingTransform, &makingDirty);
  }
  /// Forgets the making under way.
  void stopMaking()
  {
    cursor = -1;
    making = QImage();
    makingItems.clear();
    makingDirty.clear();
    if (timer)
      timer->stop();
  }
};

#endif // KXQMAPLAYERPICTURE_H
