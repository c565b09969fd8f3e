#include "KxQArgView/KxQArgIntDelegate.h"

#include "KxQArgDelegateUtil.h"
#include "KxQArgModel/KxQArgModel.h"
#include "KxQCore/KxQConfigArg.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQSpinBox.h"

#include <QLineEdit>

#include <limits>

namespace
{
const char *const UNIT = "KxQArgView/KxQArgIntDelegate";
} // namespace

using namespace KxQArgDelegateUtil;

KxQArgIntDelegate::KxQArgIntDelegate(QObject *parent) : KxQArgBaseDelegate(parent) {}

QWidget *KxQArgIntDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                         const QModelIndex &index) const
{
  if (!hasModel(index, UNIT))
    return nullptr;
  bool isOk = false;
  int minimum = boundOf(index, KxQArgModel::MIN_COLUMN).toInt(&isOk);
  if (!isOk)
    minimum = std::numeric_limits<int>::min();
  int maximum = boundOf(index, KxQArgModel::MAX_COLUMN).toInt(&isOk);
  if (!isOk)
    maximum = std::numeric_limits<int>::max();
  KxQSpinBox *spinBox = new KxQSpinBox(
      minimum, maximum, 1, index.data(KxQArgModel::TEMPLATE_MODE_ROLE).toBool(), parent);
  connect(spinBox, SIGNAL(valueChanged(int)), this, SLOT(onValueChanged(int)));
  connect(spinBox->findChild<QLineEdit *>(), SIGNAL(textChanged(QString)), this,
          SLOT(onValueChanged(QString)));
  return spinBox;
}

void KxQArgIntDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
  KxQSpinBox *spinBox = qobject_cast<KxQSpinBox *>(editor);
  if (!hasModel(index, UNIT) || !KXQ_ASSERT_TEXT(spinBox != nullptr, "spinBoxEditor != NULL", UNIT))
    return;
  const QVariant value = index.data(Qt::EditRole);
  bool isInt = false;
  const int number = value.toInt(&isInt);
  if (spinBox->isParamPlaceholderAllowed() && value.type() == QVariant::String && !isInt)
  {
    if (spinBox->placeholderText() != value.toString())
      spinBox->setEditText(value.toString());
  }
  else if (isInt)
  {
    if (spinBox->value() != number || !spinBox->placeholderText().isEmpty())
      spinBox->setValue(number);
  }
  else
  {
    KXQ_ASSERT(false, UNIT);
  }
}

void KxQArgIntDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                     const QModelIndex &index) const
{
  KxQSpinBox *spinBox = qobject_cast<KxQSpinBox *>(editor);
  if (!KXQ_ASSERT_TEXT(spinBox != nullptr, "spinBoxEditor != NULL", UNIT))
    return;
  QVariant value = spinBox->value();
  if (spinBox->isParamPlaceholderAllowed() && !spinBox->placeholderText().isEmpty())
  {
    // A placeholder being typed ("$") is no value yet.
    if (!KxQConfigArg::isParamPlaceholder(spinBox->placeholderText()))
      return;
    value = spinBox->placeholderText();
  }
  bool isInt = false;
  const int current = index.data(Qt::EditRole).toInt(&isInt);
  if (isInt && value.type() == QVariant::Int && current == value.toInt())
    return;
  if (index.data(Qt::EditRole).toString() == value.toString())
    return;
  model->setData(index, value, Qt::EditRole);
}
