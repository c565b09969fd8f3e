#include "FWEMap/FWEMapItemTypesDialog.h"

#include "FWECommand/FWEMapInsertData.h"
#include "FWECore/FWEMainWindowServices.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "FWEMap/FWEMapInsertViewPrefs.h"
#include "FWEMap/FWEMapInserter.h"
#include "FWEMap/FWEMapItemTypesBox.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQCheckBox.h"
#include "KxQGui/KxQLabel.h"
#include "KxQGui/KxQPushButton.h"
#include "KxQGui/KxQPushButtonBar.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapPrototypeMgr.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace
{
const char *TYPES_BOX_UNIT = "..\\src\\FWEMap\\FWEMapItemTypesBox";
const char *TYPES_DIALOG_UNIT = "..\\src\\FWEMap\\FWEMapItemTypesDialog";

QString lastPathPart(const QString &path)
{
  const int at = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
  return at < 0 ? path : path.mid(at + 1);
}
} // namespace

// ---------------------------------------------------------------- rows

FWEMapItemTypesBox::FWEScanCheckListItem::FWEScanCheckListItem(QTreeWidgetItem *parent,
                                                               FWEMapItemTypesBox *box,
                                                               const QString &text,
                                                               const QString &scanType)
    : QTreeWidgetItem(parent, ROW_TYPE), myTypesBox(box), myScanType(scanType)
{
  setText(0, text);
  setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

void FWEMapItemTypesBox::FWEScanCheckListItem::setOn(bool isOn)
{
  if (!KXQ_ASSERT_TEXT(myTypesBox != nullptr, "myTypesBox != NULL", TYPES_BOX_UNIT))
    return;
  myTypesBox->setScanTypeOn(myScanType, isOn);
}

FWEMapItemTypesBox::FWETypeCheckListItem::FWETypeCheckListItem(
    QTreeWidgetItem *parent, FWEMapItemTypesBox *box, const QString &text, const QString &typeName,
    bool isMapDataItem, const QPixmap &icon)
    : QTreeWidgetItem(parent, ROW_TYPE), myTypesBox(box), myTypeName(typeName),
      myIsMapDataItem(isMapDataItem)
{
  setText(0, text);
  if (!icon.isNull())
    setIcon(0, QIcon(icon));
  setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

void FWEMapItemTypesBox::FWETypeCheckListItem::setOn(bool isOn)
{
  if (!KXQ_ASSERT_TEXT(myTypesBox != nullptr, "myTypesBox != NULL", TYPES_BOX_UNIT))
    return;
  myTypesBox->setMapItemTypeOn(myTypeName, isOn);
}

FWEMapItemTypesBox::FWEScanParentItem::FWEScanParentItem(QTreeWidgetItem *parent,
                                                         const QString &text)
    : QTreeWidgetItem(parent, ROW_TYPE)
{
  setText(0, text);
}

// ---------------------------------------------------------------- box

FWEMapItemTypesBox::FWEMapItemTypesBox(QWidget *sourceWidget, QWidget *parent, const char *name,
                                       Qt::WindowFlags flags)
    : QWidget(parent, flags), myListView(nullptr), myRootItem(nullptr),
      myIncludeUserCheckBox(nullptr), myKeepOverlappingCheckBox(nullptr), myColumn(0),
      myIsAnyTypeOn(false), myIsAnyScanOn(false)
{
  setObjectName(QLatin1String(name));
  auto *layout = new QVBoxLayout(this);
  layout->setSpacing(6);
  layout->addWidget(new KxQLabel(tr("Select the map item types to be inserted:"), this));
  myListView = new QTreeWidget(this);
  myListView->setColumnCount(1);
  myListView->setHeaderLabels({tr("Type")});
  myListView->setSortingEnabled(true);
  myListView->setMinimumHeight(220);
  connect(myListView, &QTreeWidget::itemChanged, this, &FWEMapItemTypesBox::handleItemChanged);
  layout->addWidget(myListView);
  auto *buttons = new QHBoxLayout();
  buttons->setSpacing(12);
  buttons->setContentsMargins(0, 0, 0, 0);
  auto *selectAll = new KxQPushButton(tr("Select All"), this);
  auto *clearAll = new KxQPushButton(tr("Clear All"), this);
  connect(selectAll, SIGNAL(clicked()), this, SLOT(handleSelectAll()));
  connect(clearAll, SIGNAL(clicked()), this, SLOT(handleClearAll()));
  buttons->addWidget(selectAll);
  buttons->addWidget(clearAll);
  layout->addLayout(buttons);
  layout->addSpacing(6);
  auto *group = new QGroupBox(tr("Advanced Options"), this);
  auto *groupLayout = new QVBoxLayout(group);
  groupLayout->setSpacing(6);
  groupLayout->setContentsMargins(6, 6, 6, 6);
  auto *grid = new QGridLayout();
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(6);
  myIncludeUserCheckBox =
      new KxQCheckBox(tr("Include user-created map items, i.e. non-data types"), group);
  myKeepOverlappingCheckBox =
      new KxQCheckBox(tr("Retain overlapping items of the same type in the containing map"), group);
  grid->addWidget(myIncludeUserCheckBox, 0, 0, Qt::AlignLeft | Qt::AlignBottom);
  grid->addWidget(myKeepOverlappingCheckBox, 1, 0, Qt::AlignLeft | Qt::AlignBottom);
  groupLayout->addLayout(grid);
  layout->addWidget(group);
  connect(myIncludeUserCheckBox, SIGNAL(toggled(bool)), this,
          SLOT(handleShowUserItemsToggled(bool)));
  connect(myKeepOverlappingCheckBox, SIGNAL(toggled(bool)), this,
          SLOT(handleKeepOverlappingToggled(bool)));
  if (sourceWidget != nullptr)
  {
    connect(sourceWidget, SIGNAL(editWindowActivated(QWidget *)), this,
            SLOT(handleEditWindowActivated(QWidget *)));
    auto *main = dynamic_cast<FWEMainWindowServices *>(sourceWidget);
    handleEditWindowActivated(main != nullptr ? main->activeEditWindow() : nullptr);
  }
  resize(width(), 480);
}

FWEMapItemTypesBox::~FWEMapItemTypesBox() = default;

FWEMapInserter *FWEMapItemTypesBox::mapInserter()
{
  return myMapInserter.data();
}

void FWEMapItemTypesBox::handleEditWindowActivated(QWidget *w)
{
  if (myInsertData)
    disconnect(myInsertData.data(), nullptr, this, nullptr);
  myInsertData.clear();
  myEditWindow = qobject_cast<FWEEditMapWindow *>(w);
  myMapInserter = myEditWindow ? myEditWindow->mapInserter() : nullptr;
  FWEMapInsertViewPrefs *prefs = nullptr;
  if (myMapInserter)
  {
    myInsertData = myMapInserter->insertData();
    prefs = myMapInserter->insertViewPrefs(1);
  }
  KxQMapData *map = nullptr;
  if (myInsertData)
  {
    connect(myInsertData.data(), SIGNAL(mapDataSet()), this, SLOT(updateMapData()));
    map = myInsertData->mapData();
  }
  if (prefs != myMapViewUserPrefsPtr.data())
  {
    if (myMapViewUserPrefsPtr)
      disconnect(myMapViewUserPrefsPtr.data(), nullptr, this, nullptr);
    myMapViewUserPrefsPtr = prefs;
    if (prefs != nullptr)
    {
      myIncludeUserCheckBox->setChecked(prefs->isIncludeUserTypes());
      myIncludeUserCheckBox->setEnabled(true);
      myKeepOverlappingCheckBox->setChecked(!prefs->isRemoveOverlapping());
      myKeepOverlappingCheckBox->setEnabled(true);
    }
    else
    {
      myIncludeUserCheckBox->setEnabled(false);
      myKeepOverlappingCheckBox->setEnabled(false);
    }
  }
  if (map != myMapDataPtr.data())
  {
    if (myMapDataPtr)
    {
      disconnect(myMapDataPtr.data(), nullptr, this, nullptr);
      if (myMapDataPtr->prototypeMgr() != nullptr)
        disconnect(myMapDataPtr->prototypeMgr(), nullptr, this, nullptr);
    }
    myMapDataPtr = map;
    if (map != nullptr && map->connectInitialized(this, SLOT(handleMapDataInitialized()), nullptr))
      handleMapDataInitialized();
  }
}

void FWEMapItemTypesBox::updateMapData()
{
  handleEditWindowActivated(myEditWindow.data());
}

void FWEMapItemTypesBox::handleMapDataInitialized()
{
  if (myMapDataPtr && myMapDataPtr->prototypeMgr() != nullptr)
    connect(myMapDataPtr->prototypeMgr(), SIGNAL(registeredTypeChange(const QString &, bool)), this,
            SLOT(handleRegisteredTypeChange()), Qt::UniqueConnection);
  handleRegisteredTypeChange();
}

void FWEMapItemTypesBox::handleRegisteredTypeChange()
{
  if (!KXQ_ASSERT_TEXT(myListView != nullptr, "(myListView != NULL)", TYPES_BOX_UNIT))
    return;
  if (myRootItem != nullptr)
  {
    const int index = myListView->indexOfTopLevelItem(myRootItem);
    if (index >= 0)
      delete myListView->takeTopLevelItem(index);
    else
      delete myRootItem;
    myRootItem = nullptr;
  }
  myTypeItems.clear();
  myScanItems.clear();
  if (!KXQ_ASSERT_TEXT(myMapDataPtr, "myMapDataPtr", TYPES_BOX_UNIT))
    return;
  buildTree();
}

bool FWEMapItemTypesBox::applyUserFilter(FWETypeCheckListItem *item)
{
  if (!KXQ_ASSERT_TEXT(item != nullptr, "item != NULL", TYPES_BOX_UNIT))
    return false;
  const bool isVisible = item->isMapDataItem() ||
                         (myMapViewUserPrefsPtr && myMapViewUserPrefsPtr->isIncludeUserTypes());
  item->setHidden(!isVisible);
  if (!isVisible)
    item->setCheckState(0, Qt::Unchecked);
  return isVisible;
}

FWEMapItemTypesBox::FWETypeCheckListItem *
FWEMapItemTypesBox::addTypeRow(QTreeWidgetItem *parent, const QString &type, int renderHint)
{
  KxQMapPrototypeMgr *mgr = myMapDataPtr->prototypeMgr();
  auto *item = new FWETypeCheckListItem(parent, this, mgr->toDisplay(type), type,
                                        mgr->isMapDataItem(type), mgr->pixmap(type, renderHint));
  myTypeItems.append(item);
  if (applyUserFilter(item))
  {
    if (myMapViewUserPrefsPtr)
      item->setCheckState(0, myMapViewUserPrefsPtr->isShowMapItem(type, mgr) ? Qt::Checked
                                                                             : Qt::Unchecked);
  }
  else if (myMapViewUserPrefsPtr)
    myMapViewUserPrefsPtr->setShowMapItem(type, false);
  return item;
}

void FWEMapItemTypesBox::buildTree()
{
  KxQMapData *map = myMapDataPtr.data();
  KxQMapPrototypeMgr *mgr = map->prototypeMgr();
  FWEMapInsertViewPrefs *prefs = myMapViewUserPrefsPtr.data();
  if (prefs != nullptr)
    prefs->blockSignals(true);
  myRootItem = new QTreeWidgetItem(myListView);
  myRootItem->setText(0, tr("Map %1").arg(lastPathPart(map->mapId())));
  myRootItem->setExpanded(true);
  const QStringList scanTypes = map->scanTypeList();
  if (scanTypes.size() > 1)
  {
    auto *parent = new FWEScanParentItem(myRootItem, tr("Data Points/Lines"));
    for (const QString &scanType : scanTypes)
    {
      auto *row = new FWEScanCheckListItem(parent, this, scanType, scanType);
      myScanItems.append(row);
      if (prefs != nullptr)
        row->setCheckState(0, prefs->isShowScanType(scanType) ? Qt::Checked : Qt::Unchecked);
    }
    parent->setExpanded(true);
  }
  else
  {
    auto *row =
        new FWEScanCheckListItem(myRootItem, this, tr("Data Points/Lines"), QLatin1String(""));
    myScanItems.append(row);
    if (prefs != nullptr)
      row->setCheckState(0, prefs->isShowScanType(QLatin1String("")) ? Qt::Checked : Qt::Unchecked);
  }
  QStringList types = mgr->registeredTypes();
  QStringList stored = prefs != nullptr ? prefs->showMapItemTypes() : QStringList();
  const int width = myListView->columnWidth(myColumn);
  QTreeWidgetItem *others = nullptr;
  for (const QString &type : types)
    if (!mgr->subTypes(type, false, true).isEmpty() || !mgr->parentType(type).isEmpty())
    {
      others = new QTreeWidgetItem(myRootItem);
      others->setText(0, tr("Others"));
      break;
    }
  auto forget = [&stored](const QString &type)
  {
    for (int i = stored.size() - 1; i >= 0; --i)
      if (stored.at(i).compare(type, Qt::CaseInsensitive) == 0)
        stored.removeAt(i);
  };
  int othersVisible = 0;
  for (int i = 0; i < types.size(); ++i)
  {
    const QString type = types.at(i);
    forget(type);
    if (mgr->visibility(type) == KxQMapPrototypeMgr::ALWAYS_OFF || map->isDataLineType(type))
      continue;
    const QStringList subTypes = mgr->subTypes(type, false, true);
    const QString parentType = mgr->parentType(type);
    if (subTypes.isEmpty() && parentType.isEmpty())
    {
      FWETypeCheckListItem *row = addTypeRow(others != nullptr ? others : myRootItem, type, 0);
      if (!row->isHidden())
        ++othersVisible;
      continue;
    }
    if (subTypes.isEmpty())
    {
      if (!types.contains(parentType))
        types.append(parentType);
      continue;
    }
    QString display = mgr->parentPluralDisplay(type);
    auto *parentRow = new QTreeWidgetItem(myRootItem);
    parentRow->setText(0, display.isEmpty() ? type : display);
    int visible = 0;
    for (const QString &sub : subTypes)
    {
      forget(sub);
      if (mgr->visibility(sub) == KxQMapPrototypeMgr::ALWAYS_OFF || map->isDataLineType(sub))
        continue;
      FWETypeCheckListItem *row =
          addTypeRow(parentRow, sub, prefs != nullptr ? prefs->renderHint() : 0);
      if (!row->isHidden())
        ++visible;
    }
    parentRow->setHidden(visible == 0);
    if (visible > 0)
      parentRow->setExpanded(true);
  }
  if (others != nullptr)
  {
    others->setHidden(othersVisible == 0);
    if (othersVisible > 0)
      others->setExpanded(true);
  }
  if (prefs != nullptr)
    for (const QString &type : stored)
      prefs->setShowMapItem(type, false);
  if (myListView->columnWidth(myColumn) > width)
    myListView->setColumnWidth(myColumn, myListView->columnWidth(myColumn) + 6);
  if (myListView->topLevelItemCount() > 0)
  {
    myListView->setCurrentItem(myListView->topLevelItem(0));
    myListView->scrollToItem(myListView->topLevelItem(0));
  }
  myListView->sortItems(0, Qt::AscendingOrder);
  if (prefs != nullptr)
    prefs->blockSignals(false);
  myListView->expandAll();
  myIsAnyTypeOn = isVisibleTypeChecked();
  myIsAnyScanOn = isVisibleScanChecked();
  emit anyTypeSelectionChange(isAnySelected());
}

void FWEMapItemTypesBox::handleItemChanged(QTreeWidgetItem *item, int column)
{
  KXQ_ASSERT_TEXT(column == 0, "column == 0", TYPES_BOX_UNIT);
  // A row's text and icon change it too, before it has a check state.
  if (item == nullptr || !item->data(0, Qt::CheckStateRole).isValid())
    return;
  const bool isOn = item->checkState(0) == Qt::Checked;
  if (item->type() == FWETypeCheckListItem::ROW_TYPE)
    static_cast<FWETypeCheckListItem *>(item)->setOn(isOn);
  else if (item->type() == FWEScanCheckListItem::ROW_TYPE)
    static_cast<FWEScanCheckListItem *>(item)->setOn(isOn);
}

bool FWEMapItemTypesBox::isVisibleTypeChecked()
{
  for (FWETypeCheckListItem *item : myTypeItems)
    if (KXQ_ASSERT_TEXT(item != nullptr, "item != NULL", TYPES_BOX_UNIT) && !item->isHidden() &&
        item->checkState(0) == Qt::Checked)
      return true;
  return false;
}

bool FWEMapItemTypesBox::isVisibleScanChecked()
{
  for (FWEScanCheckListItem *item : myScanItems)
    if (KXQ_ASSERT_TEXT(item != nullptr, "item != NULL", TYPES_BOX_UNIT) && !item->isHidden() &&
        item->checkState(0) == Qt::Checked)
      return true;
  return false;
}

void FWEMapItemTypesBox::setMapItemTypeOn(const QString &mapItemType, bool isOn)
{
  if (!KXQ_ASSERT_TEXT(myMapViewUserPrefsPtr, "myMapViewUserPrefsPtr", TYPES_BOX_UNIT))
    return;
  const bool before = isAnySelected();
  myMapViewUserPrefsPtr->setShowMapItem(mapItemType, isOn);
  myIsAnyTypeOn = isOn || isVisibleTypeChecked();
  if (isAnySelected() != before)
    emit anyTypeSelectionChange(isAnySelected());
}

void FWEMapItemTypesBox::setScanTypeOn(const QString &scanType, bool isOn)
{
  if (!KXQ_ASSERT_TEXT(myMapViewUserPrefsPtr, "myMapViewUserPrefsPtr", TYPES_BOX_UNIT))
    return;
  const bool before = isAnySelected();
  myMapViewUserPrefsPtr->setShowScanType(scanType, isOn);
  myIsAnyScanOn = isOn || isVisibleScanChecked();
  if (isAnySelected() != before)
    emit anyTypeSelectionChange(isAnySelected());
}

void FWEMapItemTypesBox::handleSelectAll()
{
  for (FWETypeCheckListItem *curItem : myTypeItems)
    if (KXQ_ASSERT_TEXT(curItem != nullptr, "curItem != NULL", TYPES_BOX_UNIT) &&
        !curItem->isHidden() && curItem->checkState(0) != Qt::Checked)
      curItem->setCheckState(0, Qt::Checked);
  for (FWEScanCheckListItem *curItem : myScanItems)
    if (KXQ_ASSERT_TEXT(curItem != nullptr, "curItem != NULL", TYPES_BOX_UNIT) &&
        !curItem->isHidden() && curItem->checkState(0) != Qt::Checked)
      curItem->setCheckState(0, Qt::Checked);
}

void FWEMapItemTypesBox::handleClearAll()
{
  for (FWETypeCheckListItem *curItem : myTypeItems)
    if (curItem != nullptr && !curItem->isHidden() && curItem->checkState(0) == Qt::Checked)
      curItem->setCheckState(0, Qt::Unchecked);
  for (FWEScanCheckListItem *curItem : myScanItems)
    if (curItem != nullptr && !curItem->isHidden() && curItem->checkState(0) == Qt::Checked)
      curItem->setCheckState(0, Qt::Unchecked);
}

void FWEMapItemTypesBox::handleShowUserItemsToggled(bool isOn)
{
  if (myMapViewUserPrefsPtr)
    myMapViewUserPrefsPtr->setIncludeUserTypes(isOn);
  const bool before = isAnySelected();
  if (myMapViewUserPrefsPtr)
    myMapViewUserPrefsPtr->blockSignals(true);
  QList<QTreeWidgetItem *> parents;
  for (FWETypeCheckListItem *curItem : myTypeItems)
  {
    if (!KXQ_ASSERT_TEXT(curItem != nullptr, "curItem != NULL", TYPES_BOX_UNIT))
      continue;
    if (curItem->isMapDataItem())
      continue;
    qDebug("FWEMapItemTypesBox::handleHideUserItemsToggled() setting type %s isOn = %i",
           curItem->typeName().toUtf8().constData(), int(isOn));
    QTreeWidgetItem *parent = curItem->parent();
    if (parent != nullptr && !parents.contains(parent))
    {
      if (isOn && parent->isHidden())
        parent->setHidden(false);
      qDebug("FWEMapItemTypesBox::handleHideUserItemsToggled() will check parent type %s",
             parent->text(0).toUtf8().constData());
      parents.append(parent);
    }
    curItem->setHidden(!isOn);
    curItem->setCheckState(0, isOn ? Qt::Checked : Qt::Unchecked);
  }
  for (QTreeWidgetItem *parentItem : parents)
  {
    if (!KXQ_ASSERT_TEXT(parentItem != nullptr, "parentItem != NULL", TYPES_BOX_UNIT))
      continue;
    bool isAnyVisible = false;
    for (int i = 0; i < parentItem->childCount(); ++i)
      isAnyVisible = isAnyVisible || !parentItem->child(i)->isHidden();
    parentItem->setHidden(!isAnyVisible);
    if (isAnyVisible)
      parentItem->setExpanded(true);
  }
  if (myMapViewUserPrefsPtr)
  {
    myMapViewUserPrefsPtr->blockSignals(false);
    myMapViewUserPrefsPtr->notifyObservers();
  }
  myIsAnyTypeOn = isVisibleTypeChecked();
  if (isAnySelected() != before)
    emit anyTypeSelectionChange(isAnySelected());
}

void FWEMapItemTypesBox::handleKeepOverlappingToggled(bool isOn)
{
  if (myMapViewUserPrefsPtr)
    myMapViewUserPrefsPtr->setRemoveOverlapping(!isOn);
}

// ---------------------------------------------------------------- dialog

FWEMapItemTypesDialog::FWEMapItemTypesDialog(const QString &caption, QWidget *sourceWidget,
                                             const char *name, bool modal, Qt::WindowFlags flags)
    : QDialog(sourceWidget, flags), myLegendBox(nullptr), myInsertButton(nullptr),
      myCancelButton(nullptr)
{
  setObjectName(name != nullptr ? QLatin1String(name) : QStringLiteral("FWEMapItemTypesDialog"));
  setModal(modal);
  setWindowTitle(caption);
  setSizeGripEnabled(true);
  auto *layout = new QVBoxLayout(this);
  layout->setSpacing(10);
  myLegendBox = new FWEMapItemTypesBox(sourceWidget, this);
  layout->addWidget(myLegendBox, 2);
  auto *bar = new KxQPushButtonBar(this);
  layout->addWidget(bar, 5);
  myInsertButton = new KxQPushButton(tr("&Insert"), bar->buttonBar());
  myInsertButton->setIcon(KxQEnv::getIt()->icon(QStringLiteral("insert_advanced_commit.png"),
                                                QStringLiteral("insert/")));
  myInsertButton->setIconSize(QSize(22, 22));
  bar->buttonBar()->layout()->addWidget(myInsertButton);
  connect(myInsertButton, SIGNAL(clicked()), this, SLOT(handleInsertClicked()));
  connect(myLegendBox, SIGNAL(anyTypeSelectionChange(bool)), myInsertButton,
          SLOT(setEnabled(bool)));
  myInsertButton->setEnabled(myLegendBox->isAnySelected());
  myCancelButton = new KxQPushButton(tr("&Cancel"), bar->buttonBar());
  bar->buttonBar()->layout()->addWidget(myCancelButton);
  myCancelButton->setDefault(true);
  connect(myCancelButton, SIGNAL(clicked()), this, SLOT(handleCancelClicked()));
  myCancelButton->setMinimumHeight(myInsertButton->sizeHint().height());
  bar->adjustSize();
  bar->setFixedHeight(bar->sizeHint().height());
  adjustSize();
}

FWEMapItemTypesDialog::~FWEMapItemTypesDialog() = default;

void FWEMapItemTypesDialog::handleWindowActivated(QWidget *w)
{
  myLegendBox->handleEditWindowActivated(w);
  myInsertButton->setFocus(Qt::OtherFocusReason);
}

void FWEMapItemTypesDialog::handleInsertClicked()
{
  if (!KXQ_ASSERT_TEXT(myLegendBox != nullptr && myLegendBox->mapInserter() != nullptr,
                       "myLegendBox != NULL && myLegendBox->mapInserter() != NULL",
                       TYPES_DIALOG_UNIT))
    return;
  FWEMapInserter *inserter = myLegendBox->mapInserter();
  inserter->setInsertMode(1);
  inserter->mergeInsert();
  inserter->setInsertMode(0);
}

void FWEMapItemTypesDialog::handleCancelClicked()
{
  if (KXQ_ASSERT_TEXT(myLegendBox != nullptr && myLegendBox->mapInserter() != nullptr,
                      "myLegendBox != NULL && myLegendBox->mapInserter() != NULL",
                      TYPES_DIALOG_UNIT))
    myLegendBox->mapInserter()->setInsertMode(0);
  close();
}
