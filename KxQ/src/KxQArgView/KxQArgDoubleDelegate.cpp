#include "KxQArgView/KxQArgDoubleDelegate.h"

#include "KxQArgDelegateUtil.h"
#include "KxQArgModel/KxQArgModel.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQDoubleSpinBox.h"
#include "base/KxUtil.h"

#include <limits>

namespace
{
const char *const UNIT = "KxQArgView/KxQArgDoubleDelegate";
} // namespace

using namespace KxQArgDelegateUtil;

KxQArgDoubleDelegate::KxQArgDoubleDelegate(QObject *parent) : KxQArgBaseDelegate(parent) {}

QWidget *KxQArgDoubleDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                            const QModelIndex &index) const
{
  if (!hasModel(index, UNIT))
    return nullptr;
  bool isOk = false;
  int decimals = index.data(KxQArgModel::PRECISION_ROLE).toInt(&isOk);
  if (!isOk)
    decimals = 2;
  const QString text = QString("%1").arg(index.data(Qt::EditRole).toDouble(), 0, 'g', 6);
  double step = 1.0;
  const int dot = text.indexOf(QLatin1Char('.'));
  if (dot >= 0)
  {
    for (int i = dot + 1; i < text.length(); ++i)
      step /= 10.0;
  }
  double minimum = boundOf(index, KxQArgModel::MIN_COLUMN).toDouble(&isOk);
  if (!isOk)
    minimum = -std::numeric_limits<double>::infinity();
  double maximum = boundOf(index, KxQArgModel::MAX_COLUMN).toDouble(&isOk);
  if (!isOk)
    maximum = std::numeric_limits<double>::infinity();
  KxQDoubleSpinBox *spinBox =
      new KxQDoubleSpinBox(decimals, minimum, maximum, step,
                           index.data(KxQArgModel::TEMPLATE_MODE_ROLE).toBool(), parent);
  connect(spinBox, SIGNAL(valueChanged(double)), this, SLOT(onValueChanged(double)));
  connect(spinBox, SIGNAL(valueChanged(QString)), this, SLOT(onValueChanged(QString)));
  return spinBox;
}

void KxQArgDoubleDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
  KxQDoubleSpinBox *spinBox = qobject_cast<KxQDoubleSpinBox *>(editor);
  if (!KXQ_ASSERT(index.isValid() == true, UNIT) ||
      !KXQ_ASSERT_TEXT(spinBox != nullptr, "spinBoxEditor != NULL", UNIT))
    return;
  const QVariant value = index.data(Qt::EditRole);
  bool isDouble = false;
  const double number = value.toDouble(&isDouble);
  if (value.type() == QVariant::String && !isDouble)
  {
    if (spinBox->placeholderText() != value.toString())
      spinBox->setEditText(value.toString());
  }
  else if (isDouble)
  {
    if (std::abs(spinBox->value() - number) > KxUtil::epsilon())
      spinBox->setValue(number);
  }
  else
  {
    KXQ_ASSERT(false, UNIT);
  }
}

void KxQArgDoubleDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                        const QModelIndex &index) const
{
  KxQDoubleSpinBox *spinBox = qobject_cast<KxQDoubleSpinBox *>(editor);
  if (!KXQ_ASSERT_TEXT(spinBox != nullptr, "spinBoxEditor != NULL", UNIT))
    return;
  QVariant value = spinBox->value();
  if (!spinBox->placeholderText().isEmpty())
    value = spinBox->placeholderText();
  bool isCurrent = false;
  bool isNew = false;
  const double current = index.data(Qt::EditRole).toDouble(&isCurrent);
  const double next = value.toDouble(&isNew);
  if (isCurrent && isNew && std::abs(current - next) <= KxUtil::epsilon())
    return;
  if (!isNew && index.data(Qt::EditRole).toString() == value.toString())
    return;
  model->setData(index, value, Qt::EditRole);
}
