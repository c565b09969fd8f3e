// The task tree view: dragging tasks out, the drop indicator and drops.
#include "FWETasks/FWETaskTreeView.h"

#include "FWETasks/FWEActionsTasks.h"
#include "FWEWidgets/FWEGui.h"
#include "FWETasks/FWETaskTreeViewDragWidget.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQTaskDraggable.h"
#include "KxQMap/KxQMapData.h"
#include "KxQRobot/KxQRobotToolkit.h"
#include "KxQTaskModel/KxQTaskData.h"
#include "KxQTaskModel/KxQTaskModelInterface.h"

#include <QApplication>
#include <QDebug>
#include <QDragEnterEvent>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

#include <memory>

namespace
{
const char *const UNIT = "FWEGui/FWETaskTreeView";
typedef KxQTaskModelInterface DragRoles;

int dragDepthOf(const QModelIndex &index)
{
  return index.data(DragRoles::TASK_DEPTH_ROLE).toInt();
}

/// Tasks made from a payload live only for the drop.
struct DecodedTasks
{
  ~DecodedTasks() { qDeleteAll(tasks); }
  QList<KxQTaskData *> tasks;
};
} // namespace

// ---------------------------------------------------------------- widget

FWETaskTreeViewDragWidget::FWETaskTreeViewDragWidget(QWidget *parent) : QWidget(parent)
{
  setEnabled(false);
}

FWETaskTreeViewDragWidget::~FWETaskTreeViewDragWidget() = default;

