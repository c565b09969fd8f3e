#include "KxQTaskView/KxQTaskBaseDelegate.h"

#include "KxQArgModel/KxQArgModel.h"
#include "KxQCore/KxQConfigArg.h"
#include "KxQMap/KxQMapData.h"
#include "KxQTaskModel/KxQTaskData.h"
#include "KxQTaskModel/KxQTaskModelInterface.h"
#include "KxQTaskView/KxQTaskTreeView.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextDocument>
#include <QTreeView>

namespace
{
typedef KxQTaskModelInterface I;

KxQTaskData *taskOfIndex(const QModelIndex &index)
{
  return static_cast<KxQTaskData *>(index.data(I::TASK_POINTER_ROLE).value<void *>());
}
} // namespace

KxQTaskBaseDelegate::KxQTaskBaseDelegate(QObject *parent)
    : QStyledItemDelegate(parent), myIsSourceTree(false), myTreeView(nullptr)
{
}

KxQTaskBaseDelegate::~KxQTaskBaseDelegate() = default;

bool KxQTaskBaseDelegate::isSourceTree() const
{
  return myIsSourceTree;
}

QTreeView *KxQTaskBaseDelegate::treeView() const
{
  return myTreeView;
}

void KxQTaskBaseDelegate::setTreeInfo(bool isSourceTree, QTreeView *view)
{
  myIsSourceTree = isSourceTree;
  myTreeView = view;
}

QStyleOptionViewItem KxQTaskBaseDelegate::prepareOption(const QStyleOptionViewItem &option,
                                                        const QModelIndex &index) const
{
  const bool bold = index.parent().isValid() && myTreeView != nullptr &&
                    !index.parent().parent().isValid() && myTreeView->isExpanded(index) &&
                    index.model()->hasChildren(index);
  QStyleOptionViewItem result(option);
  result.font.setWeight(bold ? 75 : 50);
  result.font.setItalic(index.data(I::IS_ROW_EDITABLE_ROLE).toBool());
  result.font.setPointSize(8);
  if (index.column() == 0 && !index.flags().testFlag(Qt::ItemIsEditable))
    result.palette.setColor(QPalette::All, QPalette::Text, QColor(0, 0, 0, 128));
  return result;
}

int KxQTaskBaseDelegate::editableState(int state, const QModelIndex &index) const
{
  return index.flags().testFlag(Qt::ItemIsEditable) ? (state | 1) : (state & ~1);
}

KxQTaskTreeView *KxQTaskBaseDelegate::findTaskTreeView(QWidget *widget) const
{
  for (QWidget *w = widget; w != nullptr; w = w->parentWidget())
    if (auto *view = qobject_cast<KxQTaskTreeView *>(w))
      return view;
  return nullptr;
}

void KxQTaskBaseDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                const QModelIndex &index) const
{
  QStyleOptionViewItem prepared = prepareOption(option, index);
  if (index.data(Qt::DisplayRole).toString().isEmpty())
  {
    QStyledItemDelegate::paint(painter, prepared, index);
    return;
  }
  KxQTaskData *task = taskOfIndex(index);
  if (task != nullptr && !task->isValid())
    prepared.font.setStrikeOut(true);
  paintTaskText(painter, prepared, index);
}

void KxQTaskBaseDelegate::paintBackground(QPainter *painter, const QStyleOptionViewItem &option,
                                          const QModelIndex &index) const
{
  if (option.state.testFlag(QStyle::State_Selected))
  {
    const QPalette::ColorGroup group =
        option.state.testFlag(QStyle::State_Active) ? QPalette::Active : QPalette::Inactive;
    painter->fillRect(option.rect, option.palette.brush(group, QPalette::Highlight));
  }
  if (index.data(I::IS_ROW_DRAG_TARGET_ROLE).toBool())
  {
    const QRect &rect = option.rect;
    const int y = rect.y() + rect.height() - 1;
    emit const_cast<KxQTaskBaseDelegate *>(this)->newDropIndicatorLine(0, y,
                                                                       rect.x() + rect.width(), y);
  }
}

void KxQTaskBaseDelegate::paintTaskText(QPainter *painter, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
  painter->save();
  paintBackground(painter, option, index);
  drawTaskText(painter, index, option, 0);
  painter->restore();
}

QString KxQTaskBaseDelegate::taskDisplayText(const QModelIndex &index) const
{
  QString text = index.data(Qt::DisplayRole).toString();
  const int depth = index.data(I::TASK_DEPTH_ROLE).toInt();
  if (depth == 1)
  {
    if (!text.isEmpty() && (text == KxQMapData::everyTaskListShortText(0) ||
                            text == KxQMapData::everyTaskListShortText(1)))
      text[0] = text.at(0).toUpper();
    return text;
  }
  if (depth < 2 || !index.data(I::TASK_HAS_PARAMETERS_ROLE).toBool())
    return text;
  const QString detail = index.data(I::TASK_DETAILED_DISPLAY_ROLE).toString();
  if (index.data(I::IS_TASK_GOAL_ROLE).toBool() && detail.startsWith(tr("goto (")))
  {
    auto *params = static_cast<KxQArgModel *>(index.data(I::TASK_PARAMETERS_ROLE).value<void *>());
    if (params != nullptr && params->rowCount() > 0 &&
        KxQConfigArg::isParamPlaceholder(params->index(0, 4).data().toString()))
      return detail;
    return text;
  }
  return detail;
}

