#include "KxQMap/KxQGroupData.h"

#include "KxQArgModel/KxQArgModel.h"
#include "KxQCore/KxQConfigArg.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQWMatrix.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapPrototypeMgr.h"
#include "KxQTaskModel/KxQTaskData.h"
#include "KxQTaskModel/KxQTaskListData.h"

#include "config/KxConfigArg.h"

#include <QtDebug>

#include <cmath>
#include <mutex>

namespace
{
const char *UNIT = "KxQMap/KxQGroupData";
typedef std::lock_guard<KxQDataSubject> Guard;

double normalizedDegrees(double degrees)
{
  while (degrees >= 360)
    degrees -= 360;
  while (degrees < 0)
    degrees += 360;
  return degrees;
}
} // namespace

KxQGroupData::KxQGroupData(int robotId, QObject *parent, const char *name)
    : KxQCoordDataSubject(1, robotId, true, parent, name), myIsCopying(false), myX(0), myY(0),
      myRotation(0)
{
}

KxQGroupData::~KxQGroupData() = default;

int KxQGroupData::pointCount()
{
  return 1;
}

bool KxQGroupData::isGroup()
{
  return true;
}

bool KxQGroupData::isTagRequired()
{
  return true;
}

bool KxQGroupData::childObjectsAreMembers()
{
  return true;
}

// ---------------------------------------------------------------------------
// Members

QList<QPair<QString, QString>> KxQGroupData::memberParams()
{
  QList<QPair<QString, QString>> result;
  if (!hasParams())
    return result;
  KxQArgModel *model = params();
  for (int row = 0; row < model->rowCount(); ++row)
  {
    const QModelIndex value = model->index(row, KxQArgModel::VALUE_COLUMN);
    if (value.data(KxQArgModel::SPECIAL_ARG_TYPE_ROLE).toInt() != KxQArgModel::CHILD_OBJECT)
      continue;
    const QString name = model->index(row, KxQArgModel::NAME_COLUMN).data().toString();
    result.append(qMakePair(name, value.data(Qt::EditRole).toString()));
  }
  return result;
}

bool KxQGroupData::attachChildObject(const QString &childName, KxQCoordDataSubject *child)
{
  if (!KXQ_ASSERT(child != NULL, UNIT))
    return false;
  KxQCoordDataSubject *oldParent = child->parentObject();
  if (oldParent != nullptr && oldParent != this)
    disconnect(oldParent, nullptr, child, nullptr);
  if (oldParent != this)
    child->setParentObject(this);
  child->setParentObjectTags(tag(), childName);
  connect(child, SIGNAL(subjectChanged()), this, SIGNAL(subjectChanged()), Qt::UniqueConnection);
  connect(child, SIGNAL(paramsChanged()), this, SLOT(handleChildParamsChanged()),
          Qt::UniqueConnection);
  connect(child, SIGNAL(tagChanged(QString, QString)), this,
          SLOT(handleChildTagChanged(QString, QString)), Qt::UniqueConnection);
  return true;
}

bool KxQGroupData::onChildObjectAdded(const QString &childName, KxQCoordDataSubject *child)
{
  return attachChildObject(childName, child);
}

bool KxQGroupData::addChildObjectParam(KxConfigArg *arg, KxQCoordDataSubject *child)
{
  if (!KXQ_ASSERT_TEXT(child != NULL, "childObj != NULL", UNIT) || arg == nullptr)
    return false;
  arg->log();
  KxQCoordDataSubject::addParam(arg);
  return addChildObject(QString::fromUtf8(arg->getName()), child);
}

bool KxQGroupData::addParam(KxConfigArg *arg)
{
  KxQCoordDataSubject::addParam(arg);
  if (arg == nullptr)
    return true;
  const QString hint = QString::fromUtf8(arg->getDisplayHint());
  const QString childType = KxQConfigArg::childObjectTypeFromHint(hint);
  const QString memberTag =
      arg->getType() == KxConfigArg::STRING ? QString::fromUtf8(arg->getString()) : QString();
  KxQMapData *map = mapData();
  if (childType.isEmpty() || memberTag.isEmpty() || map == nullptr ||
      findChildObjectWithTag(memberTag) != nullptr)
    return true;
  KxQCoordDataSubject *member =
      map->findObject(memberTag, KxQMapData::ACTIVE_OBJECTS, true, QString());
  if (member == nullptr)
    member = map->findObject(memberTag, KxQMapData::CHILD_OBJECTS, true, QString());
  if (member != nullptr)
    addChildObject(QString::fromUtf8(arg->getName()), member);
  return true;
}

