#include "KxQArgView/KxQArgComboBoxBaseDelegate.h"

#include "KxQArgDelegateUtil.h"
#include "KxQArgModel/KxQArgModel.h"
#include "KxQCore/KxQConfigArg.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"

#include <QComboBox>
#include <QPainter>

namespace
{
const char *const UNIT = "KxQArgView/KxQArgComboBoxBaseDelegate";
} // namespace

using namespace KxQArgDelegateUtil;

KxQArgComboBoxBaseDelegate::KxQArgComboBoxBaseDelegate(QObject *parent)
    : KxQArgBaseDelegate(parent), myIsEditable(false)
{
  setMissingValueIconEnabled(true);
}

void KxQArgComboBoxBaseDelegate::setMissingValueIconEnabled(bool isEnabled)
{
  myMissingValuePixmap = isEnabled ? KxQEnv::getIt()->pixmap(QStringLiteral("obsolete_task.png"),
                                                             QStringLiteral("tasks/"))
                                   : QPixmap();
}

QString KxQArgComboBoxBaseDelegate::valueText(const QModelIndex &index) const
{
  if (!KXQ_ASSERT(index.isValid() == true, UNIT))
    return QString();
  return index.data(Qt::DisplayRole).toString();
}

void KxQArgComboBoxBaseDelegate::addChoices(QComboBox *comboBox, const QStringList &choices)
{
  for (const QString &choice : choices)
    comboBox->insertItem(comboBox->count(), choice, choice);
}

void KxQArgComboBoxBaseDelegate::addSpecialItems(QComboBox *comboBox,
                                                 const QModelIndex &index) const
{
  const QString value = valueText(index);
  if (KxQConfigArg::isParamPlaceholder(value) && comboBox->findText(value, Qt::MatchExactly) < 0)
  {
    if (comboBox->isEditable())
      comboBox->setEditText(value);
  }
  else if (value.isEmpty() && hintOf(index).contains(QLatin1String("Required")))
  {
    comboBox->insertItem(0, QIcon(myMissingValuePixmap), QString());
  }
}

QWidget *KxQArgComboBoxBaseDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                                  const QModelIndex &index) const
{
  if (!KXQ_ASSERT(index.isValid() == true, UNIT))
    return nullptr;
  const bool isEditable = index.data(KxQArgModel::TEMPLATE_MODE_ROLE).toBool() || myIsEditable;
  QComboBox *comboBox = new QComboBox(parent);
  comboBox->setFrame(false);
  if (isEditable)
  {
    comboBox->setEditable(true);
    comboBox->setInsertPolicy(QComboBox::InsertAtTop);
  }
  fillComboBox(comboBox, index);
  addSpecialItems(comboBox, index);
  comboBox->setCurrentIndex(comboBox->findText(valueText(index), Qt::MatchExactly));
  if (isEditable)
    connect(comboBox, SIGNAL(editTextChanged(QString)), this, SLOT(onValueChanged(QString)));
  else
    connect(comboBox, SIGNAL(currentIndexChanged(int)), this, SLOT(onValueChanged(int)));
  return comboBox;
}

void KxQArgComboBoxBaseDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
  QComboBox *comboBox = qobject_cast<QComboBox *>(editor);
  if (!KXQ_ASSERT(index.isValid() == true, UNIT) || !KXQ_ASSERT(comboBox != NULL, UNIT))
    return;
  const QString value = valueText(index);
  int at = comboBox->findText(value, Qt::MatchExactly);
  if (at < 0)
  {
    const bool wasBlocked = comboBox->blockSignals(true);
    comboBox->insertItem(0, value, index.data(Qt::EditRole));
    comboBox->blockSignals(wasBlocked);
    at = 0;
  }
  if (comboBox->currentIndex() != at)
    comboBox->setCurrentIndex(at);
}

void KxQArgComboBoxBaseDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                              const QModelIndex &index) const
{
  QComboBox *comboBox = qobject_cast<QComboBox *>(editor);
  if (!KXQ_ASSERT(index.isValid() == true, UNIT) || !KXQ_ASSERT(comboBox != NULL, UNIT))
    return;
  QVariant value;
  if (comboBox->isEditable())
  {
    const QString text = comboBox->currentText();
    value = comboBox->findText(text, Qt::MatchExactly) < 0 ? QVariant(text)
                                                           : comboBox->currentData(Qt::UserRole);
  }
  else
  {
    value = comboBox->currentData(Qt::UserRole);
  }
  if (index.data(Qt::EditRole).toString() != value.toString())
    model->setData(index, value, Qt::EditRole);
}

void KxQArgComboBoxBaseDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                       const QModelIndex &index) const
{
  if (index.column() == KxQArgModel::VALUE_COLUMN &&
      index.data(Qt::DisplayRole).toString().isEmpty() &&
      hintOf(index).contains(QLatin1String("Required")))
  {
    drawBackground(painter, option, index);
    if (!myMissingValuePixmap.isNull())
    {
      const QRect cell = option.rect;
      const QRect pix = myMissingValuePixmap.rect();
      const int x =
          (cell.center().x() - pix.center().x()) + (pix.width() / 2 - cell.width() / 2) + 2;
      const int y = cell.center().y() - pix.center().y();
      painter->drawPixmap(x, y, myMissingValuePixmap);
    }
    return;
  }
  KxQArgBaseDelegate::paint(painter, option, index);
}
