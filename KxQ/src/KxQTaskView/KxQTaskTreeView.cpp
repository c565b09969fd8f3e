#include "KxQTaskView/KxQTaskTreeView.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQHasTaskModel.h"
#include "KxQTaskModel/KxQTaskGraftedTreeProxyModel.h"
#include "KxQTaskModel/KxQTaskModel.h"
#include "KxQTaskModel/KxQTaskModelAbstractVisitor.h"
#include "KxQTaskView/KxQTaskDisplayProxyDelegate.h"
#include "KxQTaskView/KxQTaskTreeViewEditorEventFilter.h"
#include "KxQTaskView/KxQTaskVisibilityProxyFilter.h"

#include <QAbstractProxyModel>
#include <QFile>
#include <QHeaderView>
#include <QSignalBlocker>

namespace
{
const char *UNIT = "KxQTaskView/KxQTaskTreeView";
const char *const STYLE_SHEET = ":/stylesheets/qss/KxQTaskTreeView.qss";
} // namespace

static void initTaskTreeResources()
{
  // The style sheet lives in the static library's resources.
  Q_INIT_RESOURCE(KxQTaskTreeView);
}

KxQTaskTreeView::KxQTaskTreeView(bool isSourceTree, QWidget *parent)
    : KxQTreeView(parent), myIsSourceTree(isSourceTree), myIsRowHidingEnabled(false),
      myEditorEventFilter(nullptr), myEditableDepth(0), myIsParamsEditable(false),
      myGraftedProxyModel(nullptr), myTaskModel(nullptr), myTaskModelObject(nullptr),
      myDisplayDelegate(nullptr)
{
  initTaskTreeResources();
  setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::DoubleClicked |
                  QAbstractItemView::SelectedClicked | QAbstractItemView::AnyKeyPressed);
  setAlternatingRowColors(false);
  QPalette pal = palette();
  pal.setColor(QPalette::All, QPalette::AlternateBase, QColor(0xDC, 0xE2, 0xF0));
  setPalette(pal);
  setAnimated(true);

  myDisplayDelegate = new KxQTaskDisplayProxyDelegate(this);
  myDisplayDelegate->setTreeInfo(myIsSourceTree, this);
  setItemDelegateForColumn(0, myDisplayDelegate);
  connect(myDisplayDelegate, &KxQTaskBaseDelegate::taskNamed, this, &KxQTaskTreeView::onTaskNamed);
  connect(myDisplayDelegate, &KxQTaskBaseDelegate::newDropIndicatorLine, this,
          &KxQTaskTreeView::onNewDropIndicatorLine);

  header()->setSortIndicator(0, Qt::AscendingOrder);
  header()->hide();
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setWordWrap(false);
  setTextElideMode(Qt::ElideNone);
  connect(this, &QTreeView::expanded, this, &KxQTaskTreeView::onExpanded);
  connect(this, &QTreeView::collapsed, this, &KxQTaskTreeView::onCollapsed);

  QFile styleFile(QString::fromLatin1(STYLE_SHEET));
  if (KXQ_ASSERT_TEXT(styleFile.exists(), "styleFile.exists()", UNIT) &&
      styleFile.open(QIODevice::ReadOnly))
  {
    QByteArray bytes = styleFile.readAll();
    const int end = bytes.indexOf('\0');
    if (end >= 0)
      bytes.truncate(end);
    setStyleSheet(QString::fromUtf8(bytes));
  }
}

KxQTaskTreeView::~KxQTaskTreeView() = default;

bool KxQTaskTreeView::isSourceTree() const
{
  return myIsSourceTree;
}

KxQTaskDisplayProxyDelegate *KxQTaskTreeView::displayDelegate() const
{
  return myDisplayDelegate;
}