QStringList KxQGroupData::childObjectTags()
{
  QStringList tags;
  for (KxQCoordDataSubject *child : childObjects())
  {
    if (!KXQ_ASSERT_TEXT(child != NULL, "child != NULL", UNIT))
      return QStringList();
    tags.append(child->tag());
  }
  return tags;
}

KxQCoordDataSubject *KxQGroupData::findChildObjectWithTag(const QString &tag)
{
  for (KxQCoordDataSubject *child : childObjects())
    if (child->tag() == tag)
      return child;
  return nullptr;
}

bool KxQGroupData::removeChildObject(KxQCoordDataSubject *child, const QString &)
{
  if (!KXQ_ASSERT_TEXT(child != NULL, "childObject != NULL", UNIT))
    return false;
  if (!KXQ_ASSERT_TEXT(hasParams(), "params() != NULL", UNIT))
    return false;
  const QString childTag = child->tag();
  const QModelIndex childIndex = params()->findIndex(child->parentParamName());
  if (!KXQ_ASSERT_TEXT(childIndex.isValid(), "childIndex.isValid()", UNIT))
    return false;
  const QModelIndex value = childIndex.sibling(childIndex.row(), KxQArgModel::VALUE_COLUMN);
  if (value.data(Qt::EditRole).toString() == childTag)
    params()->setSpecialArgValues(KxQArgModel::CHILD_OBJECT, {childTag}, {QString()});
  const bool removed = KxQCoordDataSubject::removeChildObject(child);
  clearChildObjectReferences(childTag);
  return removed;
}

void KxQGroupData::renameInMembers(const QList<KxQCoordDataSubject *> &members, int specialType,
                                   const QStringList &oldNames, const QStringList &newNames,
                                   bool ownParams, bool taskParams)
{
  for (KxQCoordDataSubject *member : members)
  {
    if (!KXQ_ASSERT_TEXT(member != NULL, "child != NULL", UNIT))
      continue;
    if (ownParams && member->hasParams())
      member->params()->setSpecialArgValues(specialType, oldNames, newNames);
    if (!taskParams)
      continue;
    for (int i = 0; i < member->taskListCount(); ++i)
    {
      KxQTaskListData *list = member->taskList(i);
      if (list == nullptr)
        continue;
      for (int t = 0; t < list->taskCount(); ++t)
        if (KxQTaskData *task = list->taskAt(t))
          if (KxQArgModel *taskParams = task->params())
            taskParams->setSpecialArgValues(specialType, oldNames, newNames);
    }
  }
}

void KxQGroupData::clearChildObjectReferences(const QString &tag)
{
  renameInMembers(childObjects(), KxQArgModel::MAP_ITEM, {tag}, {QString(QLatin1String(""))}, true,
                  true);
}

void KxQGroupData::updateChildObjectParams(const QStringList &origChildTags)
{
  const QList<KxQCoordDataSubject *> members = childObjects();
  if (!KXQ_ASSERT_TEXT(members.count() == origChildTags.count(),
                       "curChildObjects.count() == origChildObjectNames.count()", UNIT))
  {
    qDebug("KxQGroupData::updateChildObjectParams() error");
    for (const QString &name : origChildTags)
      qDebug("  orig name : %s", qPrintable(name));
    for (KxQCoordDataSubject *member : members)
      qDebug("  cur child name : %s", qPrintable(member->tag()));
    return;
  }
  for (int i = 0; i < members.count(); ++i)
  {
    const QString &origTag = origChildTags.at(i);
    KxQCoordDataSubject *member = members.at(i);
    const QString memberTag = member != nullptr ? member->tag() : QString();
    if (!KXQ_ASSERT_TEXT(!origTag.isEmpty() && member != nullptr && !memberTag.isEmpty(),
                         "(!KxQ::isStringEmpty(origChildTag)) && (curChild != NULL) && "
                         "(!KxQ::isStringEmpty(curChild->tag()))",
                         UNIT))
      continue;
    if (memberTag != origTag)
      renameInMembers(members, KxQArgModel::MAP_ITEM, {origTag}, {memberTag}, true, true);
  }
}

void KxQGroupData::handleChildParamsChanged()
{
  {
    Guard guard(*this);
    myToolTipText.clear();
  }
  postParamsChanged();
}

void KxQGroupData::handleChildSubjectChanged()
{
  emit subjectChanged();
}

