#include "KxQArgView/KxQArgMapCoordTypeListDelegate.h"

#include "KxQArgDelegateUtil.h"
#include "KxQArgView/KxQArgComboBoxBaseDelegate.h"
#include "KxQCore/KxQConfigArg.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapPrototypeMgr.h"

#include <QComboBox>

#include <mutex>

namespace
{
const char *const UNIT = "KxQArgView/KxQArgMapCoordTypeListDelegate";
} // namespace

using namespace KxQArgDelegateUtil;

KxQArgMapCoordTypeListDelegate::KxQArgMapCoordTypeListDelegate(QObject *parent)
    : KxQArgComboBoxBaseDelegate(parent)
{
}

void KxQArgMapCoordTypeListDelegate::fillComboBox(QComboBox *comboBox,
                                                  const QModelIndex &index) const
{
  addChoices(comboBox, choices(index));
}

QStringList KxQArgMapCoordTypeListDelegate::choices(const QModelIndex &index) const
{
  TypeHint typeHint;
  if (!typeSpecOf(index, KxQConfigArg::DISPLAY_HINT_CHILD_OBJECT,
                  "displayHint.startsWith(KxQConfigArg::DISPLAY_HINT_CHILD_OBJECT) == true", UNIT,
                  &typeHint))
    return QStringList();
  KxQMapData *mapData = mapDataOf(index);
  if (!KXQ_ASSERT_TEXT(mapData != nullptr, "(toolkit != NULL) && (toolkit->getMapData() != NULL)",
                       UNIT))
    return QStringList();
  QStringList result;
  {
    std::lock_guard<KxQDataSubject> lock(*mapData);
    KxQMapPrototypeMgr *mgr = mapData->prototypeMgr();
    const QStringList types = mgr->findTypeList(typeHint.type, typeHint.mode);
    for (const QString &t : types)
    {
      if (!KXQ_ASSERT(!KxQ::isStringEmpty(t), UNIT))
        continue;
      const QString display = mgr->toDisplay(t);
      result << (display.isEmpty() ? t : display);
    }
  }
  if (typeHint.isOptional || valueText(index).isEmpty())
    result.prepend(QString());
  return result;
}
