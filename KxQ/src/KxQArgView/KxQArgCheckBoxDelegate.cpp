#include "KxQArgView/KxQArgCheckBoxDelegate.h"

#include "KxQArgDelegateUtil.h"
#include "KxQArgView/KxQArgTreeView.h"
#include "KxQCore/KxQGlobal.h"

#include <QApplication>
#include <QCheckBox>
#include <QPainter>

namespace
{
const char *const UNIT = "KxQArgView/KxQArgCheckBoxDelegate";
} // namespace

using namespace KxQArgDelegateUtil;

KxQArgCheckBoxDelegate::KxQArgCheckBoxDelegate(QObject *parent)
    : KxQArgBaseDelegate(parent), myIndicatorOffset(4)
{
}

QWidget *KxQArgCheckBoxDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                              const QModelIndex &index) const
{
  if (!hasModel(index, UNIT))
    return nullptr;
  myEditorRect = option.rect;
  QCheckBox *checkBox = new QCheckBox(parent);
  checkBox->adjustSize();
  connect(checkBox, SIGNAL(stateChanged(int)), this, SLOT(onValueChanged(int)));
  return checkBox;
}

void KxQArgCheckBoxDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
  QCheckBox *checkBox = qobject_cast<QCheckBox *>(editor);
  if (!hasModel(index, UNIT) ||
      !KXQ_ASSERT_TEXT(checkBox != nullptr, "checkBoxEditor != NULL", UNIT))
    return;
  bool value = index.data(Qt::EditRole).toBool();
  bool isToggled = false;
  if (KxQArgTreeView *view = argTreeView(editor))
  {
    const QPoint press = view->takeLastPressPos();
    if (press.x() >= myEditorRect.left() && press.x() <= myEditorRect.left() + 15 &&
        press.y() >= myEditorRect.top() && press.y() <= myEditorRect.bottom())
    {
      value = !value;
      isToggled = true;
    }
  }
  const bool wasBlocked = checkBox->blockSignals(true);
  checkBox->setChecked(value);
  checkBox->setText(QString());
  checkBox->blockSignals(wasBlocked);
  if (isToggled)
    setModelData(checkBox, const_cast<QAbstractItemModel *>(index.model()), index);
}

void KxQArgCheckBoxDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                          const QModelIndex &index) const
{
  QCheckBox *checkBox = qobject_cast<QCheckBox *>(editor);
  if (checkBox == nullptr || model == nullptr)
    return;
  if (checkBox->isChecked() != index.data(Qt::EditRole).toBool())
    model->setData(index, checkBox->isChecked(), Qt::EditRole);
}

void KxQArgCheckBoxDelegate::updateEditorGeometry(QWidget *editor,
                                                  const QStyleOptionViewItem &option,
                                                  const QModelIndex &) const
{
  QRect rect = option.rect;
  rect.setLeft(rect.left() + myIndicatorOffset);
  editor->setGeometry(rect);
}

void KxQArgCheckBoxDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
  if (!KXQ_ASSERT(index.isValid() == true, UNIT))
    return;
  painter->save();
  drawBackground(painter, option, index);
  QStyle *style = QApplication::style();
  QStyleOptionButton button;
  const QRect indicator = style->subElementRect(QStyle::SE_CheckBoxIndicator, &button, nullptr);
  button.rect = QRect(option.rect.left() + 4,
                      option.rect.top() + (option.rect.height() - indicator.height()) / 2,
                      indicator.width(), indicator.height());
  button.state = editorFlagsForIndex(
      index.data(Qt::EditRole).toBool() ? QStyle::State_On : QStyle::State_Off, index);
  QStyle *widgetStyle = option.widget != nullptr ? option.widget->style() : style;
  widgetStyle->drawControl(QStyle::CE_CheckBox, &button, painter, option.widget);
  painter->restore();
}
