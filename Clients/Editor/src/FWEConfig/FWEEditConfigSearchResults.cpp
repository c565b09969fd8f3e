#include "FWEConfig/FWEEditConfigSearchResults.h"

#include "FWEConfig/FWEEditConfigSearchOptions.h"
#include "FWEConfig/FWEEditConfigWindow.h"
#include "FWECore/FWEMainWindowServices.h"
#include "KxQArgModel/KxQArgConfigSearchResultProxyModel.h"
#include "KxQArgModel/KxQArgDeleteMatchedStringDataVisitor.h"
#include "KxQArgModel/KxQArgFindMatchedStringDataVisitor.h"
#include "KxQArgModel/KxQArgFindParamNameVisitor.h"
#include "KxQArgModel/KxQArgModel.h"
#include "KxQArgView/KxQArgTreeView.h"
#include "KxQCore/KxQArgMatchedStringData.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQRobot/KxQConfigData.h"

#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

namespace
{
const char *UNIT = "src/FWEConfig/FWEEditConfigSearchResults";
}

FWEEditConfigSearchResults::FWEEditConfigSearchResults(KxQConfigData *configData, QWidget *parent)
    : FWEEditSearchResultsBase(parent)
{
  setObjectName(QStringLiteral("FWEEditConfigSearchResults"));
  setWindowTitle(tr("Form"));
  resize(400, 300);
  QVBoxLayout *layout = new QVBoxLayout(this);
  layout->setObjectName(QStringLiteral("verticalLayout"));
  layout->setContentsMargins(0, 10, 0, 0);
  myResultsLabel = new QLabel(tr("[Results]"), this);
  myResultsLabel->setObjectName(QStringLiteral("resultsLabel"));
  myResultsLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  layout->addWidget(myResultsLabel);
  myResultsContainer = new QWidget(this);
  myResultsContainer->setObjectName(QStringLiteral("resultsContainer"));
  QVBoxLayout *inner = new QVBoxLayout(myResultsContainer);
  inner->setObjectName(QStringLiteral("verticalLayout_2"));
  inner->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(myResultsContainer);
  myTreeView = createTreeView();
  inner->addWidget(myTreeView);
  connect(myTreeView, &KxQArgTreeView::dialogSelectionChanged, this,
          &FWEEditConfigSearchResults::onDialogSelectionChanged);
  setConfigData(configData);
}

FWEEditConfigSearchResults::~FWEEditConfigSearchResults()
{
  // The children go after this part of the pane: they must not call it.
  if (myTreeView != nullptr)
    disconnect(myTreeView, nullptr, this, nullptr);
  if (!myProxyModel.isNull())
    disconnect(myProxyModel.data(), nullptr, this, nullptr);
  if (!myConfigDataPtr.isNull())
    disconnect(myConfigDataPtr.data(), nullptr, this, nullptr);
}

KxQArgTreeView *FWEEditConfigSearchResults::createTreeView()
{
  KxQArgTreeView *view = new KxQArgTreeView(this);
  connect(view->header(), &QHeaderView::sectionResized, view, &KxQArgTreeView::onSectionResized);
  return view;
}

void FWEEditConfigSearchResults::setConfigData(KxQConfigData *configData)
{
  if (configData == myConfigDataPtr.data() && (configData == nullptr || !myProxyModel.isNull()))
    return;
  if (!myConfigDataPtr.isNull())
    disconnect(myConfigDataPtr.data(), nullptr, this, nullptr);
  myConfigDataPtr = configData;
  if (configData == nullptr)
    return;
  if (!myProxyModel.isNull())
    myProxyModel->deleteLater();
  myProxyModel = new KxQArgConfigSearchResultProxyModel(this);
  myProxyModel->setObjectName(QStringLiteral("ConfigSearchResultsProxyModel"));
  myProxyModel->setSourceModel(configData);
  connect(myProxyModel.data(), &KxQArgConfigSearchResultProxyModel::setDataFromDialog, this,
          &FWEEditConfigSearchResults::onSetDataFromDialog);
  myTreeView->setModel(myProxyModel.data());
  if (myTreeView->header()->count() > 0)
    for (int column : {2, 9, 7, 6, 3, 1})
      myTreeView->hideColumn(column);
  if (configData->connectInitialized(this, SLOT(handleInitialized()), nullptr))
    handleInitialized();
}

