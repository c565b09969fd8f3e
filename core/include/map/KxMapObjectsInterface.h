#ifndef KXMAPOBJECTSINTERFACE_H
#define KXMAPOBJECTSINTERFACE_H

#include "base/KxFunctor.h"

#include <list>

class KxMapChangeDetails;
class KxMapObject;

/// The objects of one object keyword.
class KxMapObjectsInterface
{
public:
  virtual ~KxMapObjectsInterface() {}

  virtual KxMapObject *findFirstMapObject(const char *name, const char *type,
                                          bool isIncludeWithHeading = false) = 0;
  virtual KxMapObject *findMapObject(const char *name, const char *type,
                                     bool isIncludeWithHeading = false) = 0;
  virtual std::list<KxMapObject *> findMapObjectsOfType(const char *type,
                                                        bool isIncludeWithHeading = false) = 0;
  virtual std::list<KxMapObject *> *getMapObjects() = 0;
  virtual void setMapObjects(const std::list<KxMapObject *> *mapObjects,
                             bool isSortedObjects = false,
                             KxMapChangeDetails *changeDetails = nullptr) = 0;
  virtual void writeObjectListToFunctor(KxFunctor1<const char *> *functor,
                                        const char *endOfLineChars) = 0;
};

#endif