bool KxQTaskBaseDelegate::isInGoalsList(const QModelIndex &index) const
{
  QModelIndex top = index;
  while (top.parent().isValid())
    top = top.parent();
  return top.data(Qt::DisplayRole).toString() == tr("Goals");
}

bool KxQTaskBaseDelegate::isGreyedGoalSubTask(const QModelIndex &index) const
{
  const QModelIndex parent = index.parent();
  const QModelIndex grandparent = parent.parent();
  if (!parent.isValid() || !grandparent.isValid())
    return false;
  return grandparent.data(I::IS_TASK_GOAL_ROLE).toBool() &&
         (myIsSourceTree || !isInGoalsList(index));
}

QString KxQTaskBaseDelegate::taskHtml(const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
  const QStyleOptionViewItem base = prepareOption(option, index);
  const bool inactive = !index.data(I::IS_ROW_ACTIVE_ROLE).toBool();
  auto *taskView = qobject_cast<KxQTaskTreeView *>(myTreeView);
  const bool addable = myIsSourceTree && taskView != nullptr
                           ? taskView->isRowAddable(index)
                           : index.data(I::IS_TASK_ADDABLE_ROLE).toBool();
  const bool goalSub = isGreyedGoalSubTask(index);
  bool grey = false;
  const QModelIndex parent = index.parent();
  if (parent.isValid())
  {
    const bool parentIsGoal = parent.data(I::IS_TASK_GOAL_ROLE).toBool();
    const int depth = parent.data(I::TASK_DEPTH_ROLE).toInt() + 1;
    if (myIsSourceTree)
    {
      if (!addable)
        grey = true;
      else if (depth > 2)
        grey = true;
      else if (depth == 2)
        grey = parent.data(I::IS_TASK_MACRO_ROLE).toBool();
    }
    else if (myTreeView != nullptr)
    {
      auto *view = qobject_cast<KxQTaskTreeView *>(myTreeView);
      const int editable = view != nullptr ? view->editableDepth() : 0;
      grey = !parentIsGoal && depth > editable + 1;
    }
  }
  QStyleOptionViewItem item(option);
  initStyleOption(&item, index);
  const QString fontText = base.font.toString();
  const QString size = QString::number(base.font.pointSize());
  // Names and descriptions come from files and robots: shown as text.
  const QString shown = taskDisplayText(index).toHtmlEscaped();
  const bool strike = option.font.strikeOut();
  const QString decoration =
      strike ? QStringLiteral("text-decoration: line-through;") : QStringLiteral(" ");
  const QString weight =
      item.font.weight() > 57 ? QStringLiteral(" font-weight:bold;") : QStringLiteral(" ");
  QString colour = grey || inactive || goalSub ? QStringLiteral("gray") : QStringLiteral("black");
  if (strike)
    colour = QStringLiteral("red");
  if (base.state.testFlag(QStyle::State_Selected))
    return QStringLiteral(
               "<span style=\"font-family: %1; font-size: %3pt; %4 color:white\">%2</span>")
        .arg(fontText, shown, size, weight);
  return QStringLiteral(
             "<span style=\"font-family: %1; %6 font-size: %3pt; %4 color:%5\">%2</span>")
      .arg(fontText, shown, size, weight, colour, decoration);
}

void KxQTaskBaseDelegate::drawTaskText(QPainter *painter, const QModelIndex &index,
                                       const QStyleOptionViewItem &option, int leftOffset) const
{
  QStyleOptionViewItem item(option);
  initStyleOption(&item, index);
  QTextDocument document;
  QTextOption textOption;
  textOption.setWrapMode(QTextOption::NoWrap);
  textOption.setAlignment(Qt::AlignLeft | Qt::AlignTop | Qt::AlignVCenter);
  document.setDefaultTextOption(textOption);
  document.setTextWidth(item.rect.width());
  document.setHtml(taskHtml(option, index));
  const int height = option.fontMetrics.height();
  const int lines = height > 0 ? (option.rect.bottom() - option.rect.top()) / height : 0;
  const int shift = lines < 2 ? 0 : ((lines * height - height) >> 1);
  if (item.rect.width() <= 0)
    return;
  painter->save();
  painter->translate(item.rect.left() + leftOffset, item.rect.top() + shift - 4);
  document.drawContents(painter,
                        QRectF(0, 0, item.rect.width() - leftOffset, item.rect.height() + 4));
  painter->restore();
}

void KxQTaskBaseDelegate::commitSender()
{
  auto *editor = qobject_cast<QWidget *>(sender());
  KxQTaskTreeView *view = findTaskTreeView(editor);
  if (editor == nullptr || view == nullptr)
    return;
  const QMetaObject::Connection connection =
      connect(this, SIGNAL(commitData(QWidget *)), view, SLOT(commitData(QWidget *)));
  emit commitData(editor);
  disconnect(connection);
}

void KxQTaskBaseDelegate::onValueChanged(int)
{
  commitSender();
}

void KxQTaskBaseDelegate::onValueChanged(double)
{
  commitSender();
}

void KxQTaskBaseDelegate::onValueChanged(const QString &)
{
  commitSender();
}
