#include "FWEWidgets/FWERobotDataStoreMultiTable.h"

#include "FWECore/FWEMainWindowUserPrefs.h"
#include "FWECore/FWEMainWindowServices.h"
#include "FWEWidgets/FWERobotDataStoreUserPrefs.h"
#include "KxQArgModel/KxQArgRemoveListenerVisitor.h"
#include "KxQArgModel/KxQArgRobotPlusCentralProxyModel.h"
#include "KxQArgView/KxQArgTreeView.h"
#include "KxQArgView/KxQArgTreeViewRowHiddenVisitor.h"
#include "KxQCore/KxQArgModelInterface.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPlainText.h"
#include "KxQRobot/KxQDataStoreData.h"
#include "KxQRobot/KxQRobotToolkit.h"
#include "KxQTree/KxQFilterUserPrefsProxyModel.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <QSplitter>
#include <QVBoxLayout>

namespace
{
const char *const UNIT = "FWEGui/FWERobotDataStoreMultiTable";
const int ROBOT_ID_ROLE = 266;
enum
{
  ROBOT_MARKS = 11,
  CENTRAL_MARKS = 12
};
} // namespace

FWERobotDataStoreMultiTable::FWERobotDataStoreMultiTable(QWidget *parent, const QString &ownerText)
    : FWERobotMultiTable(parent), myOwnerText(ownerText)
{
  myHideItem = KxQFlatDataItem(QString(), true);
  for (int i = 0; i < myMaxTableCount; ++i)
    myTableItems.insert(i, QList<KxQFlatDataItem>());

  setMinimumHeight(20);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setWidgetResizable(true);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

  myDetailsTableSplitter = new QSplitter(Qt::Horizontal, viewport());
  myDetailsTableSplitter->setContentsMargins(0, 0, 0, 0);
  myDetailsTableSplitter->setHandleWidth(myDetailsTableSplitter->handleWidth() - 1);
  myDetailsTableSplitter->setFrameShape(QFrame::NoFrame);
  myDetailsTableSplitter->setSizePolicy(QSizePolicy::MinimumExpanding,
                                        QSizePolicy::MinimumExpanding);
  myDetailsTableSplitter->setChildrenCollapsible(false);

  for (int i = 0; i < myMaxTableCount; ++i)
  {
    auto *container = new QWidget(myDetailsTableSplitter);
    container->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    container->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(container, &QWidget::customContextMenuRequested, this,
            &FWERobotDataStoreMultiTable::onCustomContextMenuRequested);
    auto *layout = new QVBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *table = new KxQArgTreeView(container);
    table->setObjectName(QString("DetailsTable%1").arg(i));
    table->header()->hide();
    connect(table->header(), &QHeaderView::sectionResized, table,
            &KxQArgTreeView::onSectionResized);
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(table, &QWidget::customContextMenuRequested, this,
            &FWERobotDataStoreMultiTable::onCustomContextMenuRequested);
    layout->addWidget(table);

    myDetailsTableSplitter->addWidget(container);
    myDetailsTableSplitter->setStretchFactor(i, 2);
    table->hide();
    container->hide();

    auto *proxy = new KxQFilterUserPrefsProxyModel(this);
    table->setModel(proxy);

    myTableList.append(table);
    myProxyList.append(proxy);
    myContainerList.append(container);
  }
  setWidget(myDetailsTableSplitter);

  for (int type : {ROBOT_MARKS, CENTRAL_MARKS})
  {
    FWERobotDataStoreUserPrefs *prefs = marks(type);
    if (prefs != nullptr)
      connect(prefs, &KxQUserPrefs::prefsChanged, this,
              &FWERobotDataStoreMultiTable::handleDataStoreMapPrefsChanged, Qt::UniqueConnection);
  }
}

FWERobotDataStoreMultiTable::~FWERobotDataStoreMultiTable() = default;

FWERobotDataStoreUserPrefs *FWERobotDataStoreMultiTable::marks(int type)
{
  FWEMainWindowServices *mainWindow = FWEMainWindowServices::existingIt();
  if (mainWindow == nullptr)
    return nullptr;
  return qobject_cast<FWERobotDataStoreUserPrefs *>(mainWindow->userPrefsOfType(type));
}

int FWERobotDataStoreMultiTable::tableCount()
{
  return 0;
}

void FWERobotDataStoreMultiTable::handleDataStoreMapPrefsChanged()
{
  updateTables(myRobotId);
}

void FWERobotDataStoreMultiTable::onColumnCountAction()
{
  FWEMainWindowServices *mainWindow = FWEMainWindowServices::existingIt();
  if (!KXQ_ASSERT_TEXT(mainWindow != nullptr, "(FWEMainWindow::getIt() != NULL)", UNIT))
    return;
  auto *act = qobject_cast<QAction *>(sender());
  if (!KXQ_ASSERT_TEXT(act != nullptr, "act != NULL", UNIT))
    return;
  const QVariant colCountVar = act->property("ColumnCountProperty");
  if (!KXQ_ASSERT(colCountVar.isValid(), UNIT))
    return;
  mainWindow->userPrefs()->setCustomDetailsColumnCount(colCountVar.toInt());
}

