#include "KxQTaskView/KxQTaskTextDelegate.h"

#include "KxQCore/KxQCoordDataSubject.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQLineEdit.h"
#include "KxQMap/KxQMapData.h"
#include "KxQTaskModel/KxQCoordTaskData.h"
#include "KxQTaskModel/KxQTaskModelInterface.h"
#include "KxQTaskModel/KxQTaskModelValidNameVisitor.h"

#include <QAbstractProxyModel>

namespace
{
const char *UNIT = "KxQTaskView/KxQTaskTextDelegate";
typedef KxQTaskModelInterface I;
} // namespace

KxQTaskTextDelegate::KxQTaskTextDelegate(QObject *parent) : KxQTaskBaseDelegate(parent) {}

QWidget *KxQTaskTextDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                           const QModelIndex &index) const
{
  if (!KXQ_ASSERT_TEXT(index.isValid() && index.model() != nullptr,
                       "index.isValid() && (index.model() != NULL)", UNIT))
    return nullptr;
  auto *editor = new KxQLineEdit(QString(), parent);
  editor->resize(editor->sizeHint());
  return editor;
}

void KxQTaskTextDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
  if (!KXQ_ASSERT_TEXT(index.isValid(), "index.isValid() == true", UNIT))
    return;
  if (auto *edit = qobject_cast<QLineEdit *>(editor))
    edit->setText(index.data(Qt::EditRole).toString());
}

void KxQTaskTextDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                       const QModelIndex &index) const
{
  if (!KXQ_ASSERT_TEXT(index.isValid(), "index.isValid() == true", UNIT))
    return;
  auto *edit = qobject_cast<QLineEdit *>(editor);
  if (!KXQ_ASSERT_TEXT(edit != nullptr, "editBox != NULL", UNIT) || model == nullptr)
    return;
  QString text = edit->text();
  const QString trimmed = text.trimmed();
  if (trimmed != text)
  {
    edit->setText(trimmed);
    text = trimmed;
  }
  // A change of letter case alone is not applied.
  if (text.compare(model->data(index, Qt::EditRole).toString(), Qt::CaseInsensitive) == 0)
    return;
  if (isNameUnique(text, model) && isNameFree(text, index))
    model->setData(index, text, Qt::EditRole);
}

bool KxQTaskTextDelegate::isNameUnique(const QString &name, QAbstractItemModel *model) const
{
  QAbstractItemModel *current = model;
  while (auto *proxy = qobject_cast<QAbstractProxyModel *>(current))
    current = proxy->sourceModel();
  auto *taskModel = qobject_cast<KxQTaskModelInterface *>(current);
  if (taskModel == nullptr)
    return true;
  KxQTaskModelValidNameVisitor visitor(name);
  taskModel->visit(&visitor, QModelIndex(), true);
  if (visitor.status() != KxQTaskData::TASK_NAME_OK)
  {
    emit const_cast<KxQTaskTextDelegate *>(this)->taskNamed(visitor.status(), name,
                                                            visitor.taskLocation());
    return false;
  }
  return true;
}

bool KxQTaskTextDelegate::isNameFree(const QString &name, const QModelIndex &index) const
{
  if (!KXQ_ASSERT_TEXT(index.isValid(), "index.isValid()", UNIT))
    return false;
  auto *mapData = static_cast<KxQMapData *>(index.data(I::MAP_DATA_ROLE).value<void *>());
  if (!KXQ_ASSERT_TEXT(mapData != nullptr, "mapData != NULL", UNIT))
    return false;
  auto *task = static_cast<KxQTaskData *>(index.data(I::TASK_POINTER_ROLE).value<void *>());
  KxQCoordDataSubject *object = nullptr;
  if (auto *coordTask = qobject_cast<KxQCoordTaskData *>(task))
    object = coordTask->coordData();
  QString location;
  if (mapData->isNameExists(name, &location, object, task))
  {
    emit const_cast<KxQTaskTextDelegate *>(this)->taskNamed(KxQTaskData::TASK_NAME_IN_MAP, name,
                                                            location);
    return false;
  }
  return true;
}