void KxQTaskTreeView::setModel(QAbstractItemModel *newModel)
{
  if (QAbstractItemModel *old = model())
    disconnect(old, nullptr, this, nullptr);
  for (const QPointer<KxQTaskVisibilityProxyFilter> &filter : qAsConst(myVisibilityFilters))
    if (filter != nullptr)
      disconnect(filter, nullptr, this, nullptr);
  myVisibilityFilters.clear();
  myProxyModels.clear();
  myTaskModel = nullptr;
  myTaskModelObject = nullptr;
  myGraftedProxyModel = nullptr;
  myIsRowHidingEnabled = false;
  KxQTreeView::setModel(newModel);
  if (newModel == nullptr)
    return;
  connect(newModel, &QAbstractItemModel::rowsInserted, this, &KxQTaskTreeView::onRowsInserted);
  connect(newModel, &QAbstractItemModel::rowsAboutToBeRemoved, this,
          &KxQTaskTreeView::onRowsAboutToBeRemoved);
  connect(newModel, &QAbstractItemModel::modelAboutToBeReset, this,
          &KxQTaskTreeView::onModelAboutToBeReset);
  connect(newModel, &QAbstractItemModel::modelReset, this, &KxQTaskTreeView::onModelReset);
  // Tells the models below whether this tree offers tasks to others.
  newModel->setData(newModel->index(0, 0), myIsSourceTree,
                    KxQTaskModelInterface::IS_SOURCE_TREE_ROLE);
  connectVisibilityFilters();
}

void KxQTaskTreeView::connectVisibilityFilters()
{
  for (auto *proxy = qobject_cast<QAbstractProxyModel *>(model()); proxy != nullptr;
       proxy = qobject_cast<QAbstractProxyModel *>(proxy->sourceModel()))
  {
    auto *filter = qobject_cast<KxQTaskVisibilityProxyFilter *>(proxy);
    if (filter == nullptr || myVisibilityFilters.contains(filter))
      continue;
    myVisibilityFilters.append(filter);
    connect(filter, &KxQTaskVisibilityProxyFilter::broadRefilterAboutToStart, this,
            &KxQTaskTreeView::setOpenRowsAside);
    connect(filter, &KxQTaskVisibilityProxyFilter::broadRefilterFinished, this,
            &KxQTaskTreeView::putOpenRowsBack);
  }
}

bool KxQTaskTreeView::proxiesAbove(KxQTaskVisibilityProxyFilter *filter,
                                   QList<QAbstractProxyModel *> *proxies) const
{
  proxies->clear();
  for (auto *proxy = qobject_cast<QAbstractProxyModel *>(model()); proxy != nullptr;
       proxy = qobject_cast<QAbstractProxyModel *>(proxy->sourceModel()))
  {
    if (proxy == filter)
      return filter->sourceModel() != nullptr;
    proxies->append(proxy);
  }
  return false;
}

void KxQTaskTreeView::setOpenRowsAside()
{
  auto *filter = qobject_cast<KxQTaskVisibilityProxyFilter *>(sender());
  if (myAsideDepth++ > 0)
    return;
  myAsideRows.clear();
  myAsideFilter = nullptr;
  QList<QAbstractProxyModel *> above;
  if (filter == nullptr || !proxiesAbove(filter, &above))
    return;
  // The open rows reached through open rows, parents first; any others
  // stay as they are.
  QAbstractItemModel *viewModel = model();
  QList<QModelIndex> open;
  QList<int> parentSlots;
  QList<QPair<QModelIndex, int>> parents{qMakePair(rootIndex(), -1)};
  while (!parents.isEmpty())
  {
    const QPair<QModelIndex, int> parent = parents.takeLast();
    const int rows = viewModel->rowCount(parent.first);
    for (int r = 0; r < rows; ++r)
    {
      const QModelIndex row = viewModel->index(r, 0, parent.first);
      if (!isExpanded(row))
        continue;
      parents.append(qMakePair(row, open.size()));
      open.append(row);
      parentSlots.append(parent.second);
    }
  }
  if (open.isEmpty())
    return;
  myAsideFilter = filter;
  // While a layout is pending collapse() and expand() only record the row.
  scheduleDelayedItemsLayout();
  const QSignalBlocker blocker(this);
  for (int i = 0; i < open.size(); ++i)
  {
    QModelIndex source = open.at(i);
    for (QAbstractProxyModel *proxy : qAsConst(above))
      source = proxy->mapToSource(source);
    source = filter->mapToSource(source);
    // A row whose parent stayed open stays open itself.
    AsideRow aside;
    aside.source = source;
    aside.parentSlot = parentSlots.at(i);
    aside.isOpen =
        source.isValid() && (aside.parentSlot < 0 || myAsideRows.at(aside.parentSlot).isOpen);
    myAsideRows.append(aside);
    if (aside.isOpen)
      collapse(open.at(i));
  }
}