void FWERobotDataStoreMultiTable::onHideAction()
{
  FWERobotDataStoreUserPrefs *prefs = marks(myHideItem.notCentral ? ROBOT_MARKS : CENTRAL_MARKS);
  const QString name = myHideItem.text;
  myHideItem = KxQFlatDataItem(QString(), true);
  if (prefs != nullptr)
    prefs->setShowDataItem(name, false);
}

void FWERobotDataStoreMultiTable::updateTables(int robotId)
{
  setUpdatesEnabled(false);
  for (KxQArgTreeView *table : myTableList)
  {
    KxQArgModelInterface *argModel = table->argModel();
    if (argModel != nullptr)
    {
      KxQArgRemoveListenerVisitor visitor(table);
      argModel->visit(&visitor);
    }
    table->setModel(nullptr);
  }

  KxQRobotToolkit *toolkit = robotId != 0 ? KxQRobotToolkit::getIt(robotId) : nullptr;
  QAbstractItemModel *source = nullptr;
  if (toolkit == nullptr)
    source = nullptr;
  else if (toolkit->isSubRobot())
  {
    KxQRobotToolkit *central = KxQRobotToolkit::getIt(toolkit->centralServerId());
    if (central != nullptr && central->getDataStoreData() != nullptr &&
        toolkit->getDataStoreData() != nullptr)
    {
      if (myRobotPlusCentralModel != nullptr)
        myRobotPlusCentralModel->deleteLater();
      myRobotPlusCentralModel = new KxQArgRobotPlusCentralProxyModel(
          central->getDataStoreData(), toolkit->getDataStoreData(), this);
      source = myRobotPlusCentralModel;
    }
  }
  else
    source = toolkit->getDataStoreData();

  for (int i = 0; i < myTableList.size(); ++i)
  {
    myProxyList.at(i)->setSourceModel(source);
    myTableList.at(i)->setModel(myProxyList.at(i));
  }

  if (robotId == 0)
  {
    for (int i = 0; i < myTableList.size(); ++i)
    {
      myTableItems[i].clear();
      myTableList.at(i)->hide();
      myContainerList.at(i)->hide();
    }
    setUpdatesEnabled(true);
    return;
  }

  FWERobotDataStoreUserPrefs *robotMarks = marks(ROBOT_MARKS);
  FWERobotDataStoreUserPrefs *centralMarks = nullptr;
  if (toolkit != nullptr && toolkit->isSubRobot() && toolkit->centralServerId() != 0)
    centralMarks = marks(CENTRAL_MARKS);
  QList<KxQFlatDataItem> allItemsIdList;
  if (centralMarks != nullptr)
    for (const QString &name : centralMarks->getShowDataItems())
      allItemsIdList.append(KxQFlatDataItem(name, false));
  if (robotMarks != nullptr)
    for (const QString &name : robotMarks->getShowDataItems())
      allItemsIdList.append(KxQFlatDataItem(name, true));

  QList<KxQFlatDataItem> sortedNameList = myProxyList.at(0)->orderedItems(allItemsIdList);
  if (!KXQ_ASSERT_TEXT(allItemsIdList.size() == sortedNameList.size(),
                       "allItemsIdList.size() == sortedNameList.size()", UNIT))
    sortedNameList = allItemsIdList;

  for (int i = 0; i < myMaxTableCount; ++i)
    myTableItems[i].clear();
  const int columnCount = preferredColumnCount(myMaxTableCount);
  int tableIndex = 0;
  for (const KxQFlatDataItem &item : sortedNameList)
  {
    myTableItems[tableIndex].append(item);
    tableIndex = tableIndex + 1 > columnCount - 1 ? 0 : tableIndex + 1;
  }

  for (int i = 0; i < myMaxTableCount; ++i)
  {
    const bool isShown = !myTableItems.value(i).isEmpty();
    myContainerList.at(i)->setVisible(isShown);
    myTableList.at(i)->setVisible(isShown);
    if (isShown)
      myTableList.at(i)->expandAll();
  }

  for (int i = 0; i < columnCount; ++i)
  {
    KxQArgTreeView *table = myTableList.at(i);
    myProxyList.at(i)->setAcceptedItems(myTableItems.value(i));
    // The flattened rows of a merged robot-and-central model can change
    // without a signal the filter follows: map them anew.
    myProxyList.at(i)->invalidate();
    table->resizeColumnToContents(1);
    QHeaderView *header = table->header();
    if (header->count() > 0)
    {
      for (int column : {2, 9, 3, 5, 8, 0, 5, 6, 7, 9})
        table->hideColumn(column);
      table->expandAll();
      table->setWordWrap(false);
      table->setSelectionMode(QAbstractItemView::NoSelection);
      header->resizeSection(1, 125);
      header->setSectionResizeMode(4, QHeaderView::ResizeToContents);
      header->setStretchLastSection(true);
      header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::MinimumExpanding);
    }
    KxQArgModelInterface *argModel = table->argModel();
    if (argModel != nullptr)
    {
      qDebug("FWERobotDataStoreMultiTable::updateTables() argModelInterface=%p myArgTreeview=%p",
             static_cast<void *>(argModel), static_cast<void *>(table));
      KxQArgTreeViewRowHiddenVisitor visitor(table);
      argModel->visit(&visitor);
    }
  }

  if (columnCount == myColumnCount)
  {
    QList<int> sizes = myDetailsTableSplitter->sizes();
    if (sizes.size() > 2)
    {
      const int step = myIsNudgeWider ? 1 : -1;
      sizes[0] += step;
      sizes[1] -= step;
      myIsNudgeWider = !myIsNudgeWider;
      myDetailsTableSplitter->setSizes(sizes);
    }
  }
  else
  {
    myColumnCount = columnCount;
    distributeDetailsTableSplitter();
  }

  updateToolTip(toolkit);
  updateBottomPopupActions();
  setUpdatesEnabled(true);
}

