#include "FWECommand/FWECmdMapItem.h"

#include "KxQArgModel/KxQArgModel.h"
#include "KxQCore/KxQCoordDataSubject.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQGroupData.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapCoordItem.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapPrototypeMgr.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>

namespace
{
const char *UNIT = "..\\src\\FWECommand\\FWECmdMapItem";
const char *ITEM_MAP_CHECK = "(myMap != NULL) && (myMap->mapData() != NULL)";
const char *ITEM_SUBJECT_CHECK = "(myMap != NULL) && (myMap->mapData() != NULL) && (mySubjectPtr)";

QString itemText(const char *text)
{
  return QCoreApplication::translate("KxQCoordDataSubject", text);
}

bool hasChildObjectParamsOf(KxQCoordDataSubject *subject)
{
  KxQArgModel *params = subject->params();
  if (params == nullptr)
    return false;
  for (const KxConfigArg &arg : params->args())
    if (arg.getType() == KxConfigArg::STRING &&
        QString::fromUtf8(arg.getDisplayHint()).startsWith(QLatin1String("ChildObject")))
      return true;
  return false;
}

bool sameParamBounds(const KxConfigArg &a, const KxConfigArg &b)
{
  bool okA = false;
  bool okB = false;
  const double minA = a.getMinDouble(&okA);
  const double minB = b.getMinDouble(&okB);
  if (okA != okB || (okA && minA != minB))
    return false;
  const double maxA = a.getMaxDouble(&okA);
  const double maxB = b.getMaxDouble(&okB);
  return okA == okB && (!okA || maxA == maxB);
}
} // namespace

FWEParamList *fweCopySubjectParams(KxQCoordDataSubject *subject)
{
  if (subject == nullptr || subject->params() == nullptr)
    return nullptr;
  return new FWEParamList(subject->params()->args());
}

void fweSetSubjectParams(KxQCoordDataSubject *subject, const FWEParamList &params,
                         int mapDataCategory)
{
  KxQArgModel model(0, 0, mapDataCategory, params);
  subject->setParams(&model);
}

// ---------------------------------------------------------------------------

FWECmdMapItem::FWECmdMapItem(KxQMap *map, KxQCoordDataSubject *subject, const QString &text)
    : FWECommand(text, MAP_DATA), myMap(map), mySubjectPtr(subject)
{
}

FWECmdMapItem::~FWECmdMapItem() = default;

bool FWECmdMapItem::hasMapData() const
{
  return myMap != nullptr && myMap->mapData() != nullptr;
}

// ---------------------------------------------------------------------------

FWECmdMapItemAdd::FWECmdMapItemAdd(KxQMap *map, KxQCoordDataSubject *subject)
    : FWECmdMapItem(map, subject), myIsOwned(true)
{
  if (subject != nullptr)
    setText(itemText("Add %1 to map").arg(subject->tag()));
}

FWECmdMapItemAdd::~FWECmdMapItemAdd()
{
  // An undone add keeps its object out of the map: it is the command's.
  if (myIsOwned && mySubjectPtr && mySubjectPtr->QObject::parent() == nullptr)
    delete mySubjectPtr.data();
}

void FWECmdMapItemAdd::execute()
{
  if (!KXQ_ASSERT_TEXT(mySubjectPtr && hasMapData(),
                       "(mySubjectPtr) && (myMap != NULL) && (myMap->mapData() != NULL)", UNIT))
    return;
  myMap->clearSelection(false);
  myMap->mapData()->addObject(mySubjectPtr->type(), mySubjectPtr, true, KxQMapData::ACTIVE_OBJECTS);
  myIsOwned = false;
}

void FWECmdMapItemAdd::unexecute()
{
  if (!KXQ_ASSERT_TEXT(mySubjectPtr && hasMapData(),
                       "(mySubjectPtr) && (myMap != NULL) && (myMap->mapData() != NULL)", UNIT))
    return;
  myMap->clearSelection(false);
  myMap->mapData()->takeObject(mySubjectPtr, true, KxQMapData::ACTIVE_OBJECTS);
  myIsOwned = true;
}

// ---------------------------------------------------------------------------

