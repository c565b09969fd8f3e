#include "KxQArgView/KxQArgTreeView.h"

#include "KxQArgModel/KxQArgModel.h"
#include "KxQArgModel/KxQArgRemoveListenerVisitor.h"
#include "KxQArgModel/KxQFilterPriorityProxyModel.h"
#include "KxQArgView/KxQArgDescProxyDelegate.h"
#include "KxQArgView/KxQArgDisplayProxyDelegate.h"
#include "KxQArgView/KxQArgGeneralProxyDelegate.h"
#include "KxQArgView/KxQArgTreeViewEditorEventFilter.h"
#include "KxQArgView/KxQArgTreeViewRowHiddenVisitor.h"
#include "KxQArgView/KxQArgValueProxyDelegate.h"
#include "KxQCore/KxQArgModelInterface.h"
#include "KxQCore/KxQGlobal.h"

#include <QAbstractProxyModel>
#include <QFile>
#include <QHeaderView>
#include <QMouseEvent>

namespace
{
const char *const UNIT = "KxQArgView/KxQArgTreeView";
const char *const ARG_TREE_STYLE_SHEET = ":/stylesheets/qss/KxQTreeView.qss";
} // namespace

static void initArgTreeResources()
{
  // The style sheet lives in the static library's resources, which a
  // static link drops unless they are asked for.
  Q_INIT_RESOURCE(KxQTreeView);
}

KxQArgTreeView::KxQArgTreeView(QWidget *parent)
    : KxQTreeView(parent), myIsListenerTracking(false), myArgDescProxyDelegate(nullptr),
      myEditorEventFilter(nullptr), myArgModel(nullptr), myInitialSortOrder(Qt::AscendingOrder),
      myCurrentSortOrder(-1), mySortColumn(-1)
{
  setEditTriggers(QAbstractItemView::EditTriggers(23));
  setAlternatingRowColors(true);
  setAnimated(true);
  setItemDelegateForColumn(0, new KxQArgDisplayProxyDelegate(this));
  KxQArgGeneralProxyDelegate *general = new KxQArgGeneralProxyDelegate(this);
  for (int column : {1, 3, 6, 7})
    setItemDelegateForColumn(column, general);
  setItemDelegateForColumn(4, new KxQArgValueProxyDelegate(this));
  setItemDelegateForColumn(5, new KxQArgValueProxyDelegate(this));
  myArgDescProxyDelegate = new KxQArgDescProxyDelegate(this);
  setItemDelegateForColumn(8, myArgDescProxyDelegate);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setWordWrap(false);
  setTextElideMode(Qt::ElideNone);
  connect(this, &QTreeView::expanded, this, &KxQArgTreeView::onExpanded);
  connect(this, &QTreeView::collapsed, this, &KxQArgTreeView::onCollapsed);

  initArgTreeResources();
  QFile styleFile(QString::fromLatin1(ARG_TREE_STYLE_SHEET));
  if (KXQ_ASSERT(styleFile.exists(), UNIT) && styleFile.open(QIODevice::ReadOnly))
  {
    const QByteArray bytes = styleFile.readAll();
    const int end = bytes.indexOf('\0');
    setStyleSheet(QString::fromLatin1(end < 0 ? bytes : bytes.left(end)));
  }
  mySortableColumns << 0;
  connect(header(), &QHeaderView::sectionClicked, this, &KxQArgTreeView::onSectionClicked);
}

KxQArgTreeView::~KxQArgTreeView()
{
  setModel(nullptr);
}

// --- the parameter model behind the proxies -------------------------------------

KxQArgModelInterface *KxQArgTreeView::argModel()
{
  if (myArgModel != nullptr)
  {
    if (myArgModelObject != nullptr)
      return myArgModel;
    myArgModel = nullptr;
    myProxyChain.clear();
  }
  QAbstractItemModel *current = model();
  if (current == nullptr)
    return nullptr;
  KxQArgModelInterface *found = dynamic_cast<KxQArgModelInterface *>(current);
  myProxyChain.clear();
  while (found == nullptr)
  {
    QAbstractProxyModel *proxy = qobject_cast<QAbstractProxyModel *>(current);
    if (proxy == nullptr)
      break;
    myProxyChain.prepend(proxy);
    current = proxy->sourceModel();
    if (current == nullptr)
      break;
    found = dynamic_cast<KxQArgModelInterface *>(current);
  }
  myArgModel = found;
  myArgModelObject = found != nullptr ? current : nullptr;
  return myArgModel;
}

