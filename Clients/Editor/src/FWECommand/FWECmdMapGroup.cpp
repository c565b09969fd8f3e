#include "FWECommand/FWECmdMapGroup.h"

#include "KxQArgModel/KxQArgModel.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQGroupData.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapGroup.h"
#include "KxQMap/KxQMapItemUserPrefs.h"
#include "KxQMap/KxQMapPrototypeMgr.h"
#include "KxQTaskModel/KxQTaskData.h"
#include "KxQTaskModel/KxQTaskListData.h"

#include <QCoreApplication>
#include <QHash>

namespace
{
const char *UNIT = "..\\src\\FWECommand\\FWECmdMapGroup";

QString groupText(const char *text, KxQGroupData *group)
{
  return QCoreApplication::translate("KxQGroupData", text).arg(group->tag());
}
} // namespace

FWECmdMapGroup::FWECmdMapGroup(KxQMap *map, KxQGroupData *group)
    : FWECommand(QString(), MAP_DATA), myMap(map), myGroupDataPtr(group)
{
}

FWECmdMapGroup::~FWECmdMapGroup() = default;

bool FWECmdMapGroup::checkGroup() const
{
  return KXQ_ASSERT_TEXT(myGroupDataPtr && (myMap != nullptr) && (myMap->mapData() != nullptr),
                         "(myGroupDataPtr) && (myMap != NULL) && (myMap->mapData() != NULL)", UNIT);
}

bool FWECmdMapGroup::mergeWith(const QUndoCommand *other)
{
  const auto *group = dynamic_cast<const FWECmdMapGroup *>(other);
  if (group == nullptr || other->id() != id())
    return false;
  if (!KXQ_ASSERT_TEXT(myGroupDataPtr, "myGroupDataPtr", UNIT))
    return false;
  if (group->myGroupDataPtr != myGroupDataPtr)
    return false;
  return mergeValues(group);
}

bool FWECmdMapGroup::mergeValues(const FWECmdMapGroup *other)
{
  Q_UNUSED(other);
  return false;
}

// ---------------------------------------------------------------------------

FWECmdMapGroupSetPoint::FWECmdMapGroupSetPoint(KxQMap *map, KxQGroupData *group)
    : FWECmdMapGroup(map, group), myNewX(0), myNewY(0), myOldX(0), myOldY(0)
{
  if (group == nullptr)
    return;
  myOldX = int(group->x());
  myOldY = int(group->y());
  myNewX = myOldX;
  myNewY = myOldY;
}

bool FWECmdMapGroupSetPoint::mergeValues(const FWECmdMapGroup *other)
{
  const auto *cmd = dynamic_cast<const FWECmdMapGroupSetPoint *>(other);
  if (!KXQ_ASSERT_TEXT(cmd != nullptr, "otherSetPointCmd != NULL", UNIT))
    return false;
  if (cmd->id() != id())
    return false;
  myNewX = cmd->myNewX;
  myNewY = cmd->myNewY;
  return true;
}

void FWECmdMapGroupSetPoint::execute()
{
  if (!checkGroup())
    return;
  myGroupDataPtr->moveBy(myNewX - myOldX, myNewY - myOldY);
  myMap->mapData()->setEdited(myGroupDataPtr->type(), true);
}

void FWECmdMapGroupSetPoint::unexecute()
{
  if (!checkGroup())
    return;
  myGroupDataPtr->moveBy(myOldX - myNewX, myOldY - myNewY);
  myMap->mapData()->setEdited(myGroupDataPtr->type(), true);
}

FWECmdMapGroupSetX::FWECmdMapGroupSetX(KxQMap *map, KxQGroupData *group, int x)
    : FWECmdMapGroupSetPoint(map, group)
{
  myNewX = x;
  if (group != nullptr)
    setText(groupText("Change x coordinate of %1", group));
}

FWECmdMapGroupSetY::FWECmdMapGroupSetY(KxQMap *map, KxQGroupData *group, int y)
    : FWECmdMapGroupSetPoint(map, group)
{
  myNewY = y;
  if (group != nullptr)
    setText(groupText("Change y coordinate of %1", group));
}

// ---------------------------------------------------------------------------

FWECmdMapGroupSetRotation::FWECmdMapGroupSetRotation(KxQMap *map, KxQGroupData *group,
                                                     double rotation)
    : FWECmdMapGroup(map, group), myNewRotation(rotation), myOldRotation(0)
{
  if (!KXQ_ASSERT_TEXT(myGroupDataPtr, "myGroupDataPtr", UNIT))
    return;
  setText(groupText("Rotate %1", group));
  myOldRotation = group->rotation();
}

bool FWECmdMapGroupSetRotation::mergeValues(const FWECmdMapGroup *other)
{
  const auto *cmd = dynamic_cast<const FWECmdMapGroupSetRotation *>(other);
  if (!KXQ_ASSERT_TEXT(cmd != nullptr, "otherSetCmd != NULL", UNIT))
    return false;
  myNewRotation = cmd->myNewRotation;
  return true;
}