FWECmdMapItemDelete::FWECmdMapItemDelete(KxQMap *map, const QList<KxQCoordDataSubject *> &subjects)
    : FWECmdMapItem(map, nullptr), mySubjects(subjects), myIsBulk(false), myIsExecuted(false)
{
  if (subjects.size() == 1 && subjects.first() != nullptr)
    setText(itemText("Delete %1 from map").arg(subjects.first()->tag()));
  else if (subjects.size() > 1)
    setText(itemText("Delete multiple items from map"));
}

FWECmdMapItemDelete::FWECmdMapItemDelete(KxQMap *map, const QList<KxQCoordDataSubject *> &subjects,
                                         const QList<KxQMapCoordItem *> &items)
    : FWECmdMapItemDelete(map, subjects)
{
  myItems = items;
  myIsBulk = true;
  qDebug("FWECmdMapItemDelete::ctor() Creating command for bulk delete of %i items",
         int(subjects.size()));
}

FWECmdMapItemDelete::~FWECmdMapItemDelete()
{
  if (!myIsExecuted)
    return;
  // Taken out of the map and not put back: they belong to this command.
  for (KxQCoordDataSubject *subject : mySubjects)
    if (subject != nullptr && subject->QObject::parent() == nullptr &&
        !myRemovedMemberTags.contains(subject->tag()))
      delete subject;
  for (KxQCoordDataSubject *group : myFormerGroups)
    if (group != nullptr && group->QObject::parent() == nullptr)
      delete group;
}

void FWECmdMapItemDelete::deleteItems()
{
  KxQMapData *mapData = myMap->mapData();
  for (KxQCoordDataSubject *subject : mySubjects)
  {
    if (!KXQ_ASSERT_TEXT(subject != nullptr, "subject != NULL", UNIT))
      continue;
    if (!subject->isGroupMember())
    {
      mapData->takeObject(subject, true, KxQMapData::ACTIVE_OBJECTS);
      continue;
    }
    auto *parentGroup = qobject_cast<KxQGroupData *>(subject->parentObject());
    if (!KXQ_ASSERT_TEXT(parentGroup != nullptr, "group != NULL", UNIT))
    {
      mapData->takeObject(subject, true, KxQMapData::ACTIVE_OBJECTS);
      continue;
    }
    KxQGroupData *group = parentGroup;
    const QString groupTag = parentGroup->tag();
    if (mapData->findObject(groupTag) == parentGroup)
    {
      mapData->takeObject(parentGroup, false, KxQMapData::ACTIVE_OBJECTS);
      if (!myFormerGroups.contains(groupTag))
        myFormerGroups.insert(groupTag, parentGroup);
      group = qobject_cast<KxQGroupData *>(parentGroup->clone(groupTag.toUtf8().constData()));
      if (group == nullptr)
        continue;
    }
    const QString memberTag = subject->tag();
    myRemovedMemberTags.append(memberTag);
    KxQCoordDataSubject *child = group->findChildObjectByTag(memberTag);
    if (child != nullptr)
      group->removeChildObject(child);
    if (group->QObject::parent() == nullptr)
      mapData->addObject(group->type(), group, true, KxQMapData::ACTIVE_OBJECTS);
  }
}

void FWECmdMapItemDelete::execute()
{
  if (!KXQ_ASSERT_TEXT(hasMapData(), ITEM_MAP_CHECK, UNIT))
    return;
  if (!myIsBulk)
  {
    deleteItems();
    myIsExecuted = true;
    return;
  }
  QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  myMap->setUpdatesEnabled(false, false);
  myMap->clearSelection(false);
  KxQMapData *mapData = myMap->mapData();
  const bool wasBlocked = mapData->blockSignals(true);
  for (KxQMapCoordItem *item : myItems)
    if (item != nullptr)
      myMap->removeItem(item, true);
  myItems.clear();
  deleteItems();
  mapData->blockSignals(wasBlocked);
  myMap->setUpdatesEnabled(true, true);
  QApplication::restoreOverrideCursor();
  myIsExecuted = true;
}