void FWEEditConfigSearchResults::handleInitialized()
{
  if (!KXQ_ASSERT_TEXT(myConfigDataPtr, "myConfigDataPtr", UNIT))
    return;
  connect(myConfigDataPtr.data(), &KxQConfigData::configChanged, this,
          &FWEEditConfigSearchResults::handleConfigChanged, Qt::UniqueConnection);
  connect(myConfigDataPtr.data(), &KxQConfigData::saveSuccess, this,
          &FWEEditConfigSearchResults::handleSaveSuccess, Qt::UniqueConnection);
  handleConfigChanged();
}

void FWEEditConfigSearchResults::handleBeginSearch()
{
  if (!KXQ_ASSERT_TEXT(myTreeView != NULL, "myTreeView != NULL", UNIT) ||
      !KXQ_ASSERT_TEXT(myTreeView->selectionModel() != NULL, "myTreeView->selectionModel() != NULL",
                       UNIT))
    return;
  window()->setCursor(Qt::WaitCursor);
  myTreeView->selectionModel()->clearSelection();
  myResultsLabel->setText(tr("Searching..."));
}

void FWEEditConfigSearchResults::handleFindText(const QString &subString, int flags,
                                                bool isExpertParamsChecked)
{
  myFlags = flags;
  if (myTreeView == nullptr || myConfigDataPtr.isNull() || myProxyModel.isNull())
    return;
  mySearchString = subString;
  KxQArgDeleteMatchedStringDataVisitor remove;
  myConfigDataPtr->visit(&remove);
  myProxyModel->findText(subString, flags, isExpertParamsChecked);
  myTreeView->expandAll();
  myTreeView->resizeColumnToContents(1);
  myTreeView->resizeColumnToContents(0);
  myMatches.clear();
  myCurrentPos = -1;
  myLastPos = -1;
  QString text;
  if ((flags & FWEEditConfigSearchOptions::SHOW_ALL_NON_DEFAULT) != 0)
  {
    const int count = myProxyModel->matchedParamCount();
    text = count == 0   ? tr("No results.")
           : count == 1 ? tr("Found 1 parameter:")
                        : tr("Found %1 parameters:").arg(count);
  }
  else
  {
    KxQArgFindMatchedStringDataVisitor collect;
    myConfigDataPtr->visit(&collect);
    myMatches = collect.getMatchedStringDataList();
    myLastPos = myMatches.size() - 1;
    const int params = collect.getMatchedArgCount();
    text = params == 0 ? tr("No results.")
           : params == 1
               ? tr("Found %1 result in 1 parameter:").arg(myMatches.size())
               : tr("Found %1 results in %2 parameters:").arg(myMatches.size()).arg(params);
  }
  myResultsLabel->setText(text);
  window()->setCursor(Qt::ArrowCursor);
  emit searchResultsChanged();
  myProxyModel->setData(QModelIndex(), mySearchString, KxQArgModel::SEARCH_SELECTED_ROLE);
}

bool FWEEditConfigSearchResults::isSameRow(const KxQArgMatchedStringData *a,
                                           const KxQArgMatchedStringData *b)
{
  return a != nullptr && b != nullptr && a->myParent == b->myParent && a->myRow == b->myRow;
}

bool FWEEditConfigSearchResults::canGoToNext(int flags)
{
  if (myTreeView == nullptr)
    return false;
  if ((flags & FWEEditConfigSearchOptions::STEP_RESULTS) != 0)
    return myCurrentPos < myLastPos;
  if ((flags & FWEEditConfigSearchOptions::STEP_ROWS) != 0)
  {
    if (myCurrentPos < 0)
      return !myMatches.isEmpty();
    if (myCurrentPos >= myLastPos || myCurrentPos >= myMatches.size())
      return false;
    for (int i = myCurrentPos + 1; i < myMatches.size(); ++i)
      if (!isSameRow(myMatches.at(i), myMatches.at(myCurrentPos)))
        return true;
  }
  return false;
}