void FWECmdMapGroupSetRotation::execute()
{
  if (!checkGroup())
    return;
  myGroupDataPtr->setRotation(myNewRotation);
  myMap->mapData()->setEdited(myGroupDataPtr->type(), true);
}

void FWECmdMapGroupSetRotation::unexecute()
{
  if (!checkGroup())
    return;
  myGroupDataPtr->setRotation(myOldRotation);
  myMap->mapData()->setEdited(myGroupDataPtr->type(), true);
}

// ---------------------------------------------------------------------------

FWECmdMapGroupSetType::FWECmdMapGroupSetType(KxQMap *map, KxQGroupData *group,
                                             const QString &newType)
    : FWECmdMapGroup(map, group), myNewType(newType), myNewRotation(0), myOldRotation(0)
{
  if (!KXQ_ASSERT_TEXT((group != nullptr) && (map != nullptr),
                       "(groupData != NULL) && (map != NULL)", UNIT))
    return;
  myOldType = group->type();
  myOldRotation = group->rotation();
  KxQMapData *mapData = map->mapData();
  KxQCoordDataSubject *prototype =
      mapData != nullptr ? mapData->prototypeMgr()->subjectPrototype(newType) : nullptr;
  if (qobject_cast<KxQGroupData *>(prototype) != nullptr)
    myNewRotation = group->rotation();
  myOldParams.reset(fweCopySubjectParams(group));
  if (!KXQ_ASSERT_TEXT(mapData != nullptr, "mapData != NULL", UNIT) ||
      !KXQ_ASSERT_TEXT(prototype != nullptr, "prototype != NULL", UNIT))
    return;
  std::unique_ptr<FWEParamList> protoParams(fweCopySubjectParams(prototype));
  if (!protoParams || protoParams->empty())
    return;
  myNewParams.reset(new FWEParamList());
  for (const KxConfigArg &protoArg : *protoParams)
  {
    KxConfigArg copy(protoArg);
    if (myOldParams)
      for (const KxConfigArg &own : *myOldParams)
        if (own.getType() == protoArg.getType() &&
            QString::fromUtf8(own.getName())
                    .compare(QString::fromUtf8(protoArg.getName()), Qt::CaseInsensitive) == 0)
        {
          copy.setValue(own, false);
          break;
        }
    myNewParams->push_back(copy);
  }
}

void FWECmdMapGroupSetType::apply(const QString &type, double rotation, const FWEParamList *params)
{
  if (!checkGroup())
    return;
  const QString current = myGroupDataPtr->type();
  myGroupDataPtr->setType(type);
  myGroupDataPtr->setRotation(rotation);
  if (params != nullptr)
    fweSetSubjectParams(myGroupDataPtr, *params, KxQMapData::CAIRN_INFO_DATA);
  myMap->mapData()->changeObject(type, current, myGroupDataPtr, false);
}

void FWECmdMapGroupSetType::execute()
{
  apply(myNewType, myNewRotation, myNewParams.get());
}

void FWECmdMapGroupSetType::unexecute()
{
  apply(myOldType, myOldRotation, myOldParams.get());
}

// ---------------------------------------------------------------------------

FWECmdMapGroupCreatePrototype::FWECmdMapGroupCreatePrototype(
    KxQMap *map, const QString &groupName, const QString &description,
    const QList<KxQCoordDataSubject *> &members, double anchorX, double anchorY)
    : FWECmdMapGroup(map, nullptr), myGroupName(groupName), myDescription(description),
      myMembers(members), myMapGroup(nullptr), myAnchorX(anchorX), myAnchorY(anchorY),
      myIsRegistered(false)
{
  if (!KXQ_ASSERT_TEXT(!KxQ::isStringEmpty(groupName), "!KxQ::isStringEmpty(groupName)", UNIT) ||
      !KXQ_ASSERT_TEXT((myMap != nullptr) && (myMap->mapData() != nullptr),
                       "(myMap != NULL) && (myMap->mapData() != NULL)", UNIT))
    return;
  KxQMapData *mapData = myMap->mapData();
  myDisplayName = groupName;
  auto *group = new KxQGroupData(0);
  myGroupDataPtr = group;
  group->setTag(groupName);
  group->setType(groupName);
  group->setDescription(description);

  KxQDoubleRect bounds;
  bool first = true;
  for (KxQCoordDataSubject *child : members)
  {
    if (!KXQ_ASSERT_TEXT(child != nullptr, "child != NULL", UNIT))
      continue;
    bounds = first ? child->boundingRect() : bounds.united(child->boundingRect());
    first = false;
  }
  if (anchorX < bounds.minX || anchorX > bounds.maxX || anchorY < bounds.minY ||
      anchorY > bounds.maxY)
    qDebug("FWECmdMapGroupCreatePrototype::ctor() creating %s anchor point = [%g,%g] not within "
           "child bounds",
           qUtf8Printable(groupName), anchorX, anchorY);
  const int offsetX = int(-anchorX);
  const int offsetY = int(-anchorY);

  QHash<QString, QString> lastNames;
  QStringList memberTags;
  QStringList copyTags;
  for (KxQCoordDataSubject *child : members)
  {
    if (!KXQ_ASSERT_TEXT(child != nullptr, "child != NULL", UNIT))
      continue;
    QString baseName = lastNames.value(child->type());
    if (child->tag().isEmpty())
    {
      const QString tag = mapData->autoGenerateObjectName(child->type(), baseName);
      child->setTag(tag);
      baseName = tag;
    }
    if (baseName.isEmpty())
      baseName = child->tag();
    const QString copyTag = mapData->autoGenerateObjectName(child->type(), baseName);
    lastNames.insert(child->type(), copyTag);
    KxQCoordDataSubject *copy = child->clone(copyTag.toUtf8().constData());
    if (!KXQ_ASSERT_TEXT(copy != nullptr, "childCopy != NULL", UNIT))
      continue;
    memberTags << child->tag();
    copyTags << copyTag;
    copy->moveBy(offsetX, offsetY);
    myMemberCopies.append(copy);
    KxConfigArg arg(child->tag().toUtf8().constData(), copyTag.toUtf8().constData(),
                    copy->description().toUtf8().constData());
    arg.setDisplayHint(QStringLiteral("%1:%2")
                           .arg(QStringLiteral("ChildObject"), copy->type())
                           .toUtf8()
                           .constData());
    group->addChildObjectParam(&arg, copy);
  }
  group->updateChildObjectParams(memberTags);
  group->createFullParams(mapData, true);
  for (KxQCoordDataSubject *copy : myMemberCopies)
    if (copy->hasParams())
      copy->replaceMapItemRefs(memberTags, copyTags);
  QColor colors[3] = {QColor(Qt::lightGray), QColor(Qt::darkGray), QColor(Qt::lightGray)};
  auto *prefs = new KxQMapItemUserPrefs(QString(), colors, 1, false, mapData);
  myMapGroup = new KxQMapGroup(group, prefs, nullptr, 19);
}