void FWECmdMapItemDelete::unexecute()
{
  if (!KXQ_ASSERT_TEXT(hasMapData(), ITEM_MAP_CHECK, UNIT))
    return;
  KxQMapData *mapData = myMap->mapData();
  myMap->clearSelection(true);
  for (KxQCoordDataSubject *subject : mySubjects)
  {
    if (!KXQ_ASSERT_TEXT(subject != nullptr, "subject != NULL", UNIT))
      continue;
    if (myRemovedMemberTags.contains(subject->tag()))
      continue;
    mapData->addObject(subject->type(), subject, true, KxQMapData::ACTIVE_OBJECTS);
  }
  for (auto it = myFormerGroups.begin(); it != myFormerGroups.end(); ++it)
  {
    KxQCoordDataSubject *current = mapData->findObject(it.key());
    if (current != nullptr && current != it.value())
    {
      mapData->takeObject(current, false, KxQMapData::ACTIVE_OBJECTS);
      current->deleteLater();
    }
    mapData->addObject(it.value()->type(), it.value(), true, KxQMapData::ACTIVE_OBJECTS);
  }
  myFormerGroups.clear();
  myRemovedMemberTags.clear();
  myIsExecuted = false;
}

// ---------------------------------------------------------------------------

FWECmdMapItemMove::FWECmdMapItemMove(KxQMap *map, const QList<KxQCoordDataSubject *> &subjects,
                                     int dx, int dy)
    : FWECmdMapItem(map, nullptr), mySubjects(subjects), myDx(dx), myDy(dy)
{
  if (subjects.size() == 1 && subjects.first() != nullptr)
    setText(itemText("Move %1").arg(subjects.first()->tag()));
  else if (subjects.size() > 1)
    setText(itemText("Move multiple items"));
}

FWECmdMapItemMove::FWECmdMapItemMove(KxQMap *map, KxQCoordDataSubject *subject, int dx, int dy)
    : FWECmdMapItemMove(map, QList<KxQCoordDataSubject *>() << subject, dx, dy)
{
}

FWECmdMapItemMove::~FWECmdMapItemMove() = default;

int FWECmdMapItemMove::id() const
{
  return ID;
}

bool FWECmdMapItemMove::mergeWith(const QUndoCommand *other)
{
  const auto *move = dynamic_cast<const FWECmdMapItemMove *>(other);
  if (move == nullptr || other->id() != ID || move->mySubjects != mySubjects)
    return false;
  myDx += move->myDx;
  myDy += move->myDy;
  return true;
}

void FWECmdMapItemMove::execute()
{
  moveItems(myDx, myDy);
}

void FWECmdMapItemMove::unexecute()
{
  moveItems(-myDx, -myDy);
}

void FWECmdMapItemMove::moveItems(int dx, int dy)
{
  if (!KXQ_ASSERT_TEXT(myMap != nullptr, "myMap != NULL", UNIT))
    return;
  myMap->setUpdatesEnabled(false, false);
  KxQMapData *mapData = myMap->mapData();
  bool anyObject = false;
  bool anyLine = false;
  const bool single = mySubjects.size() == 1;
  for (KxQCoordDataSubject *subject : mySubjects)
  {
    if (subject == nullptr)
      continue;
    if (single)
      subject->moveBy(dx, dy);
    else
      subject->moveByUnlocked(dx, dy);
    if (mapData == nullptr)
      continue;
    const QString type = subject->type();
    const bool isLine = mapData->isDataLineType(type);
    anyLine = anyLine || isLine;
    anyObject = anyObject || !isLine;
    mapData->setEdited(type, true);
    if (subject->isPoly())
      mapData->setEdited(KxQMapData::CAIRN_INFO_DATA, true);
  }
  if (mapData != nullptr)
  {
    if (anyObject)
      mapData->setEdited(KxQMapData::CAIRN_INFO_DATA, true);
    if (anyLine)
      mapData->setEdited(KxQMapData::LINE_DATA, true);
  }
  myMap->setUpdatesEnabled(true, true);
}

// ---------------------------------------------------------------------------

FWECmdMapItemRename::FWECmdMapItemRename(KxQMap *map, KxQCoordDataSubject *subject,
                                         const QString &newTag)
    : FWECmdMapItem(map, subject), myNewTag(newTag), myIsTagEmptyChange(false)
{
  if (subject == nullptr)
    return;
  myOldTag = subject->tag();
  setText(itemText("Rename %1").arg(myOldTag));
  myIsTagEmptyChange = myOldTag.isEmpty() != newTag.isEmpty();
}

