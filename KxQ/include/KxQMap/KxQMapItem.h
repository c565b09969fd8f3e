#ifndef KXQMAPITEM_H
#define KXQMAPITEM_H

#include "KxQCore/KxQDoubleRect.h"

#include <QColor>
#include <QObject>
#include <QString>

class KxQMap;
class KxQMapBoundsIndex;
class KxQMapItemVisitor;
class KxQMapView;
class QPainter;

namespace KxQ
{
/// Layer of an item in no layer; as an argument, every layer.
const int NULL_LAYER_ID = -100;
/// The user-interface layer, drawn last.
const int UI_LAYER = 200;
} // namespace KxQ

/// Base of everything the map scene draws: its scene and layer, its
/// bounding rectangle, a pending dirty rectangle and its state flags
/// (highlighted, selected, editable, enabled, marked, visible).
class KxQMapItem : public QObject
{
  Q_OBJECT

public:
  /// Without a scene the layer is kept when it is a valid one (above -100),
  /// else it is 0.
  KxQMapItem(KxQMap *map, int layerId);
  ~KxQMapItem() override;

  /// Number of live items.
  static int itemCount();

  /// Paints with the state colours and boxes around draw().
  virtual void paintWithState(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter,
                              int level);
  virtual void draw(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter, int level);
  virtual void paintOutlineWithState(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter,
                                     int level);
  virtual void drawOutline(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter,
                           int level);
  virtual QString type();
  virtual QString tag();
  virtual void calcBoundingRect() = 0;
  virtual bool isViewDependent();
  virtual KxQDoubleRect boundingRect(KxQMapView *view);
  virtual KxQDoubleRect boundingRect();
  virtual bool intersects(const KxQDoubleRect &rect);
  virtual bool intersects(const KxQDoubleRect &rect, KxQMapView *view, bool isComputed = false);
  /// Whether intersects() is false wherever the bounding rectangle misses
  /// rect, and the rectangle changes only by assignment; the scene then
  /// looks the item up by its bounds. False here: a class that says true
  /// must keep it so in any override of intersects().
  virtual bool isHitWithinBounds();
  /// All four bounds within rect, inclusive.
  virtual bool isInside(const KxQDoubleRect &rect);
  /// Asks the views to repaint the pending dirty area and the item.
  virtual bool update();
  /// The same through the scene's update timer.
  virtual bool scheduleRedraw();
  virtual KxQMap *map();
  virtual int layerId();
  virtual bool isVisible();
  /// Whether the item shows in view; the base ignores the view.
  virtual bool isVisible(KxQMapView *view);
  virtual QColor color() = 0;
  virtual void setVisible(bool isVisible);
  virtual void setColor(QColor color) = 0;
  virtual void show();
  virtual void setSelected(bool isSelected, bool redraw);
  virtual void setEditable(bool isEditable);
  virtual void setHighlighted(bool isHighlighted, bool redraw);
  virtual void setEnabled(bool isEnabled, bool redraw);
  virtual void setMarked(bool isMarked, bool redraw);
  virtual bool isRaisedWhenActive();
  virtual bool isDrawnRaised();
  virtual bool isTagIndexed();
  /// Whether a proxy's decoration applies in the view; true here.
  virtual bool isDecoratedInView(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter);
  /// Hands the item to the visitor's operation for its kind.
  virtual void accept(KxQMapItemVisitor *visitor);
  virtual void setGroupItem(QObject *item);
  /// Groups take the item out of their members; 0 here.
  virtual int removeMember(KxQMapItem *item);
  /// With a view-dependent item, its bounds in every view of the scene.
  virtual KxQDoubleRect fullBoundingRect();
  virtual QColor selectionColor();
  virtual QColor highlightBoxColor();
  /// The colour made lighter, the more the darker it is; dark grey for black.
  virtual QColor highlightColor(const QColor &color);
  /// The hue with saturation 70 and value 150.
  virtual QColor disabledColor(const QColor &color);
  /// A box round the bounding rectangle.
  virtual void drawBox(QPainter *painter, const QColor &color);
  /// The pending dirty area becomes rect, or grows by it.
  virtual void addDirtyRect(const KxQDoubleRect &rect);
  /// The outer item's bounds are this one's from now on (a proxy's its real
  /// item's, a goal's its draw item's): each change of these is assigned to
  /// the outer's, so that the index of the outer's scene follows an item
  /// that moves by itself. Null ends it.
  void setBoundsMirror(KxQMapItem *outer) { myBoundsMirror = outer; }
  virtual void setMap(KxQMap *map);
  virtual void setLayerId(int layerId);

  bool isHighlighted() const { return myIsHighlighted; }
  bool isSelected() const { return myIsSelected; }
  bool isEditable() const { return myIsEditable; }
  bool isEnabled() const { return myIsEnabled; }
  bool isMarked() const { return myIsMarked; }
  KxQDoubleRect dirtyRect() const { return myDirtyRect; }
  /// Fills rect with color when active, then draws text upright at its
  /// lower left corner, moved left by bearing.
  void drawLabelText(QPainter *painter, const KxQDoubleRect &rect, const QString &text,
                     const QColor &color, double bearing = 0);

signals:
  void selectedChanged(bool isSelected);

protected:
  /// The bounding rectangle; assigning it tells the scene's index.
  class Bounds : public KxQDoubleRect
  {
  public:
    explicit Bounds(KxQMapItem *item) : myItem(item) {}
    Bounds(const Bounds &) = delete;
    Bounds &operator=(const Bounds &rect)
    {
      return *this = static_cast<const KxQDoubleRect &>(rect);
    }
    Bounds &operator=(const KxQDoubleRect &rect);

  private:
    KxQMapItem *myItem;
  };

  /// What isHitWithinBounds says may have changed (a proxy's real item was
  /// replaced): the scene's index looks at the item again.
  void reindexBounds();

  /// State colours and boxes around draw() or drawOutline().
  void paintStated(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter, int level,
                   bool isOutline);

  KxQMap *myMap;
  int myLayerId;
  Bounds myBoundingRect;
  KxQDoubleRect myDirtyRect;
  bool myIsHighlighted;
  bool myIsSelected;
  bool myIsEditable;
  bool myIsEnabled;
  bool myIsMarked;
  bool myIsVisible;

private:
  friend class KxQMap;
  friend class KxQMapBoundsIndex;
  /// The index that holds the item by its bounds, if any.
  KxQMapBoundsIndex *myBoundsIndex = nullptr;
  /// The item whose bounds are assigned this one's (setBoundsMirror).
  KxQMapItem *myBoundsMirror = nullptr;
  /// Where the scene last knew the item among its children (or a place
  /// after it): the scene lets it go without a search.
  int mySceneChildSlot = -1;
};

#endif // KXQMAPITEM_H
