#include "FWECommand/FWECmdMap.h"

#include "KxQCore/KxQCoordDataSubject.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQLineData.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapCoordItem.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapPrototypeMgr.h"

#include <QCoreApplication>

namespace
{
const char *UNIT = "..\\src\\FWECommand\\FWECmdMap";
const char *MAP_DATA_CHECK = "(myMap != NULL) && (myMap->mapData() != NULL)";

QString mapText(const char *text)
{
  return QCoreApplication::translate("KxQMapData", text);
}

bool mapHasData(KxQMap *map)
{
  return map != nullptr && map->mapData() != nullptr;
}
} // namespace

FWECmdMap::FWECmdMap(KxQMap *map, const QString &text) : FWECommand(text, OTHER_DATA), myMap(map) {}

FWECmdMap::~FWECmdMap() = default;

bool FWECmdMap::checkMap() const
{
  return KXQ_ASSERT_TEXT(mapHasData(myMap), MAP_DATA_CHECK, UNIT);
}

// ---------------------------------------------------------------------------

FWECmdMapAddFeature::FWECmdMapAddFeature(KxQMap *map, const QString &feature)
    : FWECmdMap(map, mapText("Add supported feature: %1").arg(feature)), myFeature(feature),
      myIsAdded(false)
{
}

void FWECmdMapAddFeature::execute()
{
  if (!checkMap())
    return;
  KxQMapData *mapData = myMap->mapData();
  if (mapData->isFeatureSupported(myFeature))
    return;
  mapData->addSupportedFeature(myFeature);
  mapData->setEdited(KxQMapData::META_INFO_DATA, true);
  myIsAdded = true;
}

void FWECmdMapAddFeature::unexecute()
{
  if (!checkMap() || !myIsAdded)
    return;
  myMap->mapData()->removeSupportedFeature(myFeature);
  myMap->mapData()->setEdited(KxQMapData::META_INFO_DATA, true);
  myIsAdded = false;
}

// ---------------------------------------------------------------------------

FWECmdMapRegisterType::FWECmdMapRegisterType(KxQMap *map, const QString &type,
                                             KxQMapCoordItem *item, KxQCoordDataSubject *subject,
                                             const QString &displayName, const QString &parentType,
                                             const QString &description, int visibility,
                                             bool isMapDataItem)
    : FWECmdMap(map, mapText("Register %1").arg(type)), myType(type), myItem(nullptr),
      mySubject(nullptr), myDisplayName(displayName), myParentType(parentType),
      myDescription(description), myVisibility(visibility), myIsMapDataItem(isMapDataItem),
      myIsRegistered(false)
{
  if (subject != nullptr)
  {
    mySubject = subject->clone(subject->tag().toUtf8().constData());
    if (mySubject != nullptr)
    {
      mySubject->setType(subject->type());
      mySubject->setMapData(nullptr, true);
    }
  }
  if (item != nullptr && mySubject != nullptr)
    myItem = item->clone(mySubject);
}

FWECmdMapRegisterType::~FWECmdMapRegisterType()
{
  if (myItem != nullptr)
    myItem->deleteLater();
  if (mySubject != nullptr)
    mySubject->deleteLater();
}

void FWECmdMapRegisterType::execute()
{
  if (!KXQ_ASSERT(!myIsRegistered, UNIT))
    return;
  if (!KXQ_ASSERT_TEXT(mapHasData(myMap) && (myItem != nullptr) && (mySubject != nullptr),
                       "(myMap != NULL) && (myMap->mapData() != NULL) && (myItem != NULL) && "
                       "(mySubject != NULL)",
                       UNIT))
    return;
  KxQMapData *mapData = myMap->mapData();
  KxQMapData *remembered = mySubject->mapData();
  mySubject->setMapData(mapData, false);
  const QString name = mySubject->isGroupMember() ? mySubject->tag() : mySubject->type();
  KxQCoordDataSubject *prototype = mySubject->clone(name.toUtf8().constData());
  if (prototype != nullptr)
    prototype->setType(mySubject->type());
  mySubject->setMapData(remembered, true);
  if (prototype == nullptr)
    return;
  if (mySubject->isGroup())
  {
    myChildCopies.clear();
    for (KxQCoordDataSubject *child : mySubject->childObjects())
    {
      if (!KXQ_ASSERT_TEXT(child != nullptr, "childPrototype != NULL", UNIT))
        continue;
      child->setMapData(nullptr, true);
      KxQCoordDataSubject *copy = child->clone(child->tag().toUtf8().constData());
      child->setMapData(remembered, true);
      if (!KXQ_ASSERT_TEXT(copy != nullptr, "childCopy != NULL", UNIT))
        continue;
      copy->setType(child->type());
      myChildCopies.append(copy);
      mapData->addObject(copy->type(), copy, false, KxQMapData::CHILD_OBJECTS);
    }
  }
  myIsRegistered = mapData->prototypeMgr()->registerType(
      myType, myItem->clone(prototype), prototype, myDisplayName, myParentType, myDescription,
      myVisibility, myIsMapDataItem, true, false, true, QString(), QString());
  if (!myIsRegistered)
    return;
  mapData->setEdited(KxQMapData::MAP_INFO_DATA, true);
  mapData->setEdited(KxQMapData::CHILD_OBJECT_DATA, true);
  mapData->setEdited(KxQMapData::CAIRN_INFO_DATA, true);
  mapData->setEdited(KxQMapData::ROUTE_INFO_DATA, true);
  mapData->setEdited(KxQMapData::MAP_OBJECT_DATA, true);
}

