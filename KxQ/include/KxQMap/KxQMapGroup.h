#ifndef KXQMAPGROUP_H
#define KXQMAPGROUP_H

#include "KxQMap/KxQMapCoordItem.h"

#include <QList>

/// A group object: collects the items of its members.
class KxQMapGroup : public KxQMapCoordItem
{
  Q_OBJECT

public:
  KxQMapGroup(KxQCoordDataSubject* subject, KxQMapItemUserPrefs* prefs, KxQMap* map, int layerId,
       bool isLazySubjectUpdate = false);
  ~KxQMapGroup() override;

  QString shapeId() override;
  KxQMapCoordItem* clone(KxQCoordDataSubject* subject) override;
  void updateFromSubject() override;
  int removeMember(KxQMapItem* item) override;
  /// Takes a member's item (not owned) and becomes its group item.
  void addMember(KxQMapItem* item);
  QList<KxQMapItem*> members();

private:
  KxQDoubleRect myGroupRect;
  QList<KxQMapItem*> myMembers;
  bool myIsMembersBuilt;
};

#endif // KXQMAPGROUP_H