void KxQTaskTreeView::putOpenRowsBack()
{
  if (myAsideDepth == 0 || --myAsideDepth > 0)
    return;
  KxQTaskVisibilityProxyFilter *filter = myAsideFilter;
  const QList<AsideRow> rows = myAsideRows;
  myAsideRows.clear();
  myAsideFilter = nullptr;
  QList<QAbstractProxyModel *> above;
  if (filter == nullptr || rows.isEmpty() || !proxiesAbove(filter, &above))
    return;
  QModelIndex root = rootIndex();
  for (QAbstractProxyModel *proxy : qAsConst(above))
    root = proxy->mapToSource(root);
  // Each row is found under its parent's row, parents first: a row of a
  // hidden parent is gone, and a grafted model's row shown under two parents
  // maps to either of them.
  QVector<QModelIndex> filterRows(rows.size());
  scheduleDelayedItemsLayout();
  const QSignalBlocker blocker(this);
  for (int i = 0; i < rows.size(); ++i)
  {
    const AsideRow &aside = rows.at(i);
    if (!aside.isOpen || !aside.source.isValid())
      continue;
    const QModelIndex parent = aside.parentSlot < 0 ? root : filterRows.at(aside.parentSlot);
    if (aside.parentSlot >= 0 && !parent.isValid())
      continue;
    QModelIndex row = filter->mapFromSource(aside.source);
    if (!row.isValid() || row.parent() != parent)
    {
      row = QModelIndex();
      for (int r = filter->rowCount(parent) - 1; r >= 0 && !row.isValid(); --r)
        if (filter->mapToSource(filter->index(r, 0, parent)) == aside.source)
          row = filter->index(r, 0, parent);
    }
    filterRows[i] = row;
    for (int p = above.size() - 1; p >= 0 && row.isValid(); --p)
      row = above.at(p)->mapFromSource(row);
    if (row.isValid())
      expand(row);
  }
}

KxQTaskModelInterface *KxQTaskTreeView::taskModel()
{
  if (myTaskModel != nullptr || model() == nullptr)
    return myTaskModel;
  QAbstractItemModel *viewModel = model();
  auto *taskModelObject = qobject_cast<KxQTaskModel *>(viewModel);
  myTaskModel = taskModelObject;
  myGraftedProxyModel = qobject_cast<KxQTaskGraftedTreeProxyModel *>(viewModel);
  myProxyModels.clear();
  auto *proxy = qobject_cast<QAbstractProxyModel *>(viewModel);
  while ((proxy != nullptr || myGraftedProxyModel != nullptr) && myTaskModel == nullptr)
  {
    if (proxy != nullptr)
    {
      myProxyModels.prepend(proxy);
      taskModelObject = qobject_cast<KxQTaskModel *>(proxy->sourceModel());
      myTaskModel = taskModelObject;
    }
    if (myTaskModel == nullptr && myGraftedProxyModel != nullptr)
    {
      taskModelObject = qobject_cast<KxQTaskModel *>(myGraftedProxyModel->sourceModel());
      if (taskModelObject == nullptr)
        return nullptr;
      myTaskModel = taskModelObject;
    }
    if (myTaskModel == nullptr && proxy != nullptr)
    {
      QAbstractItemModel *source = proxy->sourceModel();
      myGraftedProxyModel = qobject_cast<KxQTaskGraftedTreeProxyModel *>(source);
      proxy = qobject_cast<QAbstractProxyModel *>(source);
      continue;
    }
    break;
  }
  myTaskModelObject = taskModelObject;
  connectVisibilityFilters();
  if (taskModelObject != nullptr && myTaskModel != nullptr)
    connect(taskModelObject, &QObject::destroyed, this, &KxQTaskTreeView::handleTaskModelDestroyed,
            Qt::UniqueConnection);
  return myTaskModel;
}