QModelIndex KxQArgTreeView::mapFromArgModel(const QModelIndex &argIndex)
{
  if (!KXQ_ASSERT(argModel() != NULL, UNIT))
    return QModelIndex();
  QModelIndex index = argIndex;
  for (QAbstractProxyModel *proxy : myProxyChain)
  {
    if (!KXQ_ASSERT(proxy != NULL, UNIT))
      return QModelIndex();
    index = proxy->mapFromSource(index);
  }
  return index;
}

QModelIndex KxQArgTreeView::mapToArgModel(const QModelIndex &viewIndex)
{
  if (!KXQ_ASSERT(argModel() != NULL, UNIT))
    return QModelIndex();
  QModelIndex index = viewIndex;
  for (int i = myProxyChain.size() - 1; i >= 0; --i)
  {
    QAbstractProxyModel *proxy = myProxyChain.at(i);
    if (!KXQ_ASSERT(proxy != NULL, UNIT))
      return QModelIndex();
    index = proxy->mapToSource(index);
  }
  return index;
}

// --- listeners --------------------------------------------------------------------

void KxQArgTreeView::removeAllListeners()
{
  if (KxQArgModelInterface *args = argModel())
  {
    if (myIsListenerTracking)
    {
      KxQArgRemoveListenerVisitor visitor(this);
      args->visit(&visitor);
    }
  }
}

void KxQArgTreeView::refreshAllListeners()
{
  if (KxQArgModelInterface *args = argModel())
  {
    if (myIsListenerTracking)
    {
      KxQArgTreeViewRowHiddenVisitor visitor(this);
      args->visit(&visitor);
    }
  }
}

void KxQArgTreeView::setModel(QAbstractItemModel *newModel)
{
  QAbstractItemModel *old = model();
  if (old != nullptr)
  {
    removeAllListeners();
    disconnect(old, nullptr, this, nullptr);
  }
  myProxyChain.clear();
  myArgModel = nullptr;
  myArgModelObject = nullptr;
  myIsListenerTracking = false;
  KxQTreeView::setModel(newModel);
  if (newModel == nullptr)
    return;
  myIsListenerTracking =
      newModel->data(QModelIndex(), KxQArgModel::LISTENER_TRACKING_ROLE).toBool();
  connect(newModel, &QAbstractItemModel::rowsInserted, this, &KxQArgTreeView::onRowsInserted);
  connect(newModel, &QAbstractItemModel::rowsAboutToBeRemoved, this,
          &KxQArgTreeView::onRowsAboutToBeRemoved);
  connect(newModel, &QAbstractItemModel::modelAboutToBeReset, this,
          &KxQArgTreeView::onModelAboutToBeReset);
  connect(newModel, &QAbstractItemModel::modelReset, this, &KxQArgTreeView::onModelReset);
  refreshListeners();
}

void KxQArgTreeView::refreshListeners()
{
  refreshAllListeners();
}

void KxQArgTreeView::visitRows(KxQArgModelAbstractVisitor *visitor, const QModelIndex &parent,
                               int first, int last)
{
  if (!KXQ_ASSERT(visitor != NULL, UNIT))
    return;
  const QAbstractItemModel *viewModel = parent.isValid() ? parent.model() : model();
  const int column = parent.isValid() ? parent.column() : 1;
  if (viewModel == nullptr)
    return;
  for (int row = first; row <= last; ++row)
  {
    const QModelIndex child = viewModel->index(row, column, parent);
    if (!KXQ_ASSERT_TEXT(child.isValid(), "childIndex.isValid()", UNIT))
      continue;
    visitor->visitArgData(mapToArgModel(child));
  }
}

void KxQArgTreeView::onExpanded(QModelIndex index)
{
  setChildListeners(index, true);
}

void KxQArgTreeView::onCollapsed(QModelIndex index)
{
  setChildListeners(index, false);
}