void FWECmdMapRegisterType::unexecute()
{
  if (!myIsRegistered || !checkMap())
    return;
  KxQMapData *mapData = myMap->mapData();
  if (!mapData->prototypeMgr()->unregisterType(myType, true, true))
  {
    qDebug("FWECmdMapRegisterType::undo() error unregistering %s", qUtf8Printable(myType));
    return;
  }
  myIsRegistered = false;
  for (int category :
       {KxQMapData::MAP_INFO_DATA, KxQMapData::CHILD_OBJECT_DATA, KxQMapData::CAIRN_INFO_DATA,
        KxQMapData::ROUTE_INFO_DATA, KxQMapData::MAP_OBJECT_DATA})
    mapData->setEdited(category, true);
  // The member copies this command added leave the map with the type.
  for (KxQCoordDataSubject *copy : myChildCopies)
    if (mapData->takeObject(copy, false, KxQMapData::CHILD_OBJECTS))
      copy->deleteLater();
  myChildCopies.clear();
}

// ---------------------------------------------------------------------------

FWECmdMapSetDefaultRotation::FWECmdMapSetDefaultRotation(KxQMap *map, double rotation)
    : FWECmdMap(map, QString()), myNewRotation(rotation), myOldRotation(0)
{
  if (!KXQ_ASSERT_TEXT(mapHasData(map), "(map != NULL) && (map->mapData() != NULL)", UNIT))
    return;
  setText(mapText("Set rotation of map"));
  myOldRotation = map->mapData()->defaultRotation();
}

void FWECmdMapSetDefaultRotation::execute()
{
  if (!checkMap())
    return;
  myMap->mapData()->setDefaultRotation(myNewRotation);
  myMap->mapData()->setEdited(KxQMapData::META_INFO_DATA, true);
}

void FWECmdMapSetDefaultRotation::unexecute()
{
  if (!checkMap())
    return;
  myMap->mapData()->setDefaultRotation(myOldRotation);
  myMap->mapData()->setEdited(KxQMapData::META_INFO_DATA, true);
}

// ---------------------------------------------------------------------------

FWECmdMapDataLines::FWECmdMapDataLines(KxQMap *map, const QString &text, int dataKind)
    : FWECommand(text, dataKind), myMap(map)
{
}

FWECmdMapDataLines::~FWECmdMapDataLines() = default;

FWECmdMapDataLinesReplace::FWECmdMapDataLinesReplace(KxQMap *map,
                                                     const QList<KxQLineData *> &removed,
                                                     const QList<KxQLineData *> &added)
    : FWECmdMapDataLines(map, QString(), MAP_DATA), myRemovedLines(removed), myAddedLines(added),
      myIsExecuted(false)
{
  if (mapHasData(map))
    setText(mapText("Erase map lines"));
}

FWECmdMapDataLinesReplace::~FWECmdMapDataLinesReplace()
{
  qDeleteAll(myIsExecuted ? myRemovedLines : myAddedLines);
}

int FWECmdMapDataLinesReplace::id() const
{
  return ID;
}

void FWECmdMapDataLinesReplace::replace(const QList<KxQLineData *> &out,
                                        const QList<KxQLineData *> &in)
{
  myMap->setUpdatesEnabled(false, false);
  KxQMapData *mapData = myMap->mapData();
  for (KxQLineData *line : out)
    if (KXQ_ASSERT_TEXT(line != nullptr, "remLine != NULL", UNIT))
      mapData->takeObject(line, false, KxQMapData::ACTIVE_OBJECTS);
  for (KxQLineData *line : in)
    if (KXQ_ASSERT_TEXT(line != nullptr, "addLine != NULL", UNIT))
      mapData->addObject(line->type(), line, false, KxQMapData::ACTIVE_OBJECTS);
  QCoreApplication::sendPostedEvents(mapData, 0);
  myMap->setUpdatesEnabled(true, true);
}

void FWECmdMapDataLinesReplace::execute()
{
  if (!KXQ_ASSERT_TEXT(mapHasData(myMap), MAP_DATA_CHECK, UNIT))
    return;
  replace(myRemovedLines, myAddedLines);
  myIsExecuted = true;
}

void FWECmdMapDataLinesReplace::unexecute()
{
  if (!KXQ_ASSERT_TEXT(mapHasData(myMap), MAP_DATA_CHECK, UNIT))
    return;
  replace(myAddedLines, myRemovedLines);
  myIsExecuted = false;
}

bool FWECmdMapDataLinesReplace::mergeWith(const QUndoCommand *other)
{
  if (other == nullptr || other->id() != ID)
    return false;
  auto *lines = const_cast<FWECmdMapDataLinesReplace *>(
      dynamic_cast<const FWECmdMapDataLinesReplace *>(other));
  if (lines == nullptr || lines->myMap != myMap)
    return false;
  for (KxQLineData *line : lines->myRemovedLines)
  {
    if (!KXQ_ASSERT_TEXT(line != nullptr, "otherRemLine != NULL", UNIT))
      continue;
    if (myAddedLines.removeOne(line))
      line->deleteLater(); // added by this stroke and erased again: no one holds it
    else
      myRemovedLines.append(line);
  }
  for (KxQLineData *line : lines->myAddedLines)
  {
    if (!KXQ_ASSERT_TEXT(line != nullptr, "otherAddLine != NULL", UNIT))
      continue;
    myAddedLines.removeOne(line);
    myRemovedLines.removeOne(line);
    myAddedLines.append(line);
  }
  lines->myRemovedLines.clear();
  lines->myAddedLines.clear();
  return true;
}