void KxQGroupData::handleChildTagChanged(QString fromTag, QString newTag)
{
  {
    Guard guard(*this);
    myToolTipText.clear();
  }
  // A first name given to a member renames nothing.
  if (fromTag.isEmpty())
    return;
  QStringList origTags;
  QStringList oldNames;
  QStringList newNames;
  for (const auto &member : memberParams())
  {
    const QString &value = member.second;
    if (value == fromTag)
    {
      origTags.append(fromTag);
      oldNames.append(fromTag);
      newNames.append(newTag);
    }
    else if (value != newTag)
      origTags.append(value);
    else
      origTags.append(fromTag);
  }
  if (!oldNames.isEmpty())
    params()->setSpecialArgValues(KxQArgModel::CHILD_OBJECT, oldNames, newNames);
  updateChildObjectParams(origTags);
}

// ---------------------------------------------------------------------------
// Tags

void KxQGroupData::setTag(const QString &newTag)
{
  const QStringList origTags = childObjectTags();
  KxQCoordDataSubject::setTag(newTag);
  if (!myIsCopying)
    updateChildObjectParams(origTags);
}

bool KxQGroupData::generateTag(const QString &nameHint)
{
  const QStringList origTags = childObjectTags();
  if (hasParams())
  {
    QStringList oldNames;
    QStringList newNames;
    KxQArgModel *model = params();
    for (int row = 0; row < model->rowCount(); ++row)
    {
      const QModelIndex value = model->index(row, KxQArgModel::VALUE_COLUMN);
      if (value.data(KxQArgModel::SPECIAL_ARG_TYPE_ROLE).toInt() != KxQArgModel::CHILD_OBJECT)
        continue;
      const QString memberTag = value.data(Qt::EditRole).toString();
      const QString memberType = KxQConfigArg::childObjectTypeFromHint(
          value.data(KxQArgModel::VALUE_DISPLAY_HINT_ROLE).toString());
      KxQCoordDataSubject *child = findChildObjectWithTag(memberTag);
      if (child != nullptr && child->type() != memberType)
        child = nullptr;
      if (!KXQ_ASSERT_TEXT(child != NULL, "child != NULL", UNIT))
        continue;
      child->generateTag(QString());
      if (child->tag() != memberTag)
      {
        oldNames.append(memberTag);
        newNames.append(child->tag());
      }
    }
    if (!oldNames.isEmpty())
      model->setSpecialArgValues(KxQArgModel::CHILD_OBJECT, oldNames, newNames);
  }
  if (!KxQCoordDataSubject::generateTag(nameHint))
    return false;
  const QStringList newTags = childObjectTags();
  if (newTags.count() == origTags.count())
    renameInMembers(childObjects(), KxQArgModel::CHILD_OBJECT, origTags, newTags, false, true);
  return true;
}

// ---------------------------------------------------------------------------
// Pose

void KxQGroupData::rebuildMatrix()
{
  myMatrix.reset();
  myMatrix.translate(myX, myY);
  myMatrix.rotate(myRotation);
}

void KxQGroupData::setPose(double x, double y, double rotation)
{
  myX = x;
  myY = y;
  myRotation = rotation;
  if (!myPoints.empty())
    myPoints[0] = QPointF(x, y);
  rebuildMatrix();
}

void KxQGroupData::setPosition(double x, double y)
{
  setPose(x, y, myRotation);
}

QTransform KxQGroupData::matrix()
{
  Guard guard(*this);
  return myMatrix;
}

double KxQGroupData::rotation()
{
  Guard guard(*this);
  return myRotation;
}

double KxQGroupData::x()
{
  Guard guard(*this);
  return myX;
}

double KxQGroupData::y()
{
  Guard guard(*this);
  return myY;
}

bool KxQGroupData::shiftBy(double dx, double dy, bool isLocked)
{
  myX = dx + myMatrix.dx();
  myY = dy + myMatrix.dy();
  rebuildMatrix();
  if (!myPoints.empty())
    myPoints[0] = QPointF(myMatrix.dx(), myMatrix.dy());
  const QList<KxQCoordDataSubject *> members = childObjects();
  for (KxQCoordDataSubject *member : members)
  {
    if (isLocked)
      member->moveBy(dx, dy);
    else
      member->moveByUnlocked(dx, dy);
  }
  return !members.isEmpty();
}

void KxQGroupData::moveBy(double dx, double dy)
{
  bool hasMembers = false;
  {
    Guard guard(*this);
    hasMembers = shiftBy(dx, dy, true);
  }
  if (hasMembers)
    postSubjectChanged();
}

void KxQGroupData::moveByUnlocked(double dx, double dy)
{
  if (shiftBy(dx, dy, false))
    emit subjectChanged();
}