void KxQArgTreeView::setChildListeners(const QModelIndex &index, bool isListening)
{
  if (!KXQ_ASSERT(index.isValid() && index.model() != NULL, UNIT))
    return;
  KxQArgModelInterface *tempArgModel = argModel();
  if (!KXQ_ASSERT(tempArgModel != NULL, UNIT))
    return;
  const int count = index.model()->rowCount(index);
  for (int i = 0; i < count; ++i)
  {
    const QModelIndex argIndex = mapToArgModel(index.model()->index(i, 1, index));
    if (!argIndex.isValid())
      continue;
    if (isListening)
      tempArgModel->addListener(this, argIndex);
    else
      tempArgModel->removeListener(this, argIndex);
  }
}

void KxQArgTreeView::onRowsInserted(QModelIndex parent, int start, int end)
{
  if (!myIsListenerTracking)
    return;
  KxQArgTreeViewRowHiddenVisitor visitor(this);
  visitRows(&visitor, parent, start, end);
}

void KxQArgTreeView::onRowsAboutToBeRemoved(QModelIndex parent, int start, int end)
{
  if (!myIsListenerTracking)
    return;
  KxQArgRemoveListenerVisitor visitor(this);
  visitRows(&visitor, parent, start, end);
}

void KxQArgTreeView::onModelAboutToBeReset()
{
  const int n = model() != nullptr ? model()->rowCount() : 0;
  if (argModel() != nullptr && myIsListenerTracking && n > 0)
  {
    KxQArgRemoveListenerVisitor visitor(this);
    visitRows(&visitor, QModelIndex(), 0, n - 1);
  }
}

void KxQArgTreeView::onModelReset()
{
  myArgModel = nullptr;
  myArgModelObject = nullptr;
  myProxyChain.clear();
  myIsListenerTracking = false;
  if (model() == nullptr)
    return;
  myIsListenerTracking = model()->data(QModelIndex(), KxQArgModel::LISTENER_TRACKING_ROLE).toBool();
  const int n = model()->rowCount();
  if (myIsListenerTracking && n > 0)
  {
    KxQArgTreeViewRowHiddenVisitor visitor(this);
    visitRows(&visitor, QModelIndex(), 0, n - 1);
  }
}

void KxQArgTreeView::showEvent(QShowEvent *event)
{
  KxQTreeView::showEvent(event);
  refreshAllListeners();
  if (columnWidth(KxQArgModel::DESCRIPTION_COLUMN) > width())
    emit paramDescColumnWidthChanged(DESC_WRAP_THRESHOLD - 1);
}

void KxQArgTreeView::hideEvent(QHideEvent *event)
{
  removeAllListeners();
  KxQTreeView::hideEvent(event);
}

void KxQArgTreeView::closeEvent(QCloseEvent *event)
{
  removeAllListeners();
  KxQTreeView::closeEvent(event);
}

// --- columns, sorting, editors ------------------------------------------------------

void KxQArgTreeView::onSectionResized(int logicalIndex, int oldSize, int newSize)
{
  if (!KXQ_ASSERT(model() != NULL, UNIT) || !KXQ_ASSERT(myArgDescProxyDelegate != NULL, UNIT))
    return;
  if (logicalIndex != KxQArgModel::DESCRIPTION_COLUMN || newSize <= 0 || newSize == oldSize)
    return;
  myArgDescProxyDelegate->setWrapWidth(newSize > DESC_WRAP_THRESHOLD ? newSize : -1);
  emit paramDescColumnWidthChanged(newSize);
  doItemsLayout();
}

void KxQArgTreeView::onSectionClicked(int logicalIndex)
{
  if (!isSortingEnabled())
    return;
  if (!mySortableColumns.contains(logicalIndex))
  {
    header()->setSortIndicator(mySortColumn, Qt::SortOrder(qMax(0, myCurrentSortOrder)));
    return;
  }
  int newOrder = 0;
  if (mySortColumn == -1)
  {
    newOrder = myInitialSortOrder;
  }
  else if (myCurrentSortOrder == myInitialSortOrder)
  {
    newOrder = myInitialSortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
  }
  else
  {
    mySortColumn = -1;
    myCurrentSortOrder = myInitialSortOrder;
    header()->setSortIndicator(-1, Qt::SortOrder(myInitialSortOrder));
    if (model() != nullptr)
      model()->setData(QModelIndex(), true, KxQFilterPriorityProxyModel::ROLE_SHOW_SEPARATORS);
    return;
  }
  myCurrentSortOrder = newOrder;
  mySortColumn = logicalIndex;
  if (model() != nullptr)
    model()->setData(QModelIndex(), logicalIndex == -1,
                     KxQFilterPriorityProxyModel::ROLE_SHOW_SEPARATORS);
}

