#include "KxQArgView/KxQConfigBox2.h"

#include "KxQArgModel/KxQArgConfigProxyModel.h"
#include "KxQArgModel/KxQArgDisplay.h"
#include "KxQArgModel/KxQArgModel.h"
#include "KxQArgModel/KxQFilterPriorityProxyModel.h"
#include "KxQArgView/KxQArgTreeView.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPlainText.h"
#include "KxQGui/KxQCheckBox.h"
#include "KxQGui/KxQConfigUserPrefs.h"
#include "KxQGui/KxQListBox.h"
#include "KxQGui/KxQScrollLabel.h"
#include "KxQGui/KxQWidgetTurns.h"
#include "KxQMap/KxQMapData.h"
#include "KxQRobot/KxQConfigData.h"
#include "KxQRobot/KxQRobotToolkit.h"
#include "KxQTree/KxQAbstractIdentityProxyModel.h"

#include <QApplication>
#include <QDebug>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include <mutex>

namespace
{
const char *const UNIT = "KxQArgView/KxQConfigBox2";

QStringList knownCategories()
{
  return QStringList() << "Debug"
                       << "Dominor"
                       << "Robot Interface"
                       << "Robot Operation"
                       << "Robot Physical"
                       << "Security";
}

/// Shows names from robots and files: plain text, never markup.
QLabel *boldLabel(const QString &text, QWidget *parent)
{
  QLabel *label = new QLabel(text, parent);
  KxQ::showAsPlainText(label);
  QFont font = label->font();
  font.setWeight(75);
  label->setFont(font);
  return label;
}

QModelIndex topLevelOf(const QModelIndex &index)
{
  QModelIndex top = index;
  while (top.parent().isValid())
    top = top.parent();
  return top;
}

/// Parameters and sections of a configuration above which the boxes size
/// and rebuild their views a loop turn each, not all in one.
const int MANY_ROWS = 2000;
} // namespace

KxQConfigBox2::KxQConfigBox2(const QString &categoryName, int extraPriority, bool allSections,
                             KxQConfigData *, KxQConfigUserPrefs *prefs, QObject *undoProxyModel,
                             QWidget *parent, const char *name)
    : QWidget(parent), myCategoryName(categoryName), myExtraPriority(extraPriority),
      myIsAllSections(allSections), myPrefs(prefs), myIsExtraPrioritySelected(false),
      myMaxShownPriority(qMax(0, extraPriority - 1)), myCurrentSectionRow(0),
      myIsRowsInserting(false), myRowInsertedTimer(new QTimer(this)), myIsDescPaneOpened(false),
      myUndoProxyModel(qobject_cast<KxQAbstractIdentityProxyModel *>(undoProxyModel)),
      myPriorityFilter(nullptr), myArgConfigProxyModelFilterCategory(nullptr)
{
  if (name != nullptr)
    setObjectName(QString::fromLatin1(name));
  myLayout = new QGridLayout(this);
  myLayout->setContentsMargins(2, 2, 2, 2);
  myLayout->setSpacing(6);
  myLayout->setColumnStretch(3, 3);
  myLayout->setRowStretch(6, 3);
  myLayout->setRowStretch(0, 0);
  myLayout->setColumnMinimumWidth(1, 10);
  myLayout->setRowMinimumHeight(1, 10);

  mySectionListBox = new KxQListBox(this);
  myParamsLabel = boldLabel(tr("Parameters:"), this);
  myLayout->addWidget(boldLabel(tr("Sections:"), this), 2, 0);
  myLayout->addWidget(myParamsLabel, 2, 2);
  myLayout->addWidget(mySectionListBox, 3, 0, 9, 2);

  myMainSplitter = new QSplitter(Qt::Vertical, this);
  myTreeView = new KxQArgTreeView(myMainSplitter);
  myTreeView->header()->setSortIndicator(-1, Qt::AscendingOrder);
  myDescFrame = new QFrame(myMainSplitter);
  myDescFrame->setFrameShape(QFrame::Box);
  myDescFrame->setFrameShadow(QFrame::Sunken);
  QVBoxLayout *descLayout = new QVBoxLayout(myDescFrame);
  descLayout->setContentsMargins(8, 4, 8, 4);
  descLayout->setSpacing(8);
  myNameLabel = boldLabel(QString(), myDescFrame);
  myDescLabel = new KxQScrollLabel(myDescFrame);
  myDescLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  descLayout->addWidget(myNameLabel, 0, Qt::AlignTop);
  descLayout->addWidget(myDescLabel, 3, Qt::AlignTop);
  myMainSplitter->addWidget(myTreeView);
  myMainSplitter->addWidget(myDescFrame);
  myMainSplitter->setSizes(QList<int>() << 10 << 0);
  myLayout->addWidget(myMainSplitter, 3, 2, 9, 9);

  mySecondarySplitter = new QSplitter(Qt::Vertical, this);
  mySecondarySplitter->setContentsMargins(0, 0, 0, 0);
  QWidget *panel = new QWidget(mySecondarySplitter);
  QVBoxLayout *panelLayout = new QVBoxLayout(panel);
  QHBoxLayout *checkRow = new QHBoxLayout();
  const QString level = KxQArgDisplay::getIt()->priorityText(extraPriority) +
                        (extraPriority < 5 ? QStringLiteral("+") : QString());
  myPriorityCheckBox = new KxQCheckBox(tr("Show %1 Parameters").arg(level), panel);
  myPriorityCheckBox->setObjectName(QStringLiteral("ConfigPriorityCheckBox"));
  checkRow->addWidget(myPriorityCheckBox);
  checkRow->addStretch(3);
  panelLayout->addLayout(checkRow);
  panelLayout->addLayout(new QHBoxLayout());
  mySecondarySplitter->addWidget(panel);
  mySecondarySplitter->setCollapsible(0, false);
  mySecondarySplitter->setStretchFactor(0, 10);
  mySecondarySplitter->hide();
  myPriorityCheckBox->hide();
  connect(mySecondarySplitter, &QSplitter::splitterMoved, this, &KxQConfigBox2::splitterMoved);

  connect(myMainSplitter, &QSplitter::splitterMoved, this, &KxQConfigBox2::onMainSplitterMoved);
  connect(mySectionListBox, &QListWidget::itemClicked, this, &KxQConfigBox2::onItemClicked);
  connect(mySectionListBox, &QListWidget::itemSelectionChanged, this,
          &KxQConfigBox2::onItemSelectionChanged);
  connect(myTreeView, &QAbstractItemView::clicked, this, &KxQConfigBox2::onClicked);
  connect(myTreeView, &KxQArgTreeView::dialogSelectionChanged, this,
          &KxQConfigBox2::onDialogSelectionChanged);
  connect(myTreeView, &KxQArgTreeView::paramDescColumnWidthChanged, this,
          &KxQConfigBox2::onParamDescColumnWidthChanged);
  connect(myTreeView, &QTreeView::expanded, this, &KxQConfigBox2::onArgExpanded,
          Qt::UniqueConnection);
  connect(myTreeView->header(), &QHeaderView::sectionResized, myTreeView,
          &KxQArgTreeView::onSectionResized);
  connect(myPriorityCheckBox, &QCheckBox::toggled, this,
          &KxQConfigBox2::handlePriorityCheckBoxToggled);
  if (myUndoProxyModel != nullptr)
    connect(myUndoProxyModel, &KxQAbstractIdentityProxyModel::scrollTo, myTreeView,
            &KxQArgTreeView::onScrollTo);
}

