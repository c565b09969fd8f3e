#ifndef KXQMAPGROUP_H
#define KXQMAPGROUP_H

#include "KxQMap/KxQMapCoordItem.h"

#include <QList>

/// A group object: collects the scene items of its members (not owned),
/// keeps their state in step with its own and draws a dotted box round
/// them when selected or highlighted.
class KxQMapGroup : public KxQMapCoordItem
{
  Q_OBJECT

public:
  KxQMapGroup(KxQCoordDataSubject *subject, KxQMapItemUserPrefs *prefs, KxQMap *map, int layerId,
              bool isLazySubjectUpdate = false);
  ~KxQMapGroup() override;

  void paintWithState(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter,
                      int level) override;
  void draw(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter, int level) override;
  void calcBoundingRect() override;
  using KxQMapCoordItem::boundingRect;
  /// The members' union (or the group's own bounds) grown by 100.
  KxQDoubleRect boundingRect(KxQMapView *view) override;
  using KxQMapCoordItem::intersects;
  bool intersects(const KxQDoubleRect &rect, KxQMapView *view, bool isComputed = false) override;
  void setVisible(bool isVisible) override;
  void setSelected(bool isSelected, bool redraw) override;
  void setEditable(bool isEditable) override;
  void setHighlighted(bool isHighlighted, bool redraw) override;
  void setEnabled(bool isEnabled, bool redraw) override;
  int removeMember(KxQMapItem *item) override;
  void setMap(KxQMap *map) override;
  QString shapeId() override;
  KxQMapCoordItem *clone(KxQCoordDataSubject *subject) override;
  void updateFromSubject() override;

  virtual void buildMembers();
  virtual void drawGroupBox(KxQMapView *view, QPainter *painter, const QColor &color);
  QList<KxQMapItem *> members();

public slots:
  void handleDataDestroyed() override;

protected:
  KxQDoubleRect myGroupRect;
  QList<KxQMapItem *> myMembers;
  bool myIsMembersBuilt;
};

#endif // KXQMAPGROUP_H
