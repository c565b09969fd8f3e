#include "KxQTaskView/KxQTaskCheckboxDelegate.h"

#include "KxQMap/KxQMapData.h"
#include "KxQTaskModel/KxQTaskData.h"
#include "KxQTaskModel/KxQTaskModelInterface.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QTimer>
#include <QTreeView>

namespace
{
typedef KxQTaskModelInterface I;
const int CHECK_SIZE = 16;
} // namespace

KxQTaskCheckboxDelegate::KxQTaskCheckboxDelegate(QObject *parent)
    : KxQTaskBaseDelegate(parent), myTimer(nullptr), myClickedModel(nullptr)
{
}

QTimer *KxQTaskCheckboxDelegate::clickTimer() const
{
  return myTimer;
}

int KxQTaskCheckboxDelegate::listOfRow(const QModelIndex &index)
{
  const QString text = index.data(Qt::DisplayRole).toString();
  const QString texts[] = {KxQMapData::everyTaskListShortText(0),
                           QCoreApplication::translate("KxQGoalData", "before this goal"),
                           QCoreApplication::translate("KxQGoalData", "after this goal"),
                           KxQMapData::everyTaskListShortText(1)};
  for (int list = 0; list < 4; ++list)
    if (text.compare(texts[list], Qt::CaseInsensitive) == 0)
      return list;
  return -1;
}

void KxQTaskCheckboxDelegate::paintTaskText(QPainter *painter, const QStyleOptionViewItem &option,
                                            const QModelIndex &index) const
{
  painter->save();
  paintBackground(painter, option, index);
  const int list = listOfRow(index);
  const int enabled = index.parent().data(I::TASK_ENABLED_LISTS_ROLE).toInt();
  QStyleOptionButton box;
  box.rect = QRect(option.rect.topLeft(), QSize(CHECK_SIZE, CHECK_SIZE));
  box.state = QStyle::State_Enabled |
              (list >= 0 && (enabled & (1 << list)) != 0 ? QStyle::State_On : QStyle::State_Off);
  QApplication::style()->drawControl(QStyle::CE_CheckBox, &box, painter);
  drawTaskText(painter, index, option, CHECK_SIZE);
  painter->restore();
}

bool KxQTaskCheckboxDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                          const QStyleOptionViewItem &option,
                                          const QModelIndex &index)
{
  if (event->type() == QEvent::MouseButtonDblClick)
  {
    if (myTimer != nullptr)
      myTimer->stop();
    return QStyledItemDelegate::editorEvent(event, model, option, index);
  }
  if (event->type() == QEvent::MouseButtonPress)
  {
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton)
      return false;
    myClickedIndex = index;
    myClickedModel = model;
    const QRect &rect = option.rect;
    const QPoint pos = mouse->pos();
    if (pos.x() >= rect.left() && pos.x() <= rect.left() + CHECK_SIZE - 1 &&
        pos.y() >= rect.top() && pos.y() <= rect.bottom())
    {
      if (myTimer == nullptr)
      {
        myTimer = new QTimer(this);
        myTimer->setSingleShot(true);
        connect(myTimer, &QTimer::timeout, this, &KxQTaskCheckboxDelegate::onTimeout);
      }
      myTimer->start(CLICK_DELAY_MS);
    }
    return false;
  }
  return QStyledItemDelegate::editorEvent(event, model, option, index);
}

void KxQTaskCheckboxDelegate::onTimeout()
{
  if (myClickedModel == nullptr || !myClickedIndex.isValid())
    return;
  const QModelIndex parent = myClickedIndex.parent();
  const int list = listOfRow(myClickedIndex);
  if (!parent.isValid() || list < 0)
    return;
  const int enabled = parent.data(I::TASK_ENABLED_LISTS_ROLE).toInt();
  const int role = (enabled & (1 << list)) != 0 ? I::TASK_CLASS_LIST_DISABLE_ROLE
                                                : I::TASK_CLASS_LIST_ENABLE_ROLE;
  myClickedModel->setData(parent, list, role);
  if (myTreeView != nullptr)
    myTreeView->doItemsLayout();
}