FWECmdMapGroupCreatePrototype::~FWECmdMapGroupCreatePrototype()
{
  delete myMapGroup;
  if (myIsRegistered)
    return;
  // Out of the registry: the group data is ours.
  delete myGroupDataPtr.data();
}

void FWECmdMapGroupCreatePrototype::execute()
{
  if (!KXQ_ASSERT_TEXT(myGroupDataPtr && (myMapGroup != nullptr) && (myMap != nullptr) &&
                           (myMap->mapData() != nullptr),
                       "(myGroupDataPtr) && (myMapGroup != NULL) && (myMap != NULL) && "
                       "(myMap->mapData() != NULL)",
                       UNIT))
    return;
  qDebug("FWECmdMapGroupCreatePrototype::execute() creating group %s", qUtf8Printable(myGroupName));
  KxQMapData *mapData = myMap->mapData();
  for (KxQCoordDataSubject *copy : myMemberCopies)
    if (KXQ_ASSERT_TEXT(copy != nullptr, "childPrototype != NULL", UNIT))
      mapData->addObject(copy->type(), copy, false, KxQMapData::CHILD_OBJECTS);
  KxQMapItem *item = myMapGroup->clone(myGroupDataPtr);
  myRegisteredItem = item;
  myIsRegistered = mapData->prototypeMgr()->registerType(
      myGroupName, item, myGroupDataPtr, myDisplayName, QStringLiteral("CairnGroup"), myDescription,
      1, false, true, false, true, QString(), QString());
  mapData->setEdited(KxQMapData::MAP_INFO_DATA, true);
  mapData->setEdited(KxQMapData::CHILD_OBJECT_DATA, true);
  mapData->setEdited(KxQMapData::CAIRN_INFO_DATA, true);
  mapData->setEdited(KxQMapData::ROUTE_INFO_DATA, true);
  qDebug("FWECmdMapGroupCreatePrototype::execute() completed group %s",
         qUtf8Printable(myGroupName));
}

void FWECmdMapGroupCreatePrototype::unexecute()
{
  if (!checkGroup())
    return;
  qDebug("FWECmdMapGroupCreatePrototype::undo() removing group %s", qUtf8Printable(myGroupName));
  KxQMapData *mapData = myMap->mapData();
  for (KxQCoordDataSubject *copy : myMemberCopies)
    if (KXQ_ASSERT_TEXT(copy != nullptr, "childPrototype != NULL", UNIT))
      mapData->takeObject(copy, false, KxQMapData::CHILD_OBJECTS);
  if (mapData->prototypeMgr()->unregisterType(myGroupName, false, true))
  {
    myIsRegistered = false;
    // Kept out of the registry: the item copy is ours again.
    delete myRegisteredItem.data();
  }
  mapData->setEdited(KxQMapData::MAP_INFO_DATA, true);
  mapData->setEdited(KxQMapData::CHILD_OBJECT_DATA, true);
  mapData->setEdited(KxQMapData::CAIRN_INFO_DATA, true);
  mapData->setEdited(KxQMapData::ROUTE_INFO_DATA, true);
  qDebug("FWECmdMapGroupCreatePrototype::undo() removed group %s", qUtf8Printable(myGroupName));
}