bool FWEEditConfigSearchResults::canGoToPrevious(int flags)
{
  if (myTreeView == nullptr)
    return false;
  if ((flags & FWEEditConfigSearchOptions::STEP_RESULTS) != 0)
    return myCurrentPos > 0;
  if ((flags & FWEEditConfigSearchOptions::STEP_ROWS) != 0)
  {
    if (myCurrentPos <= 0 || myCurrentPos >= myMatches.size())
      return false;
    for (int i = myCurrentPos - 1; i >= 0; --i)
      if (!isSameRow(myMatches.at(i), myMatches.at(myCurrentPos)))
        return true;
  }
  return false;
}

QModelIndex FWEEditConfigSearchResults::stepTo(bool isForward, bool isByRow)
{
  if (!KXQ_ASSERT_TEXT(myMatches.count() != 0, "myMatchedStringDataList->count() != 0", UNIT))
    return QModelIndex();
  const KxQArgMatchedStringData *rowOf = nullptr;
  const bool hasCurrent = isForward ? myCurrentPos >= 0 : myCurrentPos >= 1;
  if (hasCurrent && myCurrentPos < myMatches.size())
  {
    KxQArgMatchedStringData *current = myMatches.at(myCurrentPos);
    if (!KXQ_ASSERT_TEXT(current != NULL, "dataP != NULL", UNIT))
      return QModelIndex();
    current->myIsCurrent = false;
    current->myIsWholeRow = false;
    rowOf = current;
  }
  const int step = isForward ? 1 : -1;
  auto inRange = [&](int pos) { return pos >= 0 && pos <= myLastPos; };
  int pos = myCurrentPos + step;
  if (!inRange(pos))
    pos = qBound(0, pos, myLastPos);
  if (isByRow && rowOf != nullptr)
    while (isSameRow(myMatches.at(pos), rowOf) && inRange(pos + step))
      pos += step;
  KxQArgMatchedStringData *data = myMatches.at(pos);
  if (data != nullptr && !data->myParent.isValid() && data->myIndex.isValid() == false)
  {
    if (!inRange(pos + step))
    {
      KXQ_ASSERT_TEXT(false, "dataP != NULL", UNIT);
      return QModelIndex();
    }
    pos += step;
    data = myMatches.at(pos);
  }
  myCurrentPos = pos;
  if (!KXQ_ASSERT_TEXT(data != NULL, "dataP != NULL", UNIT))
    return QModelIndex();
  data->myIsCurrent = true;
  if (isByRow)
    data->myIsWholeRow = true;
  return data->myIndex;
}

void FWEEditConfigSearchResults::showMappedIndex(const QModelIndex &argIndex, bool isSelectRow)
{
  const QModelIndex mapped1 = myConfigDataPtr->mapFromArgModel(argIndex);
  if (!KXQ_ASSERT_TEXT(mapped1.isValid(), "mappedIndex1.isValid()", UNIT))
    return;
  const QModelIndex mapped2 = myProxyModel->mapFromSource(mapped1);
  if (!KXQ_ASSERT_TEXT(mapped2.isValid(), "mappedIndex2.isValid()", UNIT))
    return;
  myTreeView->scrollTo(mapped2, QAbstractItemView::PositionAtCenter);
  if (isSelectRow)
  {
    // The step made this selection: it is not the user's pick.
    myIsStepping = true;
    myTreeView->selectionModel()->select(mapped2, QItemSelectionModel::ClearAndSelect |
                                                      QItemSelectionModel::Rows);
    myIsStepping = false;
  }
  myProxyModel->findText(QString(), 0, false);
  emit searchResultsChanged();
  myConfigDataPtr->setData(mapped1, mySearchString, KxQArgModel::SEARCH_RESULT_SELECTED_ROLE);
}

void FWEEditConfigSearchResults::goTo(int flags, bool isForward)
{
  if (myTreeView == nullptr || myConfigDataPtr.isNull() || myProxyModel.isNull())
    return;
  myTreeView->selectionModel()->clearSelection();
  QModelIndex index;
  bool isByRow = false;
  if ((flags & FWEEditConfigSearchOptions::STEP_RESULTS) != 0)
    index = stepTo(isForward, false);
  else if ((flags & FWEEditConfigSearchOptions::STEP_ROWS) != 0)
  {
    index = stepTo(isForward, true);
    isByRow = true;
  }
  if (!index.isValid())
    return;
  showMappedIndex(index, isByRow);
}

void FWEEditConfigSearchResults::handleGoToNext(int flags)
{
  goTo(flags, true);
}