KxQConfigBox2::~KxQConfigBox2()
{
  // The children outlive this part of the box; their last signals must not
  // reach it.
  for (QObject *sender : std::initializer_list<QObject *>{
           mySectionListBox, myTreeView, myTreeView->header(), myMainSplitter, mySecondarySplitter,
           myPriorityCheckBox, myRowInsertedTimer})
    disconnect(sender, nullptr, this, nullptr);
  if (myPriorityFilter != nullptr)
    myPriorityFilter->setSourceModel(nullptr);
}

KxQConfigData *KxQConfigBox2::configData() const
{
  return myConfigDataPtr.data();
}

QString KxQConfigBox2::currentParamName() const
{
  if (myTreeView == nullptr || myTreeView->model() == nullptr ||
      myTreeView->selectionModel() == nullptr)
    return QString();
  const QModelIndex current = myTreeView->currentIndex();
  if (!current.isValid())
    return QString();
  return current.sibling(current.row(), 1).data(Qt::DisplayRole).toString();
}

void KxQConfigBox2::findText(const QString &, int)
{
  qWarning() << "KxQConfigBox2::findText() not yet implemented";
}

// --- attaching data ------------------------------------------------------------

void KxQConfigBox2::setConfigData(KxQConfigData *data)
{
  if (data == myConfigDataPtr.data())
    return;
  if (myConfigDataPtr != nullptr)
    disconnect(myConfigDataPtr, nullptr, this, nullptr);
  const bool wasSelected = myIsExtraPrioritySelected;
  myConfigDataPtr = data;
  if (data != nullptr)
  {
    connect(data, &QAbstractItemModel::rowsAboutToBeInserted, this,
            &KxQConfigBox2::onRowsAboutToBeInserted);
    connect(data, &QAbstractItemModel::rowsInserted, this, &KxQConfigBox2::onRowsInserted);
    connect(data, SIGNAL(searchResultsSelectedChanged(QModelIndex, QString)), this,
            SLOT(onSearchResultsSelectedChanged(QModelIndex, QString)));
    if (data->connectInitialized(this, SLOT(handleInitialized()), nullptr))
      handleInitialized();
    mySectionListBox->setEnabled(true);
    fillSectionList();
    restoreSectionFromPrefs();
    setCurrentSection(myCurrentSectionName);
  }
  else
  {
    mySectionListBox->clear();
  }
  myPriorityCheckBox->setChecked(wasSelected);
  myIsExtraPrioritySelected = wasSelected;
}

