#ifndef KXQMAPDEFAULTPROTOTYPESMAP_H
#define KXQMAPDEFAULTPROTOTYPESMAP_H

#include "KxQMap/KxQMapDefaultPrototypes.h"

#include <QString>

/// The types every map starts with (data lines, docks, forbidden areas and
/// lines, goals, home areas and points) and the display names of the parent
/// types that a map file's own types hang under.
class KxQMapDefaultPrototypesMap : public KxQMapDefaultPrototypes
{
  Q_OBJECT

public:
  explicit KxQMapDefaultPrototypesMap(QObject *parent = nullptr);

  /// The process-wide registrar.
  static KxQMapDefaultPrototypesMap *getIt();

  void registerDefaults(KxQMapPrototypeMgr *prototypeMgr) override;
  /// A null parentType and displayName give the display "Map Data Line".
  virtual bool registerDataLineType(const char *type, int layerId, KxQMapPrototypeMgr *prototypeMgr,
                                    const QString &parentType, const QString &displayName);
  virtual bool registerGoalType(KxQMapPrototypeMgr *prototypeMgr, const QString &parentType,
                                const QString &displayName);
};

#endif // KXQMAPDEFAULTPROTOTYPESMAP_H
