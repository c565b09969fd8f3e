#include "map/KxMapObjects.h"

#include "base/KxLog.h"
#include "config/KxArgumentBuilder.h"
#include "config/KxFileParser.h"
#include "map/KxMapChangeDetails.h"
#include "map/KxMapFileLineSetWriter.h"
#include "map/KxMapObject.h"
#include "KxMapText.h"

#include <algorithm>
#include <cstring>
#include <strings.h>
#include <vector>

KxMapObjects::KxMapObjects(const char *keyword)
    : myIsSorted(false), myKeyword(keyword ? keyword : "Cairn:"),
      myHandleMapObjectCB(this, &KxMapObjects::handleMapObject),
      myChangeCount(KxMapText::nextChangeStamp())
{
}

KxMapObjects::KxMapObjects(const KxMapObjects &other)
    : KxMapObjectsInterface(), myTimeChanged(other.myTimeChanged), myIsSorted(other.myIsSorted),
      myKeyword(other.myKeyword), myHandleMapObjectCB(this, &KxMapObjects::handleMapObject),
      myChangeCount(other.myChangeCount)
{
  for (const KxMapObject *object : other.myMapObjects)
    if (object != nullptr)
      myMapObjects.push_back(new KxMapObject(*object));
}

KxMapObjects::~KxMapObjects()
{
  for (KxMapObject *object : myMapObjects)
    delete object;
}

void KxMapObjects::touch()
{
  myTimeChanged.setToNow();
  myChangeCount = KxMapText::nextChangeStamp();
}

void KxMapObjects::sortList(std::list<KxMapObject *> *list)
{
  // Stable: objects that compare equal keep their order.
  list->sort(
      [](const KxMapObject *a, const KxMapObject *b)
      {
        if (a == nullptr || b == nullptr)
          return a == nullptr && b != nullptr;
        return *a < *b;
      });
}

std::list<KxMapObject *> *KxMapObjects::getMapObjects()
{
  if (!myIsSorted)
  {
    sortList(&myMapObjects);
    myIsSorted = true;
  }
  return &myMapObjects;
}

bool KxMapObjects::matches(const KxMapObject *object, const char *name, const char *type,
                           bool isIncludeWithHeading) const
{
  if (type != nullptr)
  {
    const char *objectType = isIncludeWithHeading ? object->getBaseType() : object->getType();
    if (strcasecmp(objectType, type) != 0)
      return false;
  }
  if (name != nullptr && strcasecmp(object->getName(), name) != 0)
    return false;
  return true;
}

KxMapObject *KxMapObjects::findFirstMapObject(const char *name, const char *type,
                                              bool isIncludeWithHeading)
{
  for (KxMapObject *object : *getMapObjects())
  {
    if (object == nullptr)
      return nullptr;
    if (matches(object, name, type, isIncludeWithHeading))
      return object;
  }
  return nullptr;
}

KxMapObject *KxMapObjects::findMapObject(const char *name, const char *type,
                                         bool isIncludeWithHeading)
{
  return findFirstMapObject(name, type, isIncludeWithHeading);
}

std::list<KxMapObject *> KxMapObjects::findMapObjectsOfType(const char *type,
                                                            bool isIncludeWithHeading)
{
  std::list<KxMapObject *> found;
  for (KxMapObject *object : myMapObjects)
    if (object != nullptr && matches(object, nullptr, type, isIncludeWithHeading))
      found.push_back(object);
  return found;
}

void KxMapObjects::writeObjectListToFunctor(KxFunctor1<const char *> *functor,
                                            const char *endOfLineChars)
{
  const char *eol = endOfLineChars ? endOfLineChars : "";
  for (const KxMapObject *object : myMapObjects)
    if (object != nullptr)
      KxMapText::writeLine(functor, "%s %s%s", myKeyword.c_str(), object->toString(), eol);
}