int FWECmdMapItemRename::id() const
{
  return ID;
}

bool FWECmdMapItemRename::mergeWith(const QUndoCommand *other)
{
  const auto *rename = dynamic_cast<const FWECmdMapItemRename *>(other);
  if (rename == nullptr)
    return false;
  if (!KXQ_ASSERT_TEXT(mySubjectPtr, "mySubjectPtr", UNIT))
    return false;
  if (rename->mySubjectPtr != mySubjectPtr)
    return false;
  myNewTag = rename->myNewTag;
  return true;
}

void FWECmdMapItemRename::reRegister()
{
  if (myIsTagEmptyChange && mySubjectPtr->taskListCount() > 0 && hasMapData())
    myMap->mapData()->changeObject(mySubjectPtr->type(), mySubjectPtr->type(), mySubjectPtr, true);
}

void FWECmdMapItemRename::execute()
{
  if (!KXQ_ASSERT_TEXT(hasMapData() && mySubjectPtr, ITEM_SUBJECT_CHECK, UNIT))
    return;
  mySubjectPtr->setTag(myNewTag);
  reRegister();
  KxQMapData *mapData = myMap->mapData();
  mapData->setEdited(mySubjectPtr->type(), true);
  if (mySubjectPtr->hasParams() || mySubjectPtr->isPoly())
    mapData->setEdited(KxQMapData::CAIRN_INFO_DATA, true);
}

void FWECmdMapItemRename::unexecute()
{
  if (!mySubjectPtr)
    return;
  mySubjectPtr->setTag(myOldTag);
  reRegister();
  // Marked on undo too: a save since execute wrote the new tag, and only
  // edited categories are written again.
  if (!hasMapData())
    return;
  KxQMapData *mapData = myMap->mapData();
  mapData->setEdited(mySubjectPtr->type(), true);
  if (mySubjectPtr->hasParams() || mySubjectPtr->isPoly())
    mapData->setEdited(KxQMapData::CAIRN_INFO_DATA, true);
}

// ---------------------------------------------------------------------------

FWECmdMapItemSetDescription::FWECmdMapItemSetDescription(KxQMap *map, KxQCoordDataSubject *subject,
                                                         const QString &newDescription)
    : FWECmdMapItem(map, subject), myNewDescription(newDescription)
{
  if (subject == nullptr)
    return;
  myOldDescription = subject->description();
  setText(itemText("Set description of %1").arg(subject->tag()));
}

int FWECmdMapItemSetDescription::id() const
{
  return ID;
}

bool FWECmdMapItemSetDescription::mergeWith(const QUndoCommand *other)
{
  const auto *cmd = dynamic_cast<const FWECmdMapItemSetDescription *>(other);
  if (cmd == nullptr)
    return false;
  if (!KXQ_ASSERT_TEXT(mySubjectPtr, "mySubjectPtr", UNIT))
    return false;
  if (cmd->mySubjectPtr != mySubjectPtr)
    return false;
  myNewDescription = cmd->myNewDescription;
  return true;
}

void FWECmdMapItemSetDescription::execute()
{
  if (!KXQ_ASSERT_TEXT(hasMapData() && mySubjectPtr, ITEM_SUBJECT_CHECK, UNIT))
    return;
  mySubjectPtr->setDescription(myNewDescription);
  myMap->mapData()->setEdited(mySubjectPtr->type(), true);
}

void FWECmdMapItemSetDescription::unexecute()
{
  if (!KXQ_ASSERT_TEXT(hasMapData() && mySubjectPtr, ITEM_SUBJECT_CHECK, UNIT))
    return;
  mySubjectPtr->setDescription(myOldDescription);
  myMap->mapData()->setEdited(mySubjectPtr->type(), true);
}

// ---------------------------------------------------------------------------

