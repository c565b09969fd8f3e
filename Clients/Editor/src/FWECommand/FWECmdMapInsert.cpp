#include "FWECommand/FWECmdMapInsert.h"

#include "FWECommand/FWEMapInsertData.h"
#include "KxQCore/KxQCoordDataSubject.h"
#include "KxQCore/KxQEmitSignalEvent.h"
#include "KxQCore/KxQHeldInput.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapData.h"

#include <QCoreApplication>

namespace
{
const char *UNIT = "..\\src\\FWECommand\\FWECmdMapInsert";
const char *TARGET_CHECK = "(myTargetMapPtr) && (myTargetMapPtr->mapData() != NULL)";

QString insertText(const char *text)
{
  return QCoreApplication::translate("FWEMapInsertData", text);
}

double normaliseAngle(double angle)
{
  while (angle > 360)
    angle -= 360;
  return angle;
}

/// Lets queued work (the map's tile work) run, but no user input: no undo,
/// redo or edit may start inside a running command.
void processPendingEvents()
{
  KxQ::processEventsWithoutInput();
}

bool hasTag(KxQCoordDataSubject *subject)
{
  return !subject->tag().isEmpty();
}
} // namespace

FWECmdMapInsert::FWECmdMapInsert(QObject *insertData, const QString &text)
    : FWECommand(text, MAP_DATA), myMapInsertDataPtr(qobject_cast<FWEMapInsertData *>(insertData))
{
}

FWECmdMapInsert::~FWECmdMapInsert() = default;

bool FWECmdMapInsert::mergeWith(const QUndoCommand *other)
{
  const auto *insert = dynamic_cast<const FWECmdMapInsert *>(other);
  if (insert == nullptr || other->id() != id())
    return false;
  if (!KXQ_ASSERT_TEXT(myMapInsertDataPtr, "myMapInsertDataPtr", UNIT))
    return false;
  if (insert->myMapInsertDataPtr != myMapInsertDataPtr)
    return false;
  return mergeValues(insert);
}

bool FWECmdMapInsert::mergeValues(const FWECmdMapInsert *other)
{
  Q_UNUSED(other);
  return false;
}

// ---------------------------------------------------------------------------

FWECmdMapInsertRotate::FWECmdMapInsertRotate(QObject *insertData, double angle)
    : FWECmdMapInsert(insertData, QString()), myAngle(normaliseAngle(angle))
{
  if (myMapInsertDataPtr)
    setText(insertText("Rotate %1").arg(myMapInsertDataPtr->tag()));
}

bool FWECmdMapInsertRotate::mergeValues(const FWECmdMapInsert *other)
{
  const auto *rotate = dynamic_cast<const FWECmdMapInsertRotate *>(other);
  if (rotate == nullptr)
    return false;
  myAngle = normaliseAngle(myAngle + rotate->myAngle);
  return true;
}

void FWECmdMapInsertRotate::execute()
{
  if (myMapInsertDataPtr)
    myMapInsertDataPtr->rotate(myAngle);
}

void FWECmdMapInsertRotate::unexecute()
{
  if (myMapInsertDataPtr)
    myMapInsertDataPtr->rotate(360 - myAngle);
}

FWECmdMapInsertSetRotation::FWECmdMapInsertSetRotation(QObject *insertData, double rotation)
    : FWECmdMapInsert(insertData, QString()), myNewRotation(rotation), myOldRotation(0)
{
  if (!myMapInsertDataPtr)
    return;
  myOldRotation = myMapInsertDataPtr->rotation();
  setText(insertText("Rotate %1").arg(myMapInsertDataPtr->tag()));
}

bool FWECmdMapInsertSetRotation::mergeValues(const FWECmdMapInsert *other)
{
  const auto *set = dynamic_cast<const FWECmdMapInsertSetRotation *>(other);
  if (set == nullptr)
    return false;
  myNewRotation = set->myNewRotation;
  return true;
}

void FWECmdMapInsertSetRotation::execute()
{
  if (myMapInsertDataPtr)
    myMapInsertDataPtr->setRotation(myNewRotation);
}