QModelIndex KxQTaskTreeView::mapFromTaskModel(const QModelIndex &taskIndex)
{
  if (!KXQ_ASSERT_TEXT(taskModel() != nullptr, "taskModel() != NULL", UNIT))
    return QModelIndex();
  QModelIndex index = taskIndex;
  if (myGraftedProxyModel != nullptr)
    index = myGraftedProxyModel->mapFromSource(index);
  for (QAbstractProxyModel *proxy : myProxyModels)
  {
    if (!KXQ_ASSERT_TEXT(proxy != nullptr, "proxyModel != NULL", UNIT))
      return QModelIndex();
    index = proxy->mapFromSource(index);
  }
  return index;
}

QModelIndex KxQTaskTreeView::mapToTaskModel(const QModelIndex &viewIndex)
{
  if (!KXQ_ASSERT_TEXT(taskModel() != nullptr, "taskModel() != NULL", UNIT))
    return QModelIndex();
  QModelIndex index = viewIndex;
  for (int i = myProxyModels.size() - 1; i >= 0; --i)
  {
    QAbstractProxyModel *proxy = myProxyModels.at(i);
    if (!KXQ_ASSERT_TEXT(proxy != nullptr, "proxyModel != NULL", UNIT))
      return QModelIndex();
    index = proxy->mapToSource(index);
  }
  if (myGraftedProxyModel != nullptr)
    index = myGraftedProxyModel->mapToSource(index);
  return index;
}

KxQTaskTreeViewEditorEventFilter *KxQTaskTreeView::editorEventFilter()
{
  if (myEditorEventFilter == nullptr)
  {
    myEditorEventFilter = new KxQTaskTreeViewEditorEventFilter(this);
    if (selectionModel() != nullptr)
      connect(selectionModel(), &QItemSelectionModel::currentChanged, myEditorEventFilter,
              &KxQTaskTreeViewEditorEventFilter::onCurrentChanged);
  }
  return myEditorEventFilter;
}

QModelIndex KxQTaskTreeView::moveCursorLeft()
{
  return moveCursor(QAbstractItemView::MoveLeft, Qt::NoModifier);
}

QModelIndex KxQTaskTreeView::moveCursorRight()
{
  return moveCursor(QAbstractItemView::MoveRight, Qt::NoModifier);
}

int KxQTaskTreeView::taskListType()
{
  return model() != nullptr
             ? model()->data(QModelIndex(), KxQTaskModelInterface::TASK_LIST_TYPE_ROLE).toInt()
             : 0;
}

int KxQTaskTreeView::editableDepth()
{
  return myEditableDepth;
}

void KxQTaskTreeView::setEditableDepth(int depth)
{
  myEditableDepth = depth;
}

void KxQTaskTreeView::setParamsEditable(bool isEditable)
{
  myIsParamsEditable = isEditable;
}

bool KxQTaskTreeView::isParamsEditable()
{
  return myIsParamsEditable;
}

void KxQTaskTreeView::setTaskModelSource(KxQHasTaskModel *holder)
{
  KxQTaskModel *source = holder != nullptr ? holder->taskModel() : nullptr;
  if (myGraftedProxyModel != nullptr)
  {
    myTaskModel = nullptr;
    myGraftedProxyModel->setSourceModel(source);
    if (source != nullptr)
      taskModel();
  }
  doItemsLayout();
}

void KxQTaskTreeView::visitRows(KxQTaskModelAbstractVisitor *visitor, const QModelIndex &parent,
                                int first, int last)
{
  if (!KXQ_ASSERT_TEXT(visitor != nullptr, "visitor != NULL", UNIT) || model() == nullptr)
    return;
  for (int row = first; row <= last; ++row)
  {
    const QModelIndex child = mapToTaskModel(model()->index(row, 0, parent));
    if (!KXQ_ASSERT_TEXT(child.isValid(), "childIndex.isValid()", UNIT))
      continue;
    visitor->visitTask(child);
  }
}