bool KxQConfigBox2::isBuiltInTurns(KxQConfigData *data)
{
  if (data == nullptr)
    return false;
  int rows = 0;
  const int categories = data->rowCount();
  for (int i = 0; i < categories && rows <= MANY_ROWS; ++i)
  {
    const QModelIndex category = data->index(i, 0);
    const int sections = data->rowCount(category);
    rows += sections;
    for (int j = 0; j < sections && rows <= MANY_ROWS; ++j)
      rows += data->rowCount(data->index(j, 0, category));
  }
  return rows > MANY_ROWS;
}

void KxQConfigBox2::handleInitialized()
{
  if (!KXQ_ASSERT(myConfigDataPtr, UNIT) || !KXQ_ASSERT(myTreeView, UNIT))
    return;
  // Sizing the columns measures every row: the boxes of a large
  // configuration that is initialised again take a loop turn each.
  if (myTreeView->model() != nullptr && isBuiltInTurns(myConfigDataPtr))
  {
    KxQWidgetTurns::add(this,
                        [this]
                        {
                          if (myConfigDataPtr != nullptr && myConfigDataPtr->isInitialized())
                            attachView();
                        });
    return;
  }
  attachView();
}

void KxQConfigBox2::attachView()
{
  if (!KXQ_ASSERT(myConfigDataPtr, UNIT) || !KXQ_ASSERT(myTreeView, UNIT))
    return;
  KxQConfigData *data = myConfigDataPtr;
  if (myTreeView->model() != nullptr)
    myTreeView->setModel(nullptr);
  // A sizing left unfinished by an earlier attachment ends here.
  myTreeView->endColumnSizing();
  connect(data, &KxQConfigData::saveFailure, this, &KxQConfigBox2::handleSaveFailure,
          Qt::UniqueConnection);
  if (data->robotId() != 0)
  {
    if (KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(data->robotId()))
      connect(toolkit, &KxQRobotToolkit::mapDataLoaded, this, &KxQConfigBox2::handleMapDataLoaded,
              Qt::UniqueConnection);
  }
  if (myArgConfigProxyModelFilterCategory == nullptr)
    myArgConfigProxyModelFilterCategory = new KxQArgConfigProxyModel(this);
  myArgConfigProxyModelFilterCategory->setHideEmptySections(true);
  myCategoryList.clear();
  fillCategoryList();
  myArgConfigProxyModelFilterCategory->setCategoryFilter(myCategoryList, false);
  myArgConfigProxyModelFilterCategory->setSourceModel(data);
  myArgConfigProxyModelFilterCategory->setObjectName(QStringLiteral("Category Filter Proxy"));
  connect(data, SIGNAL(searchResultsSelectedChanged(QModelIndex, QString)),
          myArgConfigProxyModelFilterCategory,
          SLOT(onSearchResultsSelectedChanged(QModelIndex, QString)), Qt::UniqueConnection);
  myTreeView->setModel(myArgConfigProxyModelFilterCategory);
  const int attachment = ++myAttachCount;
  if (!isBuiltInTurns(data))
  {
    myTreeView->resizeColumnsToContents();
    finishAttachView();
    myTreeView->setUpdatesEnabled(true);
    return;
  }
  // Sizing measures every row, column by column: a large configuration's
  // box expands its rows once and sizes a column a loop turn, unseen until
  // it is done.
  myTreeView->setUpdatesEnabled(false);
  myTreeView->beginColumnSizing();
  myTreeView->resizeColumnsToContents(0, 0);
  static const int ranges[][2] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5},
                                  {6, 6}, {7, 7}, {8, 8}, {9, 9}};
  for (const auto &range : ranges)
  {
    const int first = range[0];
    const int last = range[1];
    KxQWidgetTurns::add(this,
                        [this, attachment, first, last]
                        {
                          if (attachment == myAttachCount && myTreeView != nullptr)
                            myTreeView->resizeColumnsToContents(first, last);
                        });
  }
  KxQWidgetTurns::add(this,
                      [this, attachment]
                      {
                        if (attachment != myAttachCount || myTreeView == nullptr)
                          return;
                        myTreeView->endColumnSizing();
                        if (myConfigDataPtr != nullptr)
                          finishAttachView();
                        myTreeView->setUpdatesEnabled(true);
                      });
}

void KxQConfigBox2::finishAttachView()
{
  KxQConfigData *data = myConfigDataPtr;
  if (myPrefs != nullptr && !myCategoryName.isEmpty() && myCategoryName != myPrefs->getCategory())
    setActive(false);
  if (myPriorityFilter == nullptr)
    myPriorityFilter = new KxQFilterPriorityProxyModel(this);
  myPriorityFilter->setPriorityLevel(myMaxShownPriority);
  myPriorityFilter->setSourceModel(myArgConfigProxyModelFilterCategory);
  myPriorityFilter->setObjectName(QStringLiteral("Priority Filter Proxy"));
  if (myUndoProxyModel != nullptr)
  {
    myUndoProxyModel->setSourceModel(myPriorityFilter);
    myTreeView->setModel(myUndoProxyModel);
  }
  else
  {
    myTreeView->setModel(myPriorityFilter);
  }
  showCurrentSection(myCurrentSectionRow);
  QHeaderView *header = myTreeView->header();
  if (header->count() > 0)
  {
    myTreeView->setColumnHidden(2, true);
    myTreeView->setColumnHidden(9, true);
    myTreeView->setColumnHidden(1, true);
  }
  myTreeView->setColumnHidden(3, true);
  myTreeView->setColumnHidden(5, !data->canRequestDefaults());
  header->setStretchLastSection(false);
  header->setSectionResizeMode(QHeaderView::Interactive);
  if (header->count() > KxQArgModel::DESCRIPTION_COLUMN)
    header->setSectionResizeMode(KxQArgModel::DESCRIPTION_COLUMN, QHeaderView::Stretch);
  header->setSectionsMovable(false);
  myTreeView->setSortingEnabled(true);
  myTreeView->header()->setSortIndicator(-1, Qt::AscendingOrder);
  setEnabled(true);
}

