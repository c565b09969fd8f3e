#ifndef KXQMAPITEMPROXY_H
#define KXQMAPITEMPROXY_H

#include "KxQMap/KxQMapCoordItem.h"

/// A coordinate item that owns a second item, its real item (a clone of a
/// prototype for the proxy's subject), and hands drawing, geometry and hit
/// tests to it while mirroring every state change onto it. Subclasses
/// change how the real item looks by lending it colours for one drawing
/// call, or replace it. Proxies nest.
class KxQMapItemProxy : public KxQMapCoordItem
{
  Q_OBJECT

public:
  KxQMapItemProxy(KxQCoordDataSubject *subject, KxQMapCoordItem *prototype, KxQMap *map,
                  int layerId, bool applyPrefs);
  ~KxQMapItemProxy() override;

  void paintWithState(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter,
                      int level) override;
  void paintOutlineWithState(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter,
                             int level) override;
  QString type() override;
  QString tag() override;
  void calcBoundingRect() override;
  bool isViewDependent() override;
  KxQDoubleRect boundingRect(KxQMapView *view) override;
  KxQDoubleRect boundingRect() override;
  bool intersects(const KxQDoubleRect &rect) override;
  bool intersects(const KxQDoubleRect &rect, KxQMapView *view, bool isComputed = false) override;
  /// The real item's: the proxy's bounds are its bounds (mirrored).
  bool isHitWithinBounds() override;
  bool isInside(const KxQDoubleRect &rect) override;
  int layerId() override;
  void setVisible(bool isVisible) override;
  void setColor(QColor color) override;
  void setSelected(bool isSelected, bool redraw) override;
  void setHighlighted(bool isHighlighted, bool redraw) override;
  void setEnabled(bool isEnabled, bool redraw) override;
  void setMarked(bool isMarked, bool redraw) override;
  bool isRaisedWhenActive() override;
  void setMap(KxQMap *map) override;
  void setLayerId(int layerId) override;
  QString shapeId() override;
  /// The innermost item behind every proxy.
  KxQMapCoordItem *realMapItem() override;
  void setColors(QColor color, QColor secondaryColor, QColor tertiaryColor) override;
  bool hasToolTipText() override;
  bool isToolTipShown() override;
  QString toolTipText() override;
  void setPrefs(KxQMapItemUserPrefs *prefs) override;
  void drawShape(const QPointF &center, double width, int pixelWidth, QPainter *painter, int level,
                 int renderHint) override;
  bool isPerViewVisible() override;
  void setPerViewVisible(bool isPerViewVisible) override;
  bool setVisibleInView(KxQMapView *view, bool isVisible) override;
  void updateFromSubject() override;

  /// Replaces the real item by a clone of item for the proxy's subject.
  virtual bool setRealItem(KxQMapCoordItem *item);
  /// The wrapped item (not looked through further proxies).
  KxQMapCoordItem *wrappedItem() const { return myRealItem; }

public slots:
  void handleSubjectChanged() override;
  void handlePrefsChanged() override;

protected:
  /// Builds the clone of a proxy: subject (a copy of ours when none is
  /// given), then make(subject, real item), which clones the real item for it.
  template <class Make>
  KxQMapCoordItem *cloneProxy(KxQCoordDataSubject *subject, Make make)
  {
    if (myRealItem == nullptr)
      return nullptr;
    // The copy clones the real item for its own subject: no item is made
    // in between.
    KxQCoordDataSubject *bound = cloneSubject(subject);
    KxQMapCoordItem *copy = make(bound, myRealItem);
    if (copy == nullptr)
    {
      dropClonedSubject(bound, subject);
      return nullptr;
    }
    adoptClonedSubject(bound, subject, copy);
    return copy;
  }
  /// A subject copied for a clone goes with the clone.
  static void adoptClonedSubject(KxQCoordDataSubject *bound, KxQCoordDataSubject *given,
                                 QObject *copy);
  /// The coordinate item's own colour handling for the proxy.
  void applyOwnPrefs();
  /// Runs paint with the real item wearing the given colours for that
  /// call only; it gets its own colours back afterwards.
  template <class Paint>
  void paintInColors(const QColor &color, const QColor &secondaryColor, const QColor &tertiaryColor,
                     Paint paint)
  {
    if (myRealItem == nullptr)
    {
      paint();
      return;
    }
    const QColor saved[3] = {myRealItem->color(), myRealItem->secondaryColor(),
                             myRealItem->tertiaryColor()};
    myRealItem->setColors(color, secondaryColor, tertiaryColor);
    paint();
    myRealItem->setColors(saved[0], saved[1], saved[2]);
  }
  /// Runs paint in the proxy's own colours where the view is decorated,
  /// else in the real item's.
  template <class Paint>
  void paintInOwnColorsIfDecorated(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter,
                                   Paint paint)
  {
    if (isDecoratedInView(view, rect, painter))
      paintInColors(myColor, mySecondaryColor, myTertiaryColor, paint);
    else
      paint();
  }

  KxQMapCoordItem *myRealItem;
};

#endif // KXQMAPITEMPROXY_H