void KxQTaskTreeView::resetExpansion()
{
  // What expanding every row and closing them all again leaves: every row
  // closed. Without the walk, which would make the parts of every goal of
  // a long goal list.
  setUpdatesEnabled(false);
  collapseAll();
  setUpdatesEnabled(true);
}

void KxQTaskTreeView::setAddableTarget(KxQTaskData *target)
{
  myAddableTarget = target;
}

bool KxQTaskTreeView::isRowAddable(const QModelIndex &viewIndex)
{
  auto *task = static_cast<KxQTaskData *>(
      viewIndex.data(KxQTaskModelInterface::TASK_POINTER_ROLE).value<void *>());
  if (task == nullptr)
    return viewIndex.data(KxQTaskModelInterface::IS_TASK_ADDABLE_ROLE).toBool();
  KxQTaskData *target = myAddableTarget.data();
  task->setAddable(target != nullptr ? target->canContain(task) : true);
  return task->isAddable();
}

const void *KxQTaskTreeView::rowIdentity(const QModelIndex &index) const
{
  // A macro that runs itself shows the same task again below itself.
  return index.data(KxQTaskModelInterface::TASK_POINTER_ROLE).value<void *>();
}

void KxQTaskTreeView::onSectionResized(int, int oldSize, int newSize)
{
  if (!KXQ_ASSERT_TEXT(model() != nullptr, "model() != NULL", UNIT))
    return;
  if (newSize > 0 && newSize != oldSize)
    doItemsLayout();
}

void KxQTaskTreeView::onExpanded(const QModelIndex &index)
{
  KXQ_ASSERT_TEXT(index.isValid() && index.model() != nullptr,
                  "index.isValid() && index.model() != NULL", UNIT);
}

void KxQTaskTreeView::onCollapsed(const QModelIndex &index)
{
  KXQ_ASSERT_TEXT(index.isValid() && index.model() != nullptr,
                  "index.isValid() && index.model() != NULL", UNIT);
}

void KxQTaskTreeView::onRowsInserted(const QModelIndex &, int, int)
{
  // Row hiding has no rule yet and stays off.
}

void KxQTaskTreeView::onRowsAboutToBeRemoved(const QModelIndex &, int, int) {}

void KxQTaskTreeView::onModelAboutToBeReset() {}

void KxQTaskTreeView::onModelReset() {}

void KxQTaskTreeView::onTaskNamed(KxQTaskData::TaskNameStatus status, QString taskName,
                                  QString taskLocation)
{
  if (status == KxQTaskData::TASK_NAME_OK || taskName.isEmpty())
    return;
  emit taskNameError(
      tr("%1 %2 already exists.\n\nPlease select another name.").arg(taskName, taskLocation));
}

void KxQTaskTreeView::onNewDropIndicatorLine(int, int, int, int) {}

void KxQTaskTreeView::handleTaskModelDestroyed(QObject *object)
{
  if (object != nullptr && object == myTaskModelObject)
  {
    myTaskModel = nullptr;
    myTaskModelObject = nullptr;
  }
}

void KxQTaskTreeView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                  const QVector<int> &roles)
{
  if (!topLeft.isValid() || !bottomRight.isValid() || topLeft.row() >= bottomRight.row() ||
      topLeft.parent() != bottomRight.parent())
  {
    KxQTreeView::dataChanged(topLeft, bottomRight, roles);
    return;
  }
  for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
    KxQTreeView::dataChanged(topLeft.sibling(row, topLeft.column()),
                             topLeft.sibling(row, bottomRight.column()), roles);
}

void KxQTaskTreeView::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
  if (myEditorEventFilter != nullptr)
    myEditorEventFilter->setEditingActive(false);
  QAbstractItemView::closeEditor(editor, hint);
}

void KxQTaskTreeView::closeEvent(QCloseEvent *event)
{
  taskModel();
  KxQTreeView::closeEvent(event);
}

void KxQTaskTreeView::showEvent(QShowEvent *event)
{
  KxQTreeView::showEvent(event);
  taskModel();
}

void KxQTaskTreeView::hideEvent(QHideEvent *event)
{
  taskModel();
  KxQTreeView::hideEvent(event);
}