// --- lists ----------------------------------------------------------------------

void KxQConfigBox2::fillCategoryList()
{
  if (!myCategoryList.isEmpty())
    return;
  if (!myCategoryName.isEmpty())
    myCategoryList << myCategoryName;
  else
    myCategoryList = knownCategories();
}

void KxQConfigBox2::fillSectionList()
{
  mySectionListBox->clear();
  KxQConfigData *data = myConfigDataPtr;
  if (data == nullptr)
    return;
  std::lock_guard<KxQDataSubject> guard(*data);
  const QStringList names = data->sectionNames(QString());
  // The first section of each name, as a search by name finds it, from one
  // pass over the sections.
  QHash<QString, QModelIndex> sections;
  const int categories = data->rowCount();
  for (int i = 0; i < categories; ++i)
  {
    const QModelIndex category = data->index(i, 0);
    const int rows = data->rowCount(category);
    for (int j = 0; j < rows; ++j)
    {
      const QModelIndex section = data->index(j, 1, category);
      if (!section.isValid())
        continue;
      const QString name = section.data(Qt::DisplayRole).toString();
      if (!sections.contains(name))
        sections.insert(name, section);
    }
  }
  QStringList candidates;
  for (const QString &sectionName : names)
  {
    if (!KXQ_ASSERT(!KxQ::isStringEmpty(sectionName), UNIT))
      continue;
    const QModelIndex section = sections.value(sectionName);
    if (!section.isValid() || data->rowCount(section.sibling(section.row(), 0)) == 0)
      continue;
    const bool isInCategory = myCategoryName.isEmpty()
                                  ? myIsAllSections
                                  : section.parent()
                                            .sibling(section.parent().row(), 0)
                                            .data()
                                            .toString()
                                            .compare(myCategoryName, Qt::CaseInsensitive) == 0;
    if (isInCategory)
      candidates << sectionName;
  }
  const QHash<QString, bool> editable = data->areSectionsEditable(candidates);
  QStringList listed;
  for (const QString &sectionName : candidates)
    if (editable.value(sectionName, false))
      listed << sectionName;
  mySectionPositions.clear();
  for (int i = 0; i < listed.size(); ++i)
    mySectionPositions.insert(listed.at(i), i);
  QStringList sorted = listed;
  std::sort(sorted.begin(), sorted.end());
  for (const QString &sectionName : sorted)
  {
    const QModelIndex section = sections.value(sectionName);
    const QString display =
        section.sibling(section.row(), KxQArgModel::DISPLAY_NAME_COLUMN).data().toString();
    mySectionListBox->addItem(display.isEmpty() ? sectionName : display);
  }
}

QListWidgetItem *KxQConfigBox2::findItem(const QString &text) const
{
  const QList<QListWidgetItem *> items = mySectionListBox->findItems(text, Qt::MatchExactly);
  return items.isEmpty() ? nullptr : items.first();
}

// --- sections -------------------------------------------------------------------

void KxQConfigBox2::onItemClicked(QListWidgetItem *item)
{
  if (!KXQ_ASSERT(mySectionListBox != NULL, UNIT))
    return;
  KxQConfigData *data = myConfigDataPtr;
  if (!KXQ_ASSERT(myConfigDataPtr, UNIT))
  {
    if (QListWidgetItem *current = findItem(myCurrentSectionName))
      mySectionListBox->setCurrentItem(current);
    mySectionListBox->setEnabled(false);
    return;
  }
  if (item == nullptr && mySectionListBox->count() > 0)
    item = mySectionListBox->item(0);
  if (item != nullptr)
  {
    const QString section = data->sectionNameOf(item->text());
    if (section == myCurrentSectionName)
      return;
    setCurrentSection(section);
    myCurrentSectionRow = mySectionPositions.value(section, 0);
    showCurrentSection(myCurrentSectionRow);
    giveFocus(mySectionListBox);
  }
  else
  {
    giveFocus(myTreeView);
  }
  if (myPrefs != nullptr && myPrefs->isRestoreDialogSettings())
  {
    myPrefs->setSection(myCategoryName, myCurrentSectionName);
    myPrefs->saveState();
  }
}

void KxQConfigBox2::onItemSelectionChanged()
{
  const QList<QListWidgetItem *> selected = mySectionListBox->selectedItems();
  onItemClicked(selected.isEmpty() ? nullptr : selected.first());
}