void FWETaskTreeViewDragWidget::paintEvent(QPaintEvent *)
{
  QPainter painter(this);
  QPen pen(Qt::black, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
  pen.setCosmetic(true);
  painter.setPen(pen);
  painter.drawLine(0, 0, width(), 0);
}

// ---------------------------------------------------------------- state

void FWETaskTreeView::resetDropState()
{
  myDragRows.clear();
  myIsDragStarted = false;
  setDragTarget(QModelIndex());
  if (myDragWidget != nullptr)
    myDragWidget->hide();
}

void FWETaskTreeView::setDragTarget(const QModelIndex &index)
{
  if (model() != nullptr)
    model()->setData(index, index.isValid(), DragRoles::IS_ROW_DRAG_TARGET_ROLE);
}

FWETaskTreeViewDragWidget *FWETaskTreeView::dragWidget()
{
  if (myDragWidget == nullptr)
    myDragWidget = new FWETaskTreeViewDragWidget(viewport());
  myDragWidget->resize(width(), 2);
  return myDragWidget;
}

void FWETaskTreeView::moveDragWidget(int x, int y)
{
  FWETaskTreeViewDragWidget *widget = dragWidget();
  if (widget->isVisible())
  {
    widget->move(x, y);
    widget->show();
  }
}

void FWETaskTreeView::onNewDropIndicatorLine(int x1, int y1, int, int)
{
  moveDragWidget(x1, y1);
}

// ---------------------------------------------------------------- mouse

void FWETaskTreeView::mousePressEvent(QMouseEvent *event)
{
  KxQTaskTreeView::mousePressEvent(event);
  const QModelIndex clickIndex = indexAt(event->pos());
  if (!KXQ_ASSERT_TEXT(clickIndex.isValid(), "clickIndex.isValid()", UNIT))
  {
    if (selectionModel() != nullptr)
      selectionModel()->clearSelection();
    event->accept();
    return;
  }
  myDragKind = model()->data(rootIndex(), DragRoles::IS_SOURCE_TREE_ROLE).toBool() || isSourceTree()
                   ? SOURCE_DRAG_KIND
                   : EDITABLE_DRAG_KIND;
  QModelIndexList rows = selectionModel()->selectedRows(0);
  if (!rows.isEmpty() && event->button() == Qt::LeftButton)
  {
    myDragRows.clear();
    if (rows.size() > 1)
    {
      const int depth = dragDepthOf(clickIndex);
      QModelIndexList same;
      bool isMixed = false;
      for (const QModelIndex &row : rows)
      {
        if (dragDepthOf(row) == depth)
          same.append(row);
        else
          isMixed = true;
      }
      if (isMixed)
      {
        selectionModel()->clearSelection();
        for (const QModelIndex &row : same)
          selectionModel()->select(
              QItemSelection(row.sibling(row.row(), 0), row.sibling(row.row(), 2)),
              QItemSelectionModel::Select);
        rows = same;
      }
    }
    for (const QModelIndex &row : rows)
      myDragRows.append(QPersistentModelIndex(row));
    myPressPos = event->pos();
    myIsDragStarted = false;
  }
  event->accept();
}

void FWETaskTreeView::mouseMoveEvent(QMouseEvent *event)
{
  // No sweeping selection: a held button only starts a drag.
  if (!myIsDragStarted && (event->buttons() & Qt::LeftButton) &&
      (event->pos() - myPressPos).manhattanLength() >= QApplication::startDragDistance() &&
      !myDragRows.isEmpty())
  {
    myIsDragStarted = true;
    createDraggable();
  }
}

void FWETaskTreeView::mouseReleaseEvent(QMouseEvent *event)
{
  myIsDragStarted = false;
  setDragTarget(QModelIndex());
  KxQTaskTreeView::mouseReleaseEvent(event);
}

void FWETaskTreeView::createDraggable()
{
  qDebug() << "FWETaskTreeView::createDraggable() entered";
  QList<QPersistentModelIndex> collected;
  QList<KxQTaskData *> tasks;
  const int D = dragDepth();
  for (const QPersistentModelIndex &row : myDragRows)
  {
    const int depth = dragDepthOf(row);
    const bool isUsable = (isSourceTree() && depth == 1) || (depth >= 2 && depth - 1 <= D);
    if (!isUsable || collected.contains(QPersistentModelIndex(row.parent())))
      continue;
    collected.append(row);
    if (KxQTaskData *task =
            static_cast<KxQTaskData *>(row.data(DragRoles::TASK_POINTER_ROLE).value<void *>()))
    {
      qDebug("FWETaskTreeView::createDraggable() dragging Task = %s",
             task->className().toUtf8().constData());
      tasks.append(task);
    }
  }
  if (tasks.isEmpty())
    return;
  auto *drag = new KxQTaskDraggable(myDragKind, tasks, this, QString());
  drag->setMimeData(drag->createMimeData());
  drag->exec(Qt::CopyAction);
}

// ---------------------------------------------------------------- drops

QModelIndex FWETaskTreeView::lastVisibleRow(const QModelIndex &row)
{
  QModelIndex last = row;
  while (isExpanded(last) && model()->rowCount(last) > 0)
    last = model()->index(model()->rowCount(last) - 1, 0, last);
  return last;
}

bool FWETaskTreeView::updateDropIndicator(const QPoint &position)
{
  if (!isListEditable())
    return false;
  QModelIndex row = indexAt(position);
  const int D = dragDepth();
  if (row.isValid())
  {
    row = row.sibling(row.row(), 0);
    if (listType() == KxQMapData::GOAL_LIST && dragDepthOf(row) == 1 && isExpanded(row) &&
        model()->rowCount(row) > 0)
      row = model()->index(0, 0, row);
    else
      while (row.isValid() && dragDepthOf(row) - 1 > D + 1)
        row = row.parent();
    if (dragDepthOf(row) >= 2 && (row.data(DragRoles::IS_TASK_MACRO_TEMPLATE_ROLE).toBool() ||
                                  row.data(DragRoles::IS_TASK_MACRO_ROLE).toBool() ||
                                  row.data(DragRoles::IS_TASK_GOAL_ROLE).toBool()))
      row = lastVisibleRow(row);
    if (row.isValid())
      setDragTarget(row);
    return true;
  }
  QModelIndex found;
  if (model() != nullptr && model()->rowCount(rootIndex()) > 0)
  {
    for (QPoint p = position; p.y() >= 0 && !found.isValid(); p.ry() -= 1)
      found = indexAt(p);
    if (found.isValid())
      setDragTarget(found.sibling(found.row(), 0));
  }
  myDropIndicatorRow = found.isValid() ? found.sibling(found.row(), 0) : QModelIndex();
  return myDropIndicatorRow.isValid();
}

void FWETaskTreeView::dragEnterEvent(QDragEnterEvent *event)
{
  if (KxQTaskDraggable::hasTaskMimeData(event->mimeData()))
  {
    event->setDropAction(event->proposedAction());
    event->accept();
  }
}

void FWETaskTreeView::dragMoveEvent(QDragMoveEvent *event)
{
  if (!updateDropIndicator(event->pos()))
  {
    event->ignore();
    return;
  }
  dragWidget()->show();
  QModelIndex target = indexAt(event->pos());
  if (!target.isValid() && model() != nullptr)
  {
    const int count = model()->rowCount(rootIndex());
    if (count > 0)
      target = model()->index(count - 1, 0, rootIndex());
  }
  if (target.isValid())
  {
    target = target.sibling(target.row(), 0);
    const int D = dragDepth();
    int i = dragDepthOf(target) - 1;
    while (i > D)
    {
      if (target.parent().isValid())
        target = target.parent();
      --i;
    }
    if (i <= D && KxQTaskDraggable::hasTaskMimeData(event->mimeData()))
    {
      if (i == D && target.parent().isValid())
        target = target.parent();
      QString text;
      int kind = 0;
      KxQMapData *data = mapData();
      if (KxQTaskDraggable::readMimeData(event->mimeData(), &text, &kind))
      {
        DecodedTasks decoded;
        decoded.tasks = KxQTaskDraggable::decodeTaskInfos(text, data);
        bool isAccepted = !decoded.tasks.isEmpty();
        for (KxQTaskData *task : decoded.tasks)
          if (task != nullptr && !isTaskAddable(target, task, false))
            isAccepted = false;
        if (isAccepted)
        {
          event->acceptProposedAction();
          return;
        }
      }
    }
  }
  event->ignore();
}

void FWETaskTreeView::dragLeaveEvent(QDragLeaveEvent *event)
{
  setDragTarget(QModelIndex());
  if (myDragWidget != nullptr)
  {
    myDragWidget->hide();
    myDragWidget->repaint();
  }
  event->accept();
}

void FWETaskTreeView::dropEvent(QDropEvent *event)
{
  event->setDropAction(event->proposedAction());
  event->accept();
  if (KXQ_ASSERT_TEXT(myDragWidget != NULL, "dragWidget != NULL", UNIT))
  {
    myDragWidget->hide();
    myDragWidget->repaint();
  }
  QModelIndex dropRow = indexAt(event->pos());
  if (!dropRow.isValid())
    dropRow = myDropIndicatorRow;
  if (!dropRow.isValid())
    dropRow = indexAt(event->pos() - QPoint(0, 6));
  if (dropRow.isValid())
    dropRow = dropRow.sibling(dropRow.row(), 0);
  const int D = dragDepth();
  while (dropRow.isValid() && dragDepthOf(dropRow) - 1 > D + 1)
    dropRow = dropRow.parent();
  if (!dropRow.isValid())
  {
    if (model() != nullptr && model()->rowCount(rootIndex()) == 0 && myTaskActions != nullptr)
    {
      myTaskActions->createNewTask(false);
      dropRow = model()->index(0, 0, rootIndex());
      if (!KXQ_ASSERT_TEXT(dropRow.isValid(), "droppedOnIndex.isValid()", UNIT))
      {
        FWEGui::beep();
        return;
      }
    }
    else
      return;
  }
  QString text;
  int kind = 0;
  if (!KxQTaskDraggable::readMimeData(event->mimeData(), &text, &kind))
  {
    FWEGui::beep();
    return;
  }
  KxQMapData *data = mapData();
  DecodedTasks decoded;
  decoded.tasks = KxQTaskDraggable::decodeTaskInfos(text, data);
  if (decoded.tasks.isEmpty())
  {
    FWEGui::beep();
    return;
  }
  const bool isMove = kind == EDITABLE_DRAG_KIND && event->source() == this;
  addTasksToTarget(decoded.tasks, dropRow, tr("Copy tasks"), isMove);
  setDragTarget(QModelIndex());
  event->accept();
}
