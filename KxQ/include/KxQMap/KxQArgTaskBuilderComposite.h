#ifndef KXQARGTASKBUILDERCOMPOSITE_H
#define KXQARGTASKBUILDERCOMPOSITE_H

#include "KxQMap/KxQArgTaskBuilder.h"

#include <QList>

/// What the two composite builders share: their members (not owned) and
/// the map data they hand to every member.
class KxQArgTaskBuilderComposite : public KxQArgTaskBuilder
{
public:
  KxQArgTaskBuilderComposite();
  ~KxQArgTaskBuilderComposite() override;

  KxQMapData *mapData() override;
  /// Stores the map data and gives it to every member.
  void setMapData(KxQMapData *mapData) override;
  /// Appends a member; it gets the composite's map data, or a composite
  /// without one adopts the member's.
  virtual void addTaskBuilder(KxQArgTaskBuilder *builder);

protected:
  KxQMapData *myMapData;
  QList<KxQArgTaskBuilder *> myMembers;
};

#endif // KXQARGTASKBUILDERCOMPOSITE_H