void KxQConfigBox2::giveFocus(QWidget *widget)
{
  if (isVisible() && QApplication::focusWidget() != nullptr)
    widget->setFocus(Qt::OtherFocusReason);
}

void KxQConfigBox2::setCurrentSection(const QString &sectionName)
{
  myCurrentSectionName = sectionName;
  if (sectionName.isEmpty())
  {
    myParamsLabel->setText(tr("Parameters:"));
    return;
  }
  const QString display =
      myConfigDataPtr != nullptr ? myConfigDataPtr->sectionDisplayNameOf(sectionName) : sectionName;
  myParamsLabel->setText(tr("Parameters for '%1':").arg(display));
}

void KxQConfigBox2::showCurrentSection(int row)
{
  if (!KXQ_ASSERT(myConfigDataPtr && (myTreeView != NULL), UNIT))
    return;
  KxQConfigData *data = myConfigDataPtr;
  QModelIndex categoryRow;
  if (!myCategoryName.isEmpty())
    categoryRow = data->findChildIndex(myCategoryName, QModelIndex());
  else if (!myCurrentSectionName.isEmpty())
    categoryRow = data->findSectionIndex(myCurrentSectionName, 1).parent();
  QModelIndex categoryView;
  QModelIndex sectionView;
  if (categoryRow.isValid() && myTreeView->model() != nullptr)
  {
    categoryView = myTreeView->mapFromArgModel(categoryRow);
    if (!myCurrentSectionName.isEmpty())
      sectionView = myTreeView->mapFromArgModel(
          data->findChildIndex(myCurrentSectionName, categoryRow.sibling(categoryRow.row(), 0)));
    else if (categoryView.isValid())
      sectionView = myTreeView->model()->index(row, 0, categoryView.sibling(categoryView.row(), 0));
  }
  if (sectionView.isValid())
    myTreeView->setRootIndex(sectionView.sibling(sectionView.row(), 0));
  else if (categoryView.isValid())
    myTreeView->setRootIndex(categoryView.sibling(categoryView.row(), 0));
  showSelectedOrFirstParam(sectionView.isValid() ? sectionView.sibling(sectionView.row(), 0)
                                                 : sectionView);
}

void KxQConfigBox2::showSelectedOrFirstParam(const QModelIndex &sectionIndex)
{
  if (myTreeView->model() == nullptr)
    return;
  QModelIndex target;
  const QModelIndexList selected = myTreeView->selectionModel() != nullptr
                                       ? myTreeView->selectionModel()->selectedIndexes()
                                       : QModelIndexList();
  if (!selected.isEmpty() && selected.first().parent() == sectionIndex)
    target = selected.first().sibling(selected.first().row(), 0);
  else
    target = myTreeView->model()->index(0, 0, sectionIndex);
  onClicked(target);
}

bool KxQConfigBox2::onClicked(QModelIndex clickedIndex)
{
  if (!KXQ_ASSERT(clickedIndex.isValid() == true, UNIT))
  {
    myNameLabel->setText(QString());
    myDescLabel->setText(QString());
    return false;
  }
  const QString name =
      clickedIndex.sibling(clickedIndex.row(), 1).data(Qt::DisplayRole).toString().trimmed();
  myNameLabel->setText(name);
  // Descriptions come from robots and files: shown as plain text.
  myDescLabel->setPlainText(
      clickedIndex.sibling(clickedIndex.row(), 8).data(Qt::DisplayRole).toString());
  return !name.isEmpty();
}

void KxQConfigBox2::handleArgSelected(QString name, QString desc, QString, QString, QString,
                                      QString)
{
  myDescLabel->setPlainText(desc);
  myNameLabel->setText(name.trimmed());
}

void KxQConfigBox2::handleArgSelectionCleared()
{
  myDescLabel->clear();
  myNameLabel->clear();
}

void KxQConfigBox2::onDialogSelectionChanged(QItemSelection selected, QItemSelection)
{
  if (!selected.indexes().isEmpty())
    onClicked(selected.indexes().first());
}

void KxQConfigBox2::onArgExpanded(QModelIndex index)
{
  if (!KXQ_ASSERT(myTreeView != NULL, UNIT) || !KXQ_ASSERT(index.isValid(), UNIT))
    return;
  if (!index.parent().isValid() || index == myTreeView->rootIndex())
    return;
  const int count = index.model()->rowCount(index);
  for (int i = 0; i < count; ++i)
  {
    const QModelIndex child = index.model()->index(i, 0, index);
    if (!KXQ_ASSERT_TEXT(child.isValid(), "childIndex.isValid()", UNIT))
      continue;
    myTreeView->expand(child);
  }
}

// --- description pane -----------------------------------------------------------