void KxQArgTreeView::setSortState(int column, int order, const QList<int> &sortableColumns)
{
  if (!sortableColumns.isEmpty())
    mySortableColumns = sortableColumns;
  mySortColumn = column;
  myInitialSortOrder = order;
  myCurrentSortOrder = order;
  header()->setSortIndicator(column, Qt::SortOrder(order));
  disconnect(header(), &QHeaderView::sectionClicked, this, &KxQArgTreeView::onSectionClicked);
  connect(header(), &QHeaderView::sectionClicked, this, &KxQArgTreeView::onSectionClicked);
}

void KxQArgTreeView::resizeColumnsToContents()
{
  resizeColumnsToContents(0, 9);
}

void KxQArgTreeView::resizeColumnsToContents(int firstColumn, int lastColumn)
{
  const bool wasEnabled = updatesEnabled();
  setUpdatesEnabled(false);
  if (!myIsSizingExpanded)
    expandAll();
  // Every column fits its header and its own values: a default, minimum or
  // maximum wider than the value would be shown cut.
  for (int column = qMax(0, firstColumn); column <= qMin(9, lastColumn); ++column)
    resizeColumnToContents(column);
  if (!myIsSizingExpanded)
    collapseAll();
  setUpdatesEnabled(wasEnabled);
}

void KxQArgTreeView::beginColumnSizing()
{
  const bool wasEnabled = updatesEnabled();
  setUpdatesEnabled(false);
  // Expanded for measuring only: nobody follows these rows, and end
  // collapses them all again.
  const bool wasBlocked = blockSignals(true);
  expandAll();
  blockSignals(wasBlocked);
  myIsSizingExpanded = true;
  setUpdatesEnabled(wasEnabled);
}

void KxQArgTreeView::endColumnSizing()
{
  if (!myIsSizingExpanded)
    return;
  myIsSizingExpanded = false;
  const bool wasEnabled = updatesEnabled();
  setUpdatesEnabled(false);
  const bool wasBlocked = blockSignals(true);
  collapseAll();
  blockSignals(wasBlocked);
  setUpdatesEnabled(wasEnabled);
}

KxQArgTreeViewEditorEventFilter *KxQArgTreeView::editorEventFilter()
{
  if (myEditorEventFilter == nullptr)
  {
    myEditorEventFilter = new KxQArgTreeViewEditorEventFilter(this);
    if (selectionModel() != nullptr)
      connect(selectionModel(), SIGNAL(currentChanged(QModelIndex, QModelIndex)),
              myEditorEventFilter, SLOT(onCurrentChanged(QModelIndex, QModelIndex)));
  }
  return myEditorEventFilter;
}

void KxQArgTreeView::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
  if (myEditorEventFilter != nullptr)
    myEditorEventFilter->setSpaceEditing(false);
  KxQTreeView::closeEditor(editor, hint);
}

void KxQArgTreeView::selectionChanged(const QItemSelection &selected,
                                      const QItemSelection &deselected)
{
  KxQTreeView::selectionChanged(selected, deselected);
  emit dialogSelectionChanged(selected, deselected);
}

void KxQArgTreeView::mousePressEvent(QMouseEvent *event)
{
  myLastPressPos = (event->buttons() & Qt::LeftButton) != 0 ? event->pos() : QPoint(0, 0);
  KxQTreeView::mousePressEvent(event);
}

QPoint KxQArgTreeView::takeLastPressPos()
{
  const QPoint pos = myLastPressPos;
  myLastPressPos = QPoint(0, 0);
  return pos;
}

void KxQArgTreeView::onScrollTo(QModelIndex index)
{
  scrollTo(index, QAbstractItemView::PositionAtCenter);
}

void KxQArgTreeView::collapseCurrentItem()
{
  moveCursor(QAbstractItemView::MoveLeft, Qt::NoModifier);
}

void KxQArgTreeView::expandCurrentItem()
{
  moveCursor(QAbstractItemView::MoveRight, Qt::NoModifier);
}
