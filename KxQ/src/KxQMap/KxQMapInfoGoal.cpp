#include "KxQMap/KxQMapInfoGoal.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQGoalData.h"
#include "KxQMap/KxQMapCoordItem.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapPrototypeMgr.h"

#include <QCoreApplication>

namespace
{
const char *UNIT = "KxQMap/KxQMapInfo";
} // namespace

KxQMapInfoGoal::KxQMapInfoGoal(KxQMapData *mapData, const char *keyword, const char *infoType)
    : KxQMapInfoPose("Goal", mapData, keyword, infoType)
{
  setDefaultParamColor(QStringLiteral("Color0"), QColor(0x00, 0x80, 0x80));
  setDefaultParamColor(QStringLiteral("Color1"), QColor(0x00, 0xff, 0xff));
  setDefaultParamColor(QStringLiteral("Color2"), Qt::black);
  setDefaultParamText(QStringLiteral("Heading"), "Optional");
  setDefaultParamInt(QStringLiteral("TaskListCount"), 2);
  if (mapData == nullptr)
    return;
  KxQMapPrototypeMgr *mgr = mapData->prototypeMgr();
  for (const QString &type : mgr->subTypes(QStringLiteral("Goal"), false, true))
  {
    auto *item = qobject_cast<KxQMapCoordItem *>(mgr->itemPrototype(type));
    KxQMapCoordItem *real = item != nullptr ? item->realMapItem() : nullptr;
    if (real == nullptr)
      continue;
    const QString shapeId = real->shapeId();
    if (shapeId.isEmpty() || shapeId == QLatin1String("Plain"))
      continue;
    KxQMapCoordItem *copy = item->clone(item->subject());
    copy->setParent(nullptr);
    replaceShape(shapeId.toUtf8().toStdString(), copy);
  }
}

bool KxQMapInfoGoal::processParams()
{
  const QString shape = getParam(QStringLiteral("Shape"));
  if (!isParamGiven(QStringLiteral("Color2")) &&
      (shape == QLatin1String("Plain") || shape == QLatin1String("Lite") ||
       shape == QLatin1String("RepeatableLabel")))
    setParam(QStringLiteral("Color2"), getParam(QStringLiteral("Color0")));
  return KxQMapInfoPose::processParams();
}

KxQCoordDataSubject *KxQMapInfoGoal::createSubjectPrototype()
{
  const int mode = getHeadingMode();
  bool hasName = false;
  bool hasLabel = false;
  const QString name = getParam(QStringLiteral("Name"), &hasName);
  const QString label = getParam(QStringLiteral("Label"), &hasLabel);
  if (myMapData != nullptr && hasName && hasLabel)
  {
    if (KxQCoordDataSubject *existing = myMapData->prototypeMgr()->subjectPrototype(name))
    {
      const QString tag = QCoreApplication::translate("KxQCoordDataSubject", "New %1").arg(label);
      KxQCoordDataSubject *copy = existing->clone(tag.toUtf8().constData());
      if (auto *goal = qobject_cast<KxQGoalData *>(copy))
      {
        setTaskListInfo(goal, true);
        return goal;
      }
      delete copy;
    }
  }
  auto *goal = new KxQGoalData(mode);
  goal->setTag(QCoreApplication::translate("KxQGoalData", "New Goal"));
  setTaskListInfo(goal, true);
  return goal;
}

void KxQMapInfoGoal::addShapeParams(KxArgumentBuilder *builder, const QString &type,
                                    KxQMapPrototypeMgr *prototypeMgr, KxQMapItem *item,
                                    KxQCoordDataSubject *subject)
{
  if (!KXQ_ASSERT_TEXT((builder != nullptr) && (item != nullptr) && (subject != nullptr),
                       "(builder != NULL) && (item != NULL) && (subject != NULL)", UNIT))
    return;
  KxQMapInfoPose::addShapeParams(builder, type, prototypeMgr, item, subject);
}

void KxQMapInfoGoal::addTaskListParams(KxArgumentBuilder *builder, const QString &,
                                       KxQMapPrototypeMgr *, KxQMapItem *,
                                       KxQCoordDataSubject *subject)
{
  if (builder != nullptr && subject != nullptr && subject->taskListCount() == 0)
    addParamInt(builder, QStringLiteral("TaskListCount"), 0);
}
