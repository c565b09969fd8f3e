#include "KxQArgView/KxQArgLLongDelegate.h"

#include "KxQArgDelegateUtil.h"
#include "KxQArgModel/KxQArgModel.h"
#include "KxQArgView/KxQLLongSpinBox.h"
#include "KxQCore/KxQGlobal.h"

#include <limits>

namespace
{
const char *const UNIT = "KxQArgView/KxQArgLLongDelegate";
} // namespace

using namespace KxQArgDelegateUtil;

KxQArgLLongDelegate::KxQArgLLongDelegate(QObject *parent) : KxQArgBaseDelegate(parent) {}

QWidget *KxQArgLLongDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                           const QModelIndex &index) const
{
  if (!hasModel(index, UNIT))
    return nullptr;
  KxQLLongSpinBox *spinBox = new KxQLLongSpinBox(parent);
  bool isOk = false;
  const qlonglong minimum = boundOf(index, KxQArgModel::MIN_COLUMN).toLongLong(&isOk);
  spinBox->setMinimum(isOk ? minimum : std::numeric_limits<qlonglong>::min());
  const qlonglong maximum = boundOf(index, KxQArgModel::MAX_COLUMN).toLongLong(&isOk);
  spinBox->setMaximum(isOk ? maximum : std::numeric_limits<qlonglong>::max());
  spinBox->setAutoFillBackground(true);
  spinBox->setFrame(false);
  return spinBox;
}

void KxQArgLLongDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
  KxQLLongSpinBox *spinBox = qobject_cast<KxQLLongSpinBox *>(editor);
  if (!hasModel(index, UNIT) || !KXQ_ASSERT_TEXT(spinBox != nullptr, "spinBoxEditor != NULL", UNIT))
    return;
  spinBox->setValue(index.data(Qt::EditRole).toLongLong());
}

void KxQArgLLongDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                       const QModelIndex &index) const
{
  KxQLLongSpinBox *spinBox = qobject_cast<KxQLLongSpinBox *>(editor);
  if (!KXQ_ASSERT_TEXT(spinBox != nullptr, "spinBoxEditor != NULL", UNIT))
    return;
  spinBox->interpretText();
  model->setData(index, spinBox->value(), Qt::EditRole);
}

void KxQArgLLongDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                               const QModelIndex &) const
{
  editor->setGeometry(option.rect);
}
