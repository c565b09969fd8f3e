#ifndef KXQMAPDEFAULTPROTOTYPES_H
#define KXQMAPDEFAULTPROTOTYPES_H

#include <QObject>

class KxQMapPrototypeMgr;

/// Registers a fixed set of map object types into a prototype manager.
class KxQMapDefaultPrototypes : public QObject
{
  Q_OBJECT

public:
  explicit KxQMapDefaultPrototypes(QObject *parent = nullptr) : QObject(parent) {}

  virtual void registerDefaults(KxQMapPrototypeMgr *prototypeMgr) = 0;
};

#endif // KXQMAPDEFAULTPROTOTYPES_H