void KxQConfigBox2::onParamDescColumnWidthChanged(int newWidth)
{
  if (myIsDescPaneOpened)
    return;
  if (newWidth > KxQArgTreeView::DESC_WRAP_THRESHOLD)
  {
    myMainSplitter->setSizes(QList<int>() << 100 << 0);
    return;
  }
  if (myNameLabel->text().trimmed().isEmpty() && myTreeView->model() != nullptr)
  {
    const QModelIndex root = myTreeView->rootIndex();
    if (!root.isValid() || !onClicked(myTreeView->model()->index(0, 0, root)))
    {
      myMainSplitter->setSizes(QList<int>() << 100 << 0);
      return;
    }
  }
  const QList<int> sizes = myMainSplitter->sizes();
  if (sizes.size() == 2 && sizes.at(1) == 0)
  {
    const int s = sizes.at(0);
    myMainSplitter->setSizes(QList<int>() << s - s / 3 << s / 3);
  }
}

void KxQConfigBox2::checkParamDescColumnWidth()
{
  int w = myTreeView->columnWidth(KxQArgModel::DESCRIPTION_COLUMN);
  if (w > myTreeView->width())
    w = KxQArgTreeView::DESC_WRAP_THRESHOLD - 1;
  onParamDescColumnWidthChanged(w);
}

void KxQConfigBox2::onMainSplitterMoved(int, int spliterId)
{
  if (spliterId == 1)
    myIsDescPaneOpened = myMainSplitter->sizes().value(1) > 0;
}

// --- priority and activation ---------------------------------------------------

void KxQConfigBox2::handlePriorityCheckBoxToggled(bool isOn)
{
  const int maximum = isOn ? 5 : qMax(0, myExtraPriority - 1);
  if (maximum == myMaxShownPriority)
    return;
  if (myPriorityFilter != nullptr)
  {
    myArgConfigProxyModelFilterCategory->setCategoryFilter(QStringList(), true);
    myPriorityFilter->setPriorityLevel(maximum);
    myMaxShownPriority = maximum;
    myArgConfigProxyModelFilterCategory->setCategoryFilter(myCategoryList, false);
    showCurrentSection(myCurrentSectionRow);
  }
  else
  {
    myMaxShownPriority = maximum;
  }
  if (myPrefs != nullptr)
  {
    myPrefs->setExtraPrioritySelected(myCategoryName, isOn);
    myPrefs->saveState();
  }
  myIsExtraPrioritySelected = isOn;
  emit priorityChanged(isOn);
  checkParamDescColumnWidth();
}

void KxQConfigBox2::setActive(bool active)
{
  if (!KXQ_ASSERT(myArgConfigProxyModelFilterCategory != NULL, UNIT) ||
      !KXQ_ASSERT(mySectionListBox != NULL, UNIT))
    return;
  if (active)
    fillCategoryList();
  else
    myCategoryList.clear();
  myArgConfigProxyModelFilterCategory->setCategoryFilter(myCategoryList, !active);
  if (myCurrentSectionName.isEmpty() || myConfigDataPtr == nullptr)
  {
    showCurrentSection(0);
  }
  else if (QListWidgetItem *item =
               findItem(myConfigDataPtr->sectionDisplayNameOf(myCurrentSectionName)))
  {
    myCurrentSectionName.clear();
    onItemClicked(item);
  }
  else
  {
    showCurrentSection(0);
  }
  if (active)
    checkParamDescColumnWidth();
}

void KxQConfigBox2::restoreSectionFromPrefs()
{
  KxQConfigData *data = myConfigDataPtr;
  if (data == nullptr || myPrefs == nullptr || !data->isInitialized())
    return;
  myIsExtraPrioritySelected = myPrefs->isExtraPrioritySelected(myCategoryName);
  if (!myPrefs->isRestoreDialogSettings())
    return;
  const QString section = myPrefs->getSection(myCategoryName);
  if (section.isEmpty())
    return;
  std::lock_guard<KxQDataSubject> guard(*data);
  if (data->isModelEmpty())
    return;
  const QModelIndex row = data->findSectionIndex(section, 1);
  const QModelIndex parent = row.parent();
  if (!parent.isValid())
    return;
  if (!myCategoryName.isEmpty() &&
      parent.sibling(parent.row(), 0).data().toString() != myCategoryName)
    return;
  QListWidgetItem *item = findItem(data->sectionDisplayNameOf(section));
  if (item != nullptr)
    mySectionListBox->setCurrentItem(item);
  onItemClicked(item);
}

// --- insertion bursts ------------------------------------------------------------

void KxQConfigBox2::onRowsAboutToBeInserted(QModelIndex, int, int)
{
  if (!KXQ_ASSERT(myRowInsertedTimer != NULL, UNIT))
    return;
  if (myIsRowsInserting)
  {
    myRowInsertedTimer->start(1000);
    return;
  }
  myIsRowsInserting = true;
  if (myArgConfigProxyModelFilterCategory != nullptr)
    myArgConfigProxyModelFilterCategory->setCategoryFilter(QStringList(), true);
  myRowInsertedTimer->setSingleShot(true);
  connect(myRowInsertedTimer, &QTimer::timeout, this, &KxQConfigBox2::onRowTimerExpired,
          Qt::UniqueConnection);
  myRowInsertedTimer->stop();
  myRowInsertedTimer->start(1000);
}

void KxQConfigBox2::onRowsInserted(QModelIndex, int, int) {}