FWECmdMapItemSetParams::FWECmdMapItemSetParams(KxQMap *map, KxQCoordDataSubject *subject,
                                               const FWEParamList &params)
    : FWECmdMapItem(map, subject)
{
  if (!KXQ_ASSERT_TEXT(subject != nullptr, "subject != NULL", UNIT))
    return;
  setText(QStringLiteral("Edit %1 parameters").arg(subject->tag()));
  std::unique_ptr<FWEParamList> current(fweCopySubjectParams(subject));
  if (hasChildObjectParamsOf(subject))
  {
    myNewParams.reset(new FWEParamList(params));
    myOldParams.reset(current ? current.release() : new FWEParamList());
    return;
  }
  if (!current || current->size() != params.size())
    return;
  myNewParams.reset(new FWEParamList());
  myOldParams.reset(new FWEParamList());
  auto given = params.begin();
  for (auto it = current->begin(); it != current->end(); ++it, ++given)
  {
    if (qstrcmp(it->getName(), given->getName()) != 0)
    {
      qDebug("FWECmdMapItemSetParams::ctor params don't match for object %s (\"%s\" != \"%s\")",
             qUtf8Printable(subject->tag()), it->getName(), given->getName());
      myNewParams->clear();
      myOldParams->clear();
      return;
    }
    myOldParams->push_back(*it);
    myNewParams->push_back(*given);
  }
}

void FWECmdMapItemSetParams::logParams(const FWEParamList *params, const QString &prefix)
{
  if (!KXQ_ASSERT_TEXT(params != nullptr, "params != NULL", UNIT))
    return;
  qDebug("FWECmdMapItemSetParams::logParams %s count = %i", qUtf8Printable(prefix),
         int(params->size()));
  for (const KxConfigArg &arg : *params)
    arg.log(true, 0, prefix.toUtf8().constData());
}

void FWECmdMapItemSetParams::execute()
{
  if (!KXQ_ASSERT_TEXT(hasMapData() && mySubjectPtr, ITEM_SUBJECT_CHECK, UNIT))
    return;
  if (myNewParams && !myNewParams->empty())
    fweSetSubjectParams(mySubjectPtr, *myNewParams, KxQMapData::CAIRN_INFO_DATA);
  myMap->mapData()->setEdited(KxQMapData::CAIRN_INFO_DATA, true);
}

void FWECmdMapItemSetParams::unexecute()
{
  if (!KXQ_ASSERT_TEXT(mySubjectPtr, "mySubjectPtr", UNIT))
    return;
  if (myOldParams && !myOldParams->empty())
    fweSetSubjectParams(mySubjectPtr, *myOldParams, KxQMapData::CAIRN_INFO_DATA);
  if (hasMapData())
    myMap->mapData()->setEdited(KxQMapData::CAIRN_INFO_DATA, true);
}

// ---------------------------------------------------------------------------

FWECmdMapItemChangeParam::FWECmdMapItemChangeParam(KxQMap *map, KxQCoordDataSubject *subject,
                                                   const KxConfigArg &param)
    : FWECmdMapItem(map, subject), myParam(param)
{
  if (!KXQ_ASSERT_TEXT(subject != nullptr, "subject != NULL", UNIT))
    return;
  setText(QStringLiteral("Edit %1 parameter %2")
              .arg(subject->tag(), QString::fromUtf8(param.getName())));
  std::unique_ptr<FWEParamList> current(fweCopySubjectParams(subject));
  if (!KXQ_ASSERT_TEXT(current != nullptr, "params != NULL", UNIT))
    return;
  myNewParams.reset(new FWEParamList());
  myOldParams.reset(new FWEParamList());
  bool isParamFound = false;
  for (const KxConfigArg &arg : *current)
  {
    myOldParams->push_back(arg);
    if (qstrcmp(arg.getName(), param.getName()) == 0)
    {
      myNewParams->push_back(param);
      isParamFound = true;
    }
    else
      myNewParams->push_back(arg);
  }
  if (!KXQ_ASSERT(isParamFound, UNIT))
  {
    myNewParams.reset();
    myOldParams.reset();
  }
}

void FWECmdMapItemChangeParam::execute()
{
  if (!KXQ_ASSERT_TEXT(mySubjectPtr, "mySubjectPtr", UNIT))
    return;
  if (myNewParams)
    fweSetSubjectParams(mySubjectPtr, *myNewParams, KxQMapData::CAIRN_INFO_DATA);
  if (hasMapData())
    myMap->mapData()->setEdited(KxQMapData::CAIRN_INFO_DATA, true);
}