void KxQGroupData::rotate(double deltaDegrees)
{
  if (deltaDegrees == 0 || deltaDegrees == 360)
    return;
  Guard guard(*this);
  const double x0 = myX;
  const double y0 = myY;
  myRotation = normalizedDegrees(myRotation + deltaDegrees);
  moveBy(-x0, -y0);
  QTransform turn;
  turn.rotate(deltaDegrees);
  for (KxQCoordDataSubject *member : childObjects())
    member->transform(turn, false);
  moveBy(x0, y0);
  myX = myMatrix.dx();
  myY = myMatrix.dy();
  rebuildMatrix();
}

void KxQGroupData::setRotation(double degrees)
{
  const double current = rotation();
  if (degrees == current)
    return;
  if (degrees > current)
    rotate(degrees - current);
  else
    rotate(360 - (current - degrees));
}

void KxQGroupData::transform(const QTransform &matrix, bool notify)
{
  bool hasMembers = false;
  {
    Guard guard(*this);
    KxQCoordDataSubject::transform(matrix, false);
    myMatrix = myMatrix * matrix;
    myRotation = KxQWMatrix(matrix).mapHeading(myRotation);
    myX = myMatrix.dx();
    myY = myMatrix.dy();
    const QList<KxQCoordDataSubject *> members = childObjects();
    for (KxQCoordDataSubject *member : members)
      member->transform(matrix, notify);
    hasMembers = !members.isEmpty();
  }
  if (notify && hasMembers)
    postSubjectChanged();
}

KxQDoubleRect KxQGroupData::boundingRect()
{
  Guard guard(*this);
  KxQDoubleRect result;
  bool isFirst = true;
  for (KxQCoordDataSubject *member : childObjects())
  {
    const KxQDoubleRect rect = member->boundingRect();
    result = isFirst ? rect : result.united(rect);
    isFirst = false;
  }
  return result;
}

// ---------------------------------------------------------------------------
// Members made from the prototype, clones and copies

KxQCoordDataSubject *KxQGroupData::createChildObject(const QString &childName,
                                                     const QString &displayHint, const QString &,
                                                     KxQMapData *altMapData)
{
  KxQMapData *ownMap = mapData();
  if (!KXQ_ASSERT_TEXT((ownMap != nullptr) || (altMapData != nullptr),
                       "(myMapData != NULL) || (altMapData != NULL)", UNIT))
    return nullptr;
  if (!KXQ_ASSERT_TEXT(hasParams(), "params() != NULL", UNIT))
    return nullptr;
  const QString childType = KxQConfigArg::childObjectTypeFromHint(displayHint);
  for (KxQCoordDataSubject *child : childObjects())
    if (child->parentParamName() == childName && child->type() == childType)
    {
      attachChildObject(childName, child);
      return child;
    }
  const QModelIndex nameIndex = params()->findIndex(childName);
  if (!KXQ_ASSERT_TEXT(nameIndex.isValid(), "valueIndex.isValid()", UNIT))
    return nullptr;
  QString childTag =
      nameIndex.sibling(nameIndex.row(), KxQArgModel::VALUE_COLUMN).data(Qt::EditRole).toString();
  KxQMapData *map = ownMap != nullptr ? ownMap : altMapData;
  if (childTag.isEmpty())
  {
    qDebug() << "KxQGroupData::createChildObject()"
             << "no child name for" << childName << "generating new one";
    childTag = map->autoGenerateObjectName(childType, QString());
  }
  auto *prototypeGroup =
      qobject_cast<KxQGroupData *>(map->prototypeMgr()->subjectPrototype(type()));
  if (!KXQ_ASSERT_TEXT((prototypeGroup != nullptr) && prototypeGroup->hasParams(),
                       "(prototypeGroup != NULL) && (prototypeGroup->params() != NULL)", UNIT))
  {
    qDebug() << "KxQGroupData::createChildObject()"
             << "null prototypeGroup";
    return nullptr;
  }
  const QModelIndex protoIndex = prototypeGroup->params()->findIndex(childName);
  if (!KXQ_ASSERT_TEXT(protoIndex.isValid(), "protoIndex.isValid()", UNIT))
    return nullptr;
  const QString protoObjTag =
      protoIndex.sibling(protoIndex.row(), KxQArgModel::VALUE_COLUMN).data(Qt::EditRole).toString();
  if (!KXQ_ASSERT_TEXT(!protoObjTag.isEmpty(), "!KxQ::isStringEmpty(protoObjTag)", UNIT))
  {
    qDebug() << "KxQGroupData::createChildObject()"
             << "empty tag for prototype child" << childName;
    return nullptr;
  }
  KxQCoordDataSubject *prototype =
      map->findObject(protoObjTag, KxQMapData::CHILD_OBJECTS, true, QString());
  if (prototype == nullptr)
  {
    qDebug() << "KxQGroupData::createChildObject()"
             << "failed to find prototype for" << protoObjTag;
    return nullptr;
  }
  KxQCoordDataSubject *child = prototype->clone(childTag.toUtf8().constData());
  if (child == nullptr)
    return nullptr;
  child->moveBy(x(), y());
  addChildObject(childName, child);
  return child;
}

