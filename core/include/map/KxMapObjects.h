#ifndef KXMAPOBJECTS_H
#define KXMAPOBJECTS_H

#include "base/KxTime.h"
#include "map/KxMapObjectsInterface.h"

#include <cstddef>
#include <cstdint>
#include <string>

class KxArgumentBuilder;
class KxFileParser;

/// The objects of one keyword ("Cairn:", "_Cairn:" or "ChildCairn:"):
/// reads, sorts, finds, replaces and writes them.
class KxMapObjects : public KxMapObjectsInterface
{
public:
  explicit KxMapObjects(const char *keyword = nullptr);
  KxMapObjects(const KxMapObjects &other);
  KxMapObjects &operator=(const KxMapObjects &) = delete;
  ~KxMapObjects() override;

  KxMapObject *findFirstMapObject(const char *name, const char *type,
                                  bool isIncludeWithHeading = false) override;
  KxMapObject *findMapObject(const char *name, const char *type,
                             bool isIncludeWithHeading = false) override;
  std::list<KxMapObject *> findMapObjectsOfType(const char *type,
                                                bool isIncludeWithHeading = false) override;
  std::list<KxMapObject *> *getMapObjects() override;
  void setMapObjects(const std::list<KxMapObject *> *mapObjects, bool isSortedObjects = false,
                     KxMapChangeDetails *changeDetails = nullptr) override;
  void writeObjectListToFunctor(KxFunctor1<const char *> *functor,
                                const char *endOfLineChars) override;
  /// As setMapObjects(), but takes the objects themselves instead of
  /// copies: they are ours afterwards and the list is left empty.
  void adoptMapObjects(std::list<KxMapObject *> *mapObjects,
                       KxMapChangeDetails *changeDetails = nullptr);

  virtual void clear();
  virtual bool addToFileParser(KxFileParser *fileParser);
  virtual bool remFromFileParser(KxFileParser *fileParser);
  virtual KxTime getTimeChanged() { return myTimeChanged; }

  bool handleMapObject(KxArgumentBuilder *args);
  /// The length of an object's line as written, line end not counted.
  size_t getLineLength(const KxMapObject &object) const;
  /// The objects in the order they are written, not sorted first.
  const std::list<KxMapObject *> &getObjectsAsWritten() const { return myMapObjects; }
  /// How many objects there are, and the one read last (null when none);
  /// neither sorts the list.
  size_t getCount() const { return myMapObjects.size(); }
  const KxMapObject *getLast() const
  {
    return myMapObjects.empty() ? nullptr : myMapObjects.back();
  }
  const char *getKeyword() const { return myKeyword.c_str(); }
  bool isSorted() const { return myIsSorted; }
  /// Counts every change of the changed time.
  uint64_t getChangeCount() const { return myChangeCount; }

protected:
  void sortList(std::list<KxMapObject *> *list);
  /// Makes the objects ours in place of the old ones (which are deleted),
  /// recording the changed lines when asked; the list is left empty.
  void replaceMapObjects(std::list<KxMapObject *> *objects, KxMapChangeDetails *changeDetails);
  bool matches(const KxMapObject *object, const char *name, const char *type,
               bool isIncludeWithHeading) const;
  void touch();

  KxTime myTimeChanged;
  bool myIsSorted;
  std::string myKeyword;
  std::list<KxMapObject *> myMapObjects;
  KxRetFunctor1C<bool, KxMapObjects, KxArgumentBuilder *> myHandleMapObjectCB;
  uint64_t myChangeCount;
};

#endif