void FWEEditConfigSearchResults::handleGoToPrevious(int flags)
{
  goTo(flags, false);
}

void FWEEditConfigSearchResults::handleGoToNextInSelection(int) {}

void FWEEditConfigSearchResults::onSetDataFromDialog(QModelIndex index, QVariant value, int role)
{
  if (role == KxQArgModel::SEARCH_RESULT_SELECTED_ROLE || role == KxQArgModel::SEARCH_SELECTED_ROLE)
  {
    if (myTreeView->model() != nullptr)
      myTreeView->model()->setData(index, value, role);
    return;
  }
  emit setDataFromDialog(index, value, role);
}

void FWEEditConfigSearchResults::handleSelectionChanged()
{
  emit selectedResultChanged();
}

void FWEEditConfigSearchResults::onDialogSelectionChanged(QItemSelection selected, QItemSelection)
{
  if (myIsStepping || myConfigDataPtr.isNull() || selected.indexes().isEmpty() ||
      myProxyModel.isNull())
    return;
  const QModelIndex first = selected.indexes().first();
  const QModelIndex displayIndex = first.sibling(first.row(), 0);
  const QModelIndex descIndex = first.sibling(first.row(), 8);
  KXQ_ASSERT_TEXT(displayIndex.isValid(), "displayIndex.isValid()", UNIT);
  KXQ_ASSERT_TEXT(descIndex.isValid(), "descIndex.isValid()", UNIT);
  const QString name = displayIndex.data().toString();
  const QString desc = descIndex.data().toString();
  if (myCurrentPos >= 0 && myCurrentPos < myMatches.size() && myMatches.at(myCurrentPos))
    myMatches.at(myCurrentPos)->myIsCurrent = false;
  QModelIndex found;
  const bool isShowAll = (myFlags & FWEEditConfigSearchOptions::SHOW_ALL_NON_DEFAULT) != 0;
  if (!name.isEmpty() && !myMatches.isEmpty() && !isShowAll)
  {
    for (int i = 0; i < myMatches.size(); ++i)
    {
      KxQArgMatchedStringData *data = myMatches.at(i);
      if (data != nullptr && data->myDisplayName.compare(name, Qt::CaseInsensitive) == 0 &&
          data->myDescription.compare(desc, Qt::CaseInsensitive) == 0)
      {
        data->myIsCurrent = true;
        myCurrentPos = i;
        found = data->myIndex;
        break;
      }
    }
  }
  if (!found.isValid() && !name.isEmpty() && (isShowAll || !myMatches.isEmpty()))
  {
    KxQArgFindParamNameVisitor byName(name);
    myConfigDataPtr->visit(&byName);
    found = myConfigDataPtr->mapToArgModel(byName.getFoundIndex());
  }
  if (!KXQ_ASSERT_TEXT(found.isValid(), "matchByStringIndex.isValid()", UNIT))
    return;
  const QModelIndex mapped = myConfigDataPtr->mapFromArgModel(found);
  if (!KXQ_ASSERT_TEXT(mapped.isValid(), "mappedIndex.isValid()", UNIT))
    return;
  const QModelIndex mapped2 = myProxyModel->mapFromSource(mapped);
  if (!KXQ_ASSERT_TEXT(mapped2.isValid(), "mappedIndex2.isValid()", UNIT))
    return;
  myIsStepping = true;
  myTreeView->selectionModel()->select(mapped2, QItemSelectionModel::ClearAndSelect |
                                                    QItemSelectionModel::Rows);
  myIsStepping = false;
  myProxyModel->findText(QString(), 0, false);
  emit searchResultsChanged();
  myConfigDataPtr->setData(mapped, mySearchString, KxQArgModel::SEARCH_RESULT_SELECTED_ROLE);
}

void FWEEditConfigSearchResults::handleArgSelected(QString name, QString, QString, QString,
                                                   QString userText, QString paramPathText)
{
  FWEMainWindowServices *mainWindow = FWEMainWindowServices::existingIt();
  auto *window = mainWindow != nullptr
                     ? qobject_cast<FWEEditConfigWindow *>(mainWindow->activeEditWindow())
                     : nullptr;
  if (window == nullptr)
    return;
  window->setFocus(Qt::ActiveWindowFocusReason);
  window->handleSelectParameter(name, userText, paramPathText);
  activateWindow();
}