KxQCoordDataSubject *KxQGroupData::clone(const char *newTag)
{
  return fillClone(new KxQGroupData(0), newTag);
}

void KxQGroupData::copyDataTo(KxQCoordDataSubject *target, const char *newTag)
{
  auto *targetGroup = qobject_cast<KxQGroupData *>(target);
  if (!KXQ_ASSERT_TEXT(targetGroup != NULL, "targetGroup != NULL", UNIT))
    return;
  KxQMapData *map = mapData() != nullptr ? mapData() : targetGroup->mapData();
  const QString ownTag = tag();
  QString groupTag = newTag != nullptr ? QString::fromUtf8(newTag) : QString();
  if (groupTag.isEmpty() && map != nullptr)
    groupTag = map->autoGenerateObjectName(type(), ownTag);
  const bool newMemberTags = groupTag != ownTag;
  if (map == nullptr && groupTag != ownTag)
  {
    KXQ_ASSERT_TEXT(false, "groupMapData != NULL", UNIT);
    qDebug("KxQGroupData::copyDataTo() No map data in copyDataTo");
    return;
  }

  // The group's own data first: its parameters still name our members.
  targetGroup->myIsCopying = true;
  KxQCoordDataSubject::copyDataTo(target, groupTag.toUtf8().constData());

  QStringList oldTags;
  QStringList newTags;
  for (const auto &member : memberParams())
  {
    const QString &childName = member.first;
    const QString &memberTag = member.second;
    KxQCoordDataSubject *origChild = findChildObjectWithTag(memberTag);
    if (!KXQ_ASSERT_TEXT(origChild != NULL, "origChild != NULL", UNIT))
      break;
    QString newChildTag = memberTag;
    if (map != nullptr &&
        (newMemberTags || map->isNameExists(memberTag, nullptr, nullptr, nullptr)))
    {
      newChildTag = map->autoGenerateObjectName(origChild->type(), memberTag);
      // The copies are not filed yet: a name given to an earlier one is
      // taken all the same.
      while (!newChildTag.isEmpty() && newTags.contains(newChildTag))
        newChildTag = map->autoGenerateObjectName(origChild->type(), newChildTag);
    }
    if (!KXQ_ASSERT_TEXT(!newChildTag.isEmpty(), "!KxQ::isStringEmpty(newChildTag)", UNIT))
      break;
    KxQCoordDataSubject *newChild = origChild->clone(newChildTag.toUtf8().constData());
    if (!KXQ_ASSERT_TEXT(newChild != NULL, "newChild != NULL", UNIT))
      continue;
    targetGroup->addChildObject(childName, newChild);
    oldTags.append(memberTag);
    newTags.append(newChildTag);
  }
  if (!oldTags.isEmpty())
  {
    targetGroup->params()->setSpecialArgValues(KxQArgModel::CHILD_OBJECT, oldTags, newTags);
    const QList<KxQCoordDataSubject *> newMembers = targetGroup->childObjects();
    renameInMembers(newMembers, KxQArgModel::MAP_ITEM, oldTags, newTags, true, false);
    renameInMembers(newMembers, KxQArgModel::CHILD_OBJECT, oldTags, newTags, false, true);
  }
  {
    Guard guard(*this);
    Guard targetGuard(*targetGroup);
    targetGroup->myX = myX;
    targetGroup->myY = myY;
    targetGroup->myRotation = myRotation;
    targetGroup->myMatrix = myMatrix;
    if (!myPoints.empty() && !targetGroup->myPoints.empty())
      targetGroup->myPoints[0] = myPoints[0];
  }
  if (oldTags.count() == targetGroup->childObjects().count())
    targetGroup->updateChildObjectParams(oldTags);
  targetGroup->myIsCopying = false;
  targetGroup->createFullParams(map, false);
  emit targetGroup->tagChanged(QString(QLatin1String("")), groupTag);
  targetGroup->validateParams(isParamsValid());
}

void KxQGroupData::validateParams(bool isValid)
{
  if (myIsCopying)
    return;
  for (KxQCoordDataSubject *member : childObjects())
    if (KXQ_ASSERT_TEXT(member != NULL, "child != NULL", UNIT))
      member->validateParams(isValid);
  KxQCoordDataSubject::validateParams(isValid);
}
