#ifndef KXQMAPCOORDITEMUPDATER_H
#define KXQMAPCOORDITEMUPDATER_H

#include <QPointF>
#include <QPointer>

class KxQMap;
class KxQMapCoordItem;
class QObject;

/// Moves or creates the points of an item's subject while the mouse drags;
/// registered with its scene while it lives.
class KxQMapCoordItemUpdater
{
public:
  explicit KxQMapCoordItemUpdater(KxQMap* map);
  virtual ~KxQMapCoordItemUpdater();

  KxQMapCoordItemUpdater(const KxQMapCoordItemUpdater&) = delete;
  KxQMapCoordItemUpdater& operator=(const KxQMapCoordItemUpdater&) = delete;

  /// On mouse press; scale is pixels per map unit.
  virtual void start(const QPointF& point, double scale) = 0;
  /// On every mouse move.
  virtual void move(const QPointF& point, double scale) = 0;
  virtual void finish();
  virtual void setMapItem(QObject* item);
  virtual QObject* mapItem();
  virtual KxQMapCoordItem* realMapItem();
  virtual void setTarget(QObject* target);
  virtual QObject* target();
  virtual int snapDistance();
  /// A negative distance is stored as 0.
  virtual void setSnapDistance(int distance);

  /// The scene is going: forget it without asking it anything.
  void detachMap() { myMapPtr.clear(); }

protected:
  QPointer<KxQMap> myMapPtr;
  QPointer<QObject> myMapItemPtr;
  QPointer<QObject> myTargetPtr;
  int mySnapDistance;
};

/// Keeps a dragged point still within the snap distance and, with snapping
/// on, on the horizontal, vertical or diagonal through the reference point.
class KxQMapCoordItemSnapUpdater : public KxQMapCoordItemUpdater
{
public:
  explicit KxQMapCoordItemSnapUpdater(KxQMap* map);

  static bool isSnapOn();
  static void setSnapOn(bool isOn);

  void start(const QPointF& point, double scale) override;
  void move(const QPointF& point, double scale) override;

  virtual QPointF referencePoint() = 0;
  virtual void startAt(const QPointF& point, double scale) = 0;
  virtual void moveTo(const QPointF& point, double scale) = 0;
  virtual QPointF snapPoint(const QPointF& ref, const QPointF& point, double dx, double dy,
                            double distance);

protected:
  QPointF myLastPoint;
};

#endif // KXQMAPCOORDITEMUPDATER_H