void FWERobotDataStoreMultiTable::distributeDetailsTableSplitter()
{
  if (!KXQ_ASSERT(myDetailsTableSplitter != NULL, UNIT))
    return;
  myDetailsTableSplitter->setSizes(QList<int>() << 0 << 0 << 0 << 0);
  qDebug("FWERobotDataStoreMultiTable::distributeDetailsTableSplitter()sectionCount = %d",
         myDetailsTableSplitter->count());
  QList<int> sizes = myDetailsTableSplitter->sizes();
  if (sizes.size() >= 2)
  {
    sizes[0] -= 1;
    sizes[1] += 1;
    myDetailsTableSplitter->setSizes(sizes);
  }
}

void FWERobotDataStoreMultiTable::updateToolTip(KxQRobotToolkit *toolkit)
{
  if (!KXQ_ASSERT(toolkit != NULL, UNIT))
    return;
  const QString details = tr("Details");
  if (myOwnerText.isEmpty() || details.isEmpty())
    setToolTip(QString());
  else
    setToolTip(KxQ::plainToolTip(tr("See %1 > %2 for more items").arg(myOwnerText, details)));
}

QMenu *FWERobotDataStoreMultiTable::createContextMenu(KxQArgTreeView *table, const QPoint &pos)
{
  myHideItem = KxQFlatDataItem(QString(), true);
  if (table == nullptr)
    return nullptr;
  const QModelIndex index = table->indexAt(pos);
  if (index.isValid())
  {
    const QModelIndex nameIndex = index.sibling(index.row(), 1);
    if (nameIndex.isValid())
    {
      const int rowRobotId = index.data(ROBOT_ID_ROLE).toInt();
      KxQRobotToolkit *rowToolkit = rowRobotId != 0 ? KxQRobotToolkit::getIt(rowRobotId) : nullptr;
      const bool isCentral = rowToolkit != nullptr && rowToolkit->isCentralServer();
      myHideItem = KxQFlatDataItem(nameIndex.data(Qt::DisplayRole).toString(), !isCentral);
    }
  }
  auto *menu = new QMenu(table);
  if (!myHideItem.text.isEmpty())
  {
    QAction *hide = menu->addAction(tr("Hide %1 in Map").arg(myHideItem.text));
    connect(hide, &QAction::triggered, this, &FWERobotDataStoreMultiTable::onHideAction);
  }
  QMenu *countMenu = menu->addMenu(tr("Suggest Column Count"));
  const int count = preferredColumnCount(myMaxTableCount);
  for (int i = 0; i < myMaxTableCount; ++i)
  {
    QAction *action = countMenu->addAction(tr("%1").arg(i + 1));
    action->setCheckable(true);
    action->setProperty("ColumnCountProperty", i + 1);
    action->setChecked(count == i + 1);
    connect(action, &QAction::triggered, this, &FWERobotDataStoreMultiTable::onColumnCountAction);
  }
  return menu;
}

void FWERobotDataStoreMultiTable::onCustomContextMenuRequested(const QPoint &pos)
{
  myHideItem = KxQFlatDataItem(QString(), true);
  auto *table = qobject_cast<KxQArgTreeView *>(sender());
  if (table == nullptr)
    return;
  QMenu *menu = createContextMenu(table, pos);
  menu->exec(table->mapToGlobal(pos));
  delete menu;
}
