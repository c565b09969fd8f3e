#ifndef KXQMAPCOORDITEMUPDATER_H
#define KXQMAPCOORDITEMUPDATER_H

#include <QPointF>
#include <QPointer>

class KxQMap;
class KxQMapCoordItem;
class KxQMapItemEditorUserPrefs;
class QObject;

/// Moves or creates the points of an item's subject while the mouse drags;
/// registered with its scene while it lives.
class KxQMapCoordItemUpdater
{
public:
  explicit KxQMapCoordItemUpdater(KxQMap *map);
  virtual ~KxQMapCoordItemUpdater();

  KxQMapCoordItemUpdater(const KxQMapCoordItemUpdater &) = delete;
  KxQMapCoordItemUpdater &operator=(const KxQMapCoordItemUpdater &) = delete;

  /// On mouse press; scale is pixels per map unit.
  virtual void beginUpdate(const QPointF &point, double scale) = 0;
  /// On every mouse move.
  virtual void continueUpdate(const QPointF &point, double scale) = 0;
  virtual void endUpdate();
  virtual void setItem(QObject *item);
  virtual QObject *item();
  virtual KxQMapCoordItem *realMapItem();
  /// The look of the item per edit state, for the handler that drives this.
  virtual void setEditorPrefs(KxQMapItemEditorUserPrefs *prefs);
  virtual KxQMapItemEditorUserPrefs *editorPrefs();
  /// Pixels the pointer must move before a drag counts.
  virtual int dragThreshold();
  /// A negative threshold is stored as 0.
  virtual void setDragThreshold(int threshold);

  /// The scene is going: forget it without asking it anything.
  void detachMap() { myMapPtr.clear(); }

protected:
  QPointer<KxQMap> myMapPtr;
  QPointer<QObject> myItemPtr;
  QPointer<QObject> myEditorPrefsPtr;
  int myDragThreshold;
};

/// Keeps a dragged point still within the drag threshold and, with snapping
/// on, on the horizontal, vertical or diagonal through the reference point.
class KxQMapCoordItemSnapUpdater : public KxQMapCoordItemUpdater
{
public:
  explicit KxQMapCoordItemSnapUpdater(KxQMap *map);

  static bool isSnapOn();
  static void setSnapOn(bool isOn);

  void beginUpdate(const QPointF &point, double scale) override;
  void continueUpdate(const QPointF &point, double scale) override;

  virtual QPointF referencePoint() = 0;
  virtual void startAt(const QPointF &point, double scale) = 0;
  virtual void moveTo(const QPointF &point, double scale) = 0;
  virtual QPointF snapPoint(const QPointF &ref, const QPointF &point, double dx, double dy,
                            double distance);

protected:
  QPointF myLastPoint;
};

#endif // KXQMAPCOORDITEMUPDATER_H