void KxMapObjects::clear()
{
  touch();
  for (KxMapObject *object : myMapObjects)
    delete object;
  myMapObjects.clear();
  myIsSorted = false;
}

bool KxMapObjects::addToFileParser(KxFileParser *fileParser)
{
  KxLog::log(KxLog::Normal, "KxMapObjects::addToFileParser: called");
  if (fileParser == nullptr)
  {
    KxLog::log(KxLog::Terse,
               "KxMapObjects::addToFileParser: could not add handlers to NULL parser");
    return false;
  }
  if (!fileParser->addHandler(myKeyword.c_str(), &myHandleMapObjectCB))
  {
    KxLog::log(KxLog::Terse, "KxMapObjects::addToFileParser: could not add handlers");
    return false;
  }
  return true;
}

bool KxMapObjects::remFromFileParser(KxFileParser *fileParser)
{
  if (fileParser == nullptr)
    return false;
  fileParser->remHandler(&myHandleMapObjectCB);
  return true;
}

bool KxMapObjects::handleMapObject(KxArgumentBuilder *args)
{
  KxMapObject *object = KxMapObject::createMapObject(args);
  if (object == nullptr)
    return false;
  myMapObjects.push_back(object);
  // Appended in file order: the list is no longer known to be sorted.
  myIsSorted = false;
  return true;
}

size_t KxMapObjects::getLineLength(const KxMapObject &object) const
{
  return myKeyword.size() + 1 + strlen(object.toString());
}

void KxMapObjects::adoptMapObjects(std::list<KxMapObject *> *mapObjects,
                                   KxMapChangeDetails *changeDetails)
{
  if (mapObjects == &myMapObjects)
  {
    setMapObjects(mapObjects, false, changeDetails);
    return;
  }
  touch();
  getMapObjects();
  std::list<KxMapObject *> given;
  if (mapObjects != nullptr)
  {
    given.swap(*mapObjects);
    given.remove(nullptr);
    sortList(&given);
  }
  replaceMapObjects(&given, changeDetails);
}

void KxMapObjects::setMapObjects(const std::list<KxMapObject *> *mapObjects, bool isSortedObjects,
                                 KxMapChangeDetails *changeDetails)
{
  touch();
  getMapObjects();
  std::list<KxMapObject *> sortedCopy;
  const std::list<KxMapObject *> *given = mapObjects;
  if (mapObjects != nullptr && (!isSortedObjects || mapObjects == &myMapObjects))
  {
    sortedCopy = *mapObjects;
    sortList(&sortedCopy);
    given = &sortedCopy;
  }
  std::list<KxMapObject *> copies;
  if (given != nullptr)
    for (KxMapObject *object : *given)
      if (object != nullptr)
        copies.push_back(new KxMapObject(*object));
  replaceMapObjects(&copies, changeDetails);
}

void KxMapObjects::replaceMapObjects(std::list<KxMapObject *> *objects,
                                     KxMapChangeDetails *changeDetails)
{
  KxMapFileLineSet oldLines, newLines;
  if (changeDetails != nullptr)
  {
    KxMapFileLineSetWriter writer(&oldLines);
    writeObjectListToFunctor(&writer, "\n");
  }
  std::list<KxMapObject *> holding;
  holding.swap(myMapObjects);
  myMapObjects.swap(*objects);
  if (changeDetails != nullptr)
  {
    KxMapFileLineSetWriter writer(&newLines);
    writeObjectListToFunctor(&writer, "\n");
    if (!KxMapFileLineSet::calculateChanges(oldLines, newLines,
                                            changeDetails->getChangedObjectLines(0),
                                            changeDetails->getChangedObjectLines(1), false))
      KxLog::log(KxLog::Normal, "KxMapObjects::setMapObjects() error calculating changes");
  }
  // Every old object is ours, also one the caller listed again (the new
  // list holds copies or adopted objects), so all of them go.
  for (KxMapObject *object : holding)
    delete object;
  myIsSorted = true;
}