void KxQConfigBox2::onRowTimerExpired()
{
  // The boxes of a tab box end their bursts together: each rebuilds in a
  // loop turn of its own.
  KxQWidgetTurns::add(this,
                      [this]
                      {
                        fillSectionList();
                        restoreSectionFromPrefs();
                        fillCategoryList();
                        if (myArgConfigProxyModelFilterCategory != nullptr)
                        {
                          myArgConfigProxyModelFilterCategory->setHideEmptySections(true);
                          myArgConfigProxyModelFilterCategory->setCategoryFilter(myCategoryList,
                                                                                 false);
                        }
                        showCurrentSection(myCurrentSectionRow);
                        myIsRowsInserting = false;
                      });
}

// --- search results, selection, save failures ------------------------------------

void KxQConfigBox2::onSearchResultsSelectedChanged(QModelIndex index, QString searchString)
{
  if (!KXQ_ASSERT(myConfigDataPtr != nullptr, UNIT))
    return;
  if (!index.isValid())
  {
    showSearchResult(index, searchString);
    return;
  }
  const QModelIndex top = topLevelOf(index);
  const QString category = top.sibling(top.row(), 0).data().toString();
  QModelIndex second = index;
  while (second.parent().isValid() && second.parent().parent().isValid())
    second = second.parent();
  const QString section =
      second.parent().isValid() ? second.sibling(second.row(), 0).data().toString() : QString();
  if (!myCategoryName.isEmpty() && myCategoryName == category)
    emit searchResultsSelectedChanged(index, category, section);
  const QModelIndex viewIndex = mapFromConfigData(index);
  if (KXQ_ASSERT_TEXT(viewIndex.isValid(), "uIndex.isValid()", UNIT))
    showSearchResult(viewIndex, searchString);
}

void KxQConfigBox2::showSearchResult(const QModelIndex &viewIndex, const QString &searchString)
{
  if (myTreeView->model() == nullptr)
    return;
  if (viewIndex.isValid())
    myTreeView->setSelectionBehavior(QAbstractItemView::SelectRows);
  myTreeView->model()->setData(viewIndex, searchString, 272);
}

QModelIndex KxQConfigBox2::mapFromConfigData(const QModelIndex &index)
{
  if (myArgConfigProxyModelFilterCategory == nullptr || myPriorityFilter == nullptr)
    return QModelIndex();
  const QModelIndex configIndex = myArgConfigProxyModelFilterCategory->mapFromSource(index);
  if (!KXQ_ASSERT(configIndex.isValid(), UNIT))
    return QModelIndex();
  const QModelIndex prioIndex = myPriorityFilter->mapFromSource(configIndex);
  if (!KXQ_ASSERT(prioIndex.isValid(), UNIT))
    return QModelIndex();
  if (myUndoProxyModel == nullptr)
    return prioIndex;
  const QModelIndex undoIndex = myUndoProxyModel->mapFromSource(prioIndex);
  if (!KXQ_ASSERT(undoIndex.isValid(), UNIT))
    return QModelIndex();
  return undoIndex;
}

void KxQConfigBox2::showSectionItem(QListWidgetItem *item, const QString &sectionName)
{
  setCurrentSection(QString());
  mySectionListBox->setCurrentItem(item);
  onItemClicked(item);
  setCurrentSection(sectionName);
  emit parameterErrorHighlighted(myCategoryName);
}

void KxQConfigBox2::showFirstSection()
{
  if (mySectionListBox->count() == 0)
  {
    setCurrentSection(QString());
    return;
  }
  QListWidgetItem *first = mySectionListBox->item(0);
  mySectionListBox->setCurrentItem(first);
  onItemClicked(first);
  if (myConfigDataPtr != nullptr)
    setCurrentSection(myConfigDataPtr->sectionNameOf(first->text()));
}

void KxQConfigBox2::selectIndex(const QModelIndex &configIndex, const QString &sectionName)
{
  if (!KXQ_ASSERT(myConfigDataPtr != nullptr, UNIT) || mySectionListBox == nullptr)
    return;
  QListWidgetItem *item = findItem(myConfigDataPtr->sectionDisplayNameOf(sectionName));
  if (item == nullptr)
  {
    showFirstSection();
    return;
  }
  showSectionItem(item, sectionName);
  myTreeView->setSelectionBehavior(QAbstractItemView::SelectRows);
  const QModelIndex viewIndex = myTreeView->mapFromArgModel(configIndex);
  if (myTreeView->selectionModel() != nullptr)
    myTreeView->selectionModel()->select(viewIndex, QItemSelectionModel::ClearAndSelect |
                                                        QItemSelectionModel::Rows);
  myTreeView->scrollTo(viewIndex, QAbstractItemView::PositionAtCenter);
}

void KxQConfigBox2::selectSection(const QString &sectionName)
{
  if (myConfigDataPtr == nullptr)
    return;
  const QModelIndex configIndex = myConfigDataPtr->findSectionIndex(sectionName, 1);
  if (KXQ_ASSERT(configIndex.isValid(), UNIT))
    selectIndex(configIndex, sectionName);
}

