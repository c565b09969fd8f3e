#include "KxQArgView/KxQArgMapItemListDelegate.h"

#include "KxQArgDelegateUtil.h"
#include "KxQArgView/KxQArgComboBoxBaseDelegate.h"
#include "KxQCore/KxQConfigArg.h"
#include "KxQCore/KxQCoordDataSubject.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPoseData.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapPrototypeMgr.h"

#include <QComboBox>

#include <mutex>

namespace
{
const char *const UNIT = "KxQArgView/KxQArgMapItemListDelegate";
} // namespace

using namespace KxQArgDelegateUtil;

KxQArgMapItemListDelegate::KxQArgMapItemListDelegate(QObject *parent)
    : KxQArgComboBoxBaseDelegate(parent)
{
}

void KxQArgMapItemListDelegate::fillComboBox(QComboBox *comboBox, const QModelIndex &index) const
{
  addChoices(comboBox, choices(index));
}

QStringList KxQArgMapItemListDelegate::choices(const QModelIndex &index) const
{
  TypeHint typeHint;
  if (!typeSpecOf(index, KxQConfigArg::DISPLAY_HINT_MAP_ITEM,
                  "displayHint.startsWith(KxQConfigArg::DISPLAY_HINT_MAP_ITEM) == true", UNIT,
                  &typeHint))
    return QStringList();
  QStringList result;
  KxQMapData *mapData = mapDataOf(index);
  if (!KXQ_ASSERT_TEXT(mapData != nullptr, "(toolkit != NULL) && (toolkit->getMapData() != NULL)",
                       UNIT))
  {
    if (!valueText(index).isEmpty())
      result << valueText(index);
    return result;
  }
  {
    std::lock_guard<KxQDataSubject> lock(*mapData);
    if (!mapData->isInitialized())
    {
      if (!valueText(index).isEmpty())
        result << valueText(index);
      return result;
    }
    const QStringList types = mapData->prototypeMgr()->findTypeList(typeHint.type, typeHint.mode);
    for (const QString &typeName : types)
    {
      QList<KxQCoordDataSubject *> objects;
      mapData->objects(typeName, &objects);
      for (KxQCoordDataSubject *obj : objects)
      {
        if (!KXQ_ASSERT(obj != NULL, UNIT))
          continue;
        if (KxQPoseData *pose = qobject_cast<KxQPoseData *>(obj))
        {
          const bool passes = typeHint.heading == 1 ||
                              (typeHint.heading == 0 && pose->hasHeading()) ||
                              (typeHint.heading == 2 && !pose->hasHeading());
          if (!passes)
            continue;
        }
        const QString tag = obj->tag();
        if (!tag.isEmpty())
          result << tag;
      }
    }
  }
  if (typeHint.isOptional)
    result.prepend(QString());
  return result;
}