void FWECmdMapInsertSetRotation::unexecute()
{
  if (myMapInsertDataPtr)
    myMapInsertDataPtr->setRotation(myOldRotation);
}

// ---------------------------------------------------------------------------

FWECmdMapInsertMerge::FWECmdMapInsertMerge(QObject *insertData, QObject *targetMap,
                                           const QStringList &scanTypes,
                                           const PointsMap &pointsToAdd,
                                           const PointsMap &pointsToRemove,
                                           const QList<KxQCoordDataSubject *> &objectsToAdd,
                                           const QList<KxQCoordDataSubject *> &objectsToTakeOut)
    : FWECmdMapInsert(insertData, insertText("Merge inserted map")),
      myTargetMapPtr(qobject_cast<KxQMap *>(targetMap)), myObjectsToAdd(objectsToAdd),
      myObjectsToTakeOut(objectsToTakeOut), myIsNamesChecked(false), myIsNamesMangled(false),
      myIsExecuted(false)
{
  if (!KXQ_ASSERT_TEXT(myTargetMapPtr && (myTargetMapPtr->mapData() != nullptr), TARGET_CHECK,
                       UNIT))
    return;
  KxQMapData *mapData = myTargetMapPtr->mapData();
  myAllScanTypes = mapData->scanTypeList();
  for (const QString &type : scanTypes)
    if (!mapData->hasScanType(type))
    {
      myAllScanTypes.append(type);
      myNewScanTypes.append(type);
    }
  for (auto it = pointsToAdd.begin(); it != pointsToAdd.end(); ++it)
    myPointsToAdd.insert(it.key(), it.value());
  for (auto it = pointsToRemove.begin(); it != pointsToRemove.end(); ++it)
    myPointsToRemove.insert(it.key(), it.value());
}

FWECmdMapInsertMerge::~FWECmdMapInsertMerge()
{
  // The objects out of the target map are the command's.
  const QList<KxQCoordDataSubject *> &owned = myIsExecuted ? myObjectsToTakeOut : myObjectsToAdd;
  for (KxQCoordDataSubject *subject : owned)
    if (subject != nullptr && subject->QObject::parent() == nullptr)
      delete subject;
}

bool FWECmdMapInsertMerge::checkTarget() const
{
  return KXQ_ASSERT_TEXT(myTargetMapPtr && (myTargetMapPtr->mapData() != nullptr), TARGET_CHECK,
                         UNIT);
}

bool FWECmdMapInsertMerge::hasMangledNames() const
{
  return myIsNamesMangled;
}

void FWECmdMapInsertMerge::changeAllPoints(KxQMapData *mapData, bool isUndo)
{
  bool isSuccess = true;
  int changeType = 0;
  for (const QString &type : myAllScanTypes)
  {
    const QPolygon add = myPointsToAdd.value(type);
    const QPolygon remove = myPointsToRemove.value(type);
    if (!add.isEmpty())
      changeType |= KxQMapData::POINTS_ADDED;
    if (!remove.isEmpty())
      changeType |= KxQMapData::POINTS_REMOVED;
    const QByteArray name = type.toUtf8();
    const bool ok = isUndo ? mapData->changePoints(remove, add, name.constData(), false)
                           : mapData->changePoints(add, remove, name.constData(), false);
    isSuccess = isSuccess && ok;
  }
  QCoreApplication::postEvent(
      mapData, new KxQEmitSignalEvent(
                   KxQMapData::SIGNAL_POINTS_CHANGED,
                   new QVariant(changeType + (isSuccess ? 0 : KxQMapData::POINTS_CHANGE_FAILED))));
}

void FWECmdMapInsertMerge::finish()
{
  processPendingEvents();
  if (!myTargetMapPtr)
    return;
  myTargetMapPtr->clearSelection(true);
  myTargetMapPtr->setUpdatesEnabled(true, true);
  myTargetMapPtr->repaintAllViews();
}