void FWECmdMapItemChangeParam::unexecute()
{
  if (!KXQ_ASSERT_TEXT(mySubjectPtr, "mySubjectPtr", UNIT))
    return;
  if (myOldParams)
    fweSetSubjectParams(mySubjectPtr, *myOldParams, KxQMapData::CAIRN_INFO_DATA);
  if (hasMapData())
    myMap->mapData()->setEdited(KxQMapData::CAIRN_INFO_DATA, true);
}

// ---------------------------------------------------------------------------

FWECmdMapItemSetType::FWECmdMapItemSetType(KxQMap *map, KxQCoordDataSubject *subject,
                                           const QString &newType)
    : FWECmdMapItem(map, subject), myNewType(newType), myIsParamsChanged(false)
{
  if (!KXQ_ASSERT_TEXT((subject != nullptr) && (map != nullptr),
                       "(subject != NULL) && (map != NULL)", UNIT))
    return;
  KxQMapData *mapData = map->mapData();
  if (!KXQ_ASSERT_TEXT(mapData != nullptr, "mapData != NULL", UNIT))
    return;
  myOldType = subject->type();
  myOldParams.reset(fweCopySubjectParams(subject));
  KxQCoordDataSubject *prototype = mapData->prototypeMgr()->subjectPrototype(newType);
  if (!KXQ_ASSERT_TEXT(prototype != nullptr, "prototype != NULL", UNIT))
    return;
  std::unique_ptr<FWEParamList> protoParams(fweCopySubjectParams(prototype));
  const bool protoHas = protoParams && !protoParams->empty();
  const bool subjectHas = myOldParams && !myOldParams->empty();
  if (protoHas)
  {
    myNewParams.reset(new FWEParamList());
    for (const KxConfigArg &protoArg : *protoParams)
    {
      KxConfigArg copy(protoArg);
      if (subjectHas)
        for (const KxConfigArg &own : *myOldParams)
          if (qstrcmp(own.getName(), protoArg.getName()) == 0 &&
              own.getType() == protoArg.getType() && sameParamBounds(own, protoArg) &&
              qstrcmp(own.getDisplayHint(), protoArg.getDisplayHint()) == 0)
          {
            copy.setValue(own);
            break;
          }
      myNewParams->push_back(copy);
    }
    if (!subjectHas || myOldParams->size() != myNewParams->size())
      myIsParamsChanged = true;
    else
    {
      auto a = myOldParams->begin();
      for (auto b = myNewParams->begin(); b != myNewParams->end(); ++a, ++b)
        if (!a->isValueEqual(*b))
          myIsParamsChanged = true;
    }
  }
  else if (subjectHas)
    myIsParamsChanged = true;
}

void FWECmdMapItemSetType::execute()
{
  if (!KXQ_ASSERT_TEXT(hasMapData() && mySubjectPtr, ITEM_SUBJECT_CHECK, UNIT))
    return;
  const QString current = mySubjectPtr->type();
  mySubjectPtr->setType(myNewType);
  if (myIsParamsChanged && myNewParams)
  {
    fweSetSubjectParams(mySubjectPtr, *myNewParams, KxQMapData::CAIRN_INFO_DATA);
    myMap->mapData()->setEdited(KxQMapData::CAIRN_INFO_DATA, true);
  }
  myMap->mapData()->changeObject(myNewType, current, mySubjectPtr, true);
}

void FWECmdMapItemSetType::unexecute()
{
  if (!KXQ_ASSERT_TEXT(hasMapData() && mySubjectPtr, ITEM_SUBJECT_CHECK, UNIT))
    return;
  const QString current = mySubjectPtr->type();
  mySubjectPtr->setType(myOldType);
  if (myIsParamsChanged && myOldParams)
  {
    fweSetSubjectParams(mySubjectPtr, *myOldParams, KxQMapData::CAIRN_INFO_DATA);
    myMap->mapData()->setEdited(KxQMapData::CAIRN_INFO_DATA, true);
  }
  myMap->mapData()->changeObject(myOldType, current, mySubjectPtr, true);
}