void KxQConfigBox2::selectParameter(const QString &name, const QString &userText,
                                    const QString &paramPathText)
{
  if (mySectionListBox == nullptr || myTreeView == nullptr || myConfigDataPtr == nullptr)
    return;
  if (!KXQ_ASSERT((myTreeView->model() != NULL) && (myTreeView->selectionModel() != NULL), UNIT))
    return;
  if (QListWidgetItem *item = findItem(myConfigDataPtr->sectionDisplayNameOf(userText)))
    mySectionListBox->setCurrentItem(item);
  const QModelIndex argIndex = myConfigDataPtr->findArgIndex(name, paramPathText);
  myTreeView->selectionModel()->setCurrentIndex(myTreeView->mapFromArgModel(argIndex),
                                                QItemSelectionModel::SelectCurrent);
}

void KxQConfigBox2::handleSaveFailure(QString paramName, QString extraInfo)
{
  qDebug() << "KxQConfigBox2::handleSaveFailure()" << paramName << "extraInfo =" << extraInfo;
  if (!KXQ_ASSERT((myTreeView != NULL) && (myConfigDataPtr) && (myTreeView->model() != NULL) &&
                      (myTreeView->selectionModel() != NULL),
                  UNIT))
    return;
  KxQConfigData *data = myConfigDataPtr;
  const QString lookup = extraInfo == QLatin1String("Error processing") ? QString() : paramName;
  QModelIndex argIndex;
  QString section;
  if (!lookup.isEmpty())
    argIndex = data->findArgIndex(lookup, QString());
  if (argIndex.isValid())
  {
    if (data->categoryNameForIndex(argIndex) != myCategoryName)
      return;
    section = data->sectionNameForIndex(argIndex);
    if (!KXQ_ASSERT(!KxQ::isStringEmpty(section), UNIT))
      return;
    const int priority = argIndex.data(KxQArgModel::PRIORITY_ROLE).toInt();
    if (myPriorityCheckBox != nullptr && myMaxShownPriority < priority)
    {
      const bool wasBlocked = myPriorityCheckBox->blockSignals(true);
      myPriorityCheckBox->setChecked(true);
      myPriorityCheckBox->blockSignals(wasBlocked);
      handlePriorityCheckBoxToggled(true);
    }
  }
  if (mySectionListBox != nullptr)
  {
    if (QListWidgetItem *item = findItem(data->sectionDisplayNameOf(section)))
      showSectionItem(item, section);
    else
      showFirstSection();
  }
  myTreeView->selectionModel()->setCurrentIndex(
      argIndex.isValid() ? myTreeView->mapFromArgModel(argIndex) : QModelIndex(),
      QItemSelectionModel::SelectCurrent);
}

// --- map data, editing, sizes ------------------------------------------------------

void KxQConfigBox2::handleMapDataLoaded(const QString &, bool)
{
  if (myConfigDataPtr == nullptr || myConfigDataPtr->robotId() == 0)
    return;
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(myConfigDataPtr->robotId());
  KxQMapData *mapData = toolkit != nullptr ? toolkit->getMapData() : nullptr;
  if (mapData != nullptr && mapData->connectInitialized(this, SLOT(handleMapDataInit()), nullptr))
    handleMapDataInit();
}

void KxQConfigBox2::handleMapDataInit()
{
  if (!KXQ_ASSERT((myTreeView != NULL) && (myTreeView->selectionModel() != NULL), UNIT))
    return;
  const QModelIndex current = myTreeView->currentIndex();
  if (!current.isValid())
    return;
  myTreeView->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::SelectCurrent);
  myTreeView->selectionModel()->setCurrentIndex(current, QItemSelectionModel::SelectCurrent);
}

bool KxQConfigBox2::setDataAtIndex(const QModelIndex &configIndex, const QVariant &value, int role)
{
  if (!KXQ_ASSERT(myUndoProxyModel != NULL, UNIT))
    return false;
  const QModelIndex undoIndex = mapFromConfigData(configIndex);
  if (!KXQ_ASSERT(undoIndex.isValid(), UNIT))
    return false;
  return myUndoProxyModel->setData(undoIndex, value, role);
}

void KxQConfigBox2::refreshSearchResults()
{
  if (myArgConfigProxyModelFilterCategory == nullptr)
    return;
  myArgConfigProxyModelFilterCategory->setCategoryFilter(QStringList(), true);
  myArgConfigProxyModelFilterCategory->setCategoryFilter(myCategoryList, false);
  showCurrentSection(myCurrentSectionRow);
}

void KxQConfigBox2::setEditable(bool isEditable)
{
  if (!KXQ_ASSERT((myTreeView != NULL) && (myTreeView->model() != NULL), UNIT))
    return;
  myTreeView->model()->setData(QModelIndex(), isEditable, KxQArgModel::EDITABLE_ROLE);
}

int KxQConfigBox2::sectionListWidth() const
{
  return mySectionListBox->sizeHint().width();
}

void KxQConfigBox2::setSectionListMinimumWidth(int width)
{
  mySectionListBox->setMinimumWidth(width);
}

QList<int> KxQConfigBox2::splitterSizes() const
{
  return mySecondarySplitter->sizes();
}

void KxQConfigBox2::setSplitterSizes(const QList<int> &sizes)
{
  mySecondarySplitter->setSizes(sizes);
}