void FWECmdMapInsertMerge::execute()
{
  if (!checkTarget())
    return;
  processPendingEvents();
  if (!checkTarget())
    return;
  KxQMapData *mapData = myTargetMapPtr->mapData();
  KxQMapData *sourceMapData = myMapInsertDataPtr ? myMapInsertDataPtr->sourceMapData() : nullptr;
  myTargetMapPtr->setUpdatesEnabled(false, false);
  myTargetMapPtr->clearSelection(true);
  for (const QString &type : myNewScanTypes)
    mapData->addScanType(type);
  changeAllPoints(mapData, false);
  for (KxQCoordDataSubject *subject : myObjectsToTakeOut)
    if (subject != nullptr)
      mapData->takeObject(subject, hasTag(subject), KxQMapData::ACTIVE_OBJECTS);
  if (!myIsNamesChecked)
  {
    myIsNamesChecked = true;
    QList<KxQCoordDataSubject *> checked;
    for (KxQCoordDataSubject *subject : myObjectsToAdd)
    {
      if (!KXQ_ASSERT_TEXT(subject != nullptr, "data != NULL", UNIT))
        continue;
      checked.append(subject);
    }
    for (KxQCoordDataSubject *subject : myObjectsToAdd)
      if (subject != nullptr && subject->isGroup())
        checked.append(subject->childObjects());
    for (KxQCoordDataSubject *subject : checked)
      if (subject != nullptr && hasTag(subject) && mapData->findObject(subject->tag()) != nullptr)
      {
        mangleName(subject, mapData, sourceMapData);
        myIsNamesMangled = true;
      }
  }
  for (KxQCoordDataSubject *subject : myObjectsToAdd)
  {
    if (subject == nullptr)
      continue;
    if (subject->isGroup())
      for (KxQCoordDataSubject *child : subject->childObjects())
        if (KXQ_ASSERT_TEXT(child != nullptr, "child != NULL", UNIT))
          mapData->addObject(child->type(), child, hasTag(child), KxQMapData::ACTIVE_OBJECTS);
    mapData->addObject(subject->type(), subject, hasTag(subject), KxQMapData::ACTIVE_OBJECTS);
  }
  myIsExecuted = true;
  finish();
}

void FWECmdMapInsertMerge::unexecute()
{
  if (!checkTarget())
    return;
  processPendingEvents();
  if (!checkTarget())
    return;
  KxQMapData *mapData = myTargetMapPtr->mapData();
  myTargetMapPtr->setUpdatesEnabled(false, false);
  myTargetMapPtr->clearSelection(true);
  changeAllPoints(mapData, true);
  for (int i = myNewScanTypes.size() - 1; i >= 0; --i)
    mapData->removeScanType(myNewScanTypes.at(i));
  for (KxQCoordDataSubject *subject : myObjectsToAdd)
  {
    if (subject == nullptr)
      continue;
    mapData->takeObject(subject, hasTag(subject), KxQMapData::ACTIVE_OBJECTS);
    // The members an inserted group brought in go too, last first.
    if (subject->isGroup())
    {
      const QList<KxQCoordDataSubject *> children = subject->childObjects();
      for (int i = children.size() - 1; i >= 0; --i)
        if (children.at(i) != nullptr)
          mapData->takeObject(children.at(i), hasTag(children.at(i)), KxQMapData::ACTIVE_OBJECTS);
    }
  }
  for (KxQCoordDataSubject *subject : myObjectsToTakeOut)
    if (subject != nullptr)
      mapData->addObject(subject->type(), subject, hasTag(subject), KxQMapData::ACTIVE_OBJECTS);
  myIsExecuted = false;
  finish();
}

void FWECmdMapInsertMerge::mangleName(KxQCoordDataSubject *data, KxQMapData *targetMapData,
                                      KxQMapData *sourceMapData)
{
  if (!KXQ_ASSERT_TEXT(
          (data != nullptr) && (targetMapData != nullptr) && (sourceMapData != nullptr),
          "(data != NULL) && (targetMapData != NULL) && (sourceMapData != NULL)", UNIT))
    return;
  const QString base = data->tag();
  for (int n = 1;; ++n)
  {
    const QString candidate = QStringLiteral("%1_%2").arg(base).arg(n);
    if (targetMapData->findObject(candidate) == nullptr &&
        sourceMapData->findObject(candidate) == nullptr)
    {
      data->setTag(candidate);
      return;
    }
  }
}
