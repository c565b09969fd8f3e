#include "FWERobot/FWERobotDataStoreDialog.h"

#include "FWECore/FWEDialogUserPrefs.h"
#include "FWECore/FWEMainWindowServices.h"
#include "FWEWidgets/FWERobotDataStoreUserPrefs.h"
#include "KxQArgModel/KxQArgSearchProxyModel.h"
#include "KxQArgView/KxQArgTreeView.h"
#include "KxQArgView/KxQArgTreeViewRowHiddenVisitor.h"
#include "KxQCore/KxQArgModelInterface.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQLabel.h"
#include "KxQGui/KxQLineEdit.h"
#include "KxQGui/KxQPushButton.h"
#include "KxQRobot/KxQDataStoreData.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QVBoxLayout>

namespace
{
const char *const UNIT = "FWEGui/FWERobotDataStoreDialog";
const int SEARCH_OPTIONS = 0x1008F;
} // namespace

FWERobotDataStoreDialog::FWERobotDataStoreDialog(QWidget *parent, bool isRestore)
    : KxQDialogWithRobotId(parent)
{
  FWEMainWindowServices *mainWindow = FWEMainWindowServices::existingIt();
  if (mainWindow != nullptr)
  {
    myDialogUserPrefsPtr = qobject_cast<FWEDialogUserPrefs *>(mainWindow->userPrefsOfType(9));
    myDataStoreUserPrefsPtr =
        qobject_cast<FWERobotDataStoreUserPrefs *>(mainWindow->userPrefsOfType(11));
  }

  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 10, 10, 10);
  layout->setSpacing(8);

  auto *findRow = new QWidget(this);
  auto *findLayout = new QHBoxLayout(findRow);
  findLayout->setContentsMargins(0, 0, 0, 0);
  auto *findLabel = new KxQLabel(tr("Find:"), findRow);
  QPalette palette = findLabel->palette();
  palette.setBrush(QPalette::All, QPalette::WindowText, QBrush(Qt::darkBlue, Qt::SolidPattern));
  findLabel->setPalette(palette);
  findLayout->addWidget(findLabel, 0, Qt::AlignLeft);
  mySearchLineEdit = new KxQLineEdit(findRow, "searchLineEdit");
  findLayout->addWidget(mySearchLineEdit);
  layout->addWidget(findRow);

  myTitleLabel = new KxQLabel(this, "titleLabel");
  layout->addWidget(myTitleLabel);

  auto *treeRow = new QWidget(this);
  auto *treeLayout = new QHBoxLayout(treeRow);
  treeLayout->setContentsMargins(0, 0, 0, 0);
  myDataStoreTreeView = new KxQArgTreeView(treeRow);
  myDataStoreTreeView->setWordWrap(true);
  myDataStoreTreeView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  myDataStoreTreeView->setSortingEnabled(true);
  myDataStoreTreeView->setSortState(0, Qt::AscendingOrder, QList<int>());
  QSizePolicy policy = myDataStoreTreeView->sizePolicy();
  policy.setHorizontalPolicy(QSizePolicy::Expanding);
  myDataStoreTreeView->setSizePolicy(policy);
  treeLayout->addWidget(myDataStoreTreeView);
  layout->addWidget(treeRow);

  auto *buttonRow = new QWidget(this);
  auto *buttonLayout = new QHBoxLayout(buttonRow);
  buttonLayout->setContentsMargins(0, 0, 0, 0);
  myVisibleInMapButton = new KxQPushButton(tr("Show in Map"), buttonRow, "visibleInMapButton");
  myVisibleInMapButton->setEnabled(false);
  buttonLayout->addWidget(myVisibleInMapButton, 0, Qt::AlignLeft);
  buttonLayout->addStretch(3);
  myOkButton = new KxQPushButton(tr("OK"), buttonRow, "okButton");
  myOkButton->setAutoDefault(true);
  myOkButton->setDefault(true);
  buttonLayout->addWidget(myOkButton, 0, Qt::AlignRight);
  layout->addWidget(buttonRow);

  connect(this, &FWERobotDataStoreDialog::findText, this, &FWERobotDataStoreDialog::handleFindText);
  connect(mySearchLineEdit, &QLineEdit::textChanged, this,
          &FWERobotDataStoreDialog::handleSearchTextChanged);
  connect(myVisibleInMapButton, &QPushButton::clicked, this,
          &FWERobotDataStoreDialog::onVisibleInMapButtonClicked);
  connect(myOkButton, &QPushButton::clicked, this, &QDialog::accept);
  myDataStoreTreeView->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(myDataStoreTreeView, &QWidget::customContextMenuRequested, this,
          &FWERobotDataStoreDialog::onCustomContextMenuRequested);
  adjustSize();

  if (isRestore && myDialogUserPrefsPtr != nullptr)
    restoreDialogState();
}

FWERobotDataStoreDialog::~FWERobotDataStoreDialog()
{
  saveDialogState();
}

FWERobotDataStoreUserPrefs *FWERobotDataStoreDialog::dataStoreUserPrefs() const
{
  return myDataStoreUserPrefsPtr.data();
}

KxQDialogWithRobotId *FWERobotDataStoreDialog::create(QWidget *parent)
{
  return new FWERobotDataStoreDialog(parent, true);
}

void FWERobotDataStoreDialog::setRobotId(int robotId)
{
  if (myIsRobotSet && robotId == this->robotId())
    return;
  myIsRobotSet = true;
  KxQDialogWithRobotId::setRobotId(robotId);
  KxQRobotToolkit *toolkit = robotId != 0 ? KxQRobotToolkit::getIt(robotId) : nullptr;
  KxQEnv *env = KxQEnv::getIt();
  if (robotId != 0)
    setWindowTitle(tr("%1 - %2").arg(env->appName(), env->robotName(robotId)));
  else
    setWindowTitle(tr("%1").arg(env->appName()));
  if (toolkit != nullptr && toolkit->isCentralServer())
    myTitleLabel->setText(tr("%1 Details").arg(env->centralServerShortName()));
  else
    myTitleLabel->setText(tr("Robot Details"));
  myOkButton->setFocus(Qt::OtherFocusReason);

  myDataStoreDataPtr = toolkit != nullptr ? toolkit->getDataStoreData() : nullptr;
  if (mySearchProxyModel != nullptr)
    mySearchProxyModel->deleteLater();
  mySearchProxyModel = new KxQArgSearchProxyModel(this);
  mySearchProxyModel->setSourceModel(myDataStoreDataPtr.data());
  myDataStoreTreeView->setModel(mySearchProxyModel);

  if (myDataStoreDataPtr != nullptr)
  {
    mySearchProxyModel->setHeaderData(0, Qt::Horizontal, tr("Data"), Qt::EditRole);
    QHeaderView *header = myDataStoreTreeView->header();
    header->setStretchLastSection(false);
    for (int i = 0; i < header->count(); ++i)
      header->setSectionResizeMode(i, i == 8 ? QHeaderView::Stretch : QHeaderView::Interactive);
    header->setSectionsMovable(false);
    connect(header, &QHeaderView::sectionResized, myDataStoreTreeView,
            &KxQArgTreeView::onSectionResized, Qt::UniqueConnection);
    if (header->count() > 0)
      for (int column : {1, 2, 9, 3, 5, 6, 7})
        myDataStoreTreeView->hideColumn(column);
    myDataStoreTreeView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    myDataStoreTreeView->setSelectionBehavior(QAbstractItemView::SelectRows);
    connect(myDataStoreTreeView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &FWERobotDataStoreDialog::onSelectionChanged, Qt::UniqueConnection);
    expandFirstItem();
  }
  refreshFind();
}

void FWERobotDataStoreDialog::showEvent(QShowEvent *event)
{
  QDialog::showEvent(event);
  QApplication::postEvent(myOkButton, new QFocusEvent(QEvent::FocusIn, Qt::OtherFocusReason));
}

void FWERobotDataStoreDialog::restoreDialogState()
{
  if (!KXQ_ASSERT_TEXT(myDialogUserPrefsPtr != nullptr, "myDialogUserPrefsPtr", UNIT))
    return;
  myDialogUserPrefsPtr->setPosition(this);
  myDialogUserPrefsPtr->setSize(this);
}

void FWERobotDataStoreDialog::saveDialogState()
{
  if (!KXQ_ASSERT_TEXT(myDialogUserPrefsPtr != nullptr, "myDialogUserPrefsPtr", UNIT))
    return;
  myDialogUserPrefsPtr->savePosition(this);
  myDialogUserPrefsPtr->saveSize(this);
  myDialogUserPrefsPtr->saveState();
}

void FWERobotDataStoreDialog::finishDialog(int result)
{
  emit finished(result);
  setRobotId(0);
}

void FWERobotDataStoreDialog::refreshFind()
{
  if (!KXQ_ASSERT_TEXT(mySearchLineEdit != nullptr, "mySearchLineEdit != NULL", UNIT))
    return;
  repaint();
  emit findText(mySearchLineEdit->text(), SEARCH_OPTIONS, false);
}

void FWERobotDataStoreDialog::handleSearchTextChanged(QString)
{
  refreshFind();
}

void FWERobotDataStoreDialog::handleFindText(QString subString, int flags, bool)
{
  if (myDataStoreTreeView == nullptr || mySearchLineEdit == nullptr ||
      myDataStoreDataPtr == nullptr || mySearchProxyModel == nullptr)
    return;
  mySearchProxyModel->findText(subString, flags);
  myDataStoreTreeView->expandAll();
  myDataStoreTreeView->resizeColumnToContents(1);
  myDataStoreTreeView->resizeColumnToContents(0);
  if (subString.isEmpty())
    expandFirstItem();
  KxQArgModelInterface *argModel = myDataStoreTreeView->argModel();
  if (argModel != nullptr)
  {
    KxQArgTreeViewRowHiddenVisitor visitor(myDataStoreTreeView);
    argModel->visit(&visitor);
  }
  mySearchLineEdit->setFocus(Qt::OtherFocusReason);
}

void FWERobotDataStoreDialog::expandFirstItem()
{
  myDataStoreTreeView->collapseAll();
  QAbstractItemModel *model = myDataStoreTreeView->model();
  if (model == nullptr)
    return;
  const QModelIndex first = model->index(0, 0);
  if (first.isValid() && model->hasChildren(first))
    myDataStoreTreeView->expand(first);
}

void FWERobotDataStoreDialog::onSelectionChanged()
{
  updateVisibleInMapButton();
}

void FWERobotDataStoreDialog::updateVisibleInMapButton()
{
  if (!KXQ_ASSERT_TEXT(myVisibleInMapButton != nullptr, "(myVisibleInMapButton != NULL)", UNIT))
    return;
  QItemSelectionModel *selection =
      myDataStoreTreeView != nullptr ? myDataStoreTreeView->selectionModel() : nullptr;
  if (selection == nullptr || !selection->hasSelection())
  {
    myVisibleInMapButton->setEnabled(false);
    return;
  }
  if (isSelectedVisibleInMap())
  {
    myVisibleInMapButton->setText(tr("Hide in Map"));
    myIsShowNext = false;
  }
  else
  {
    myVisibleInMapButton->setText(tr("Show in Map"));
    myIsShowNext = true;
  }
  myVisibleInMapButton->setEnabled(true);
}

QStringList FWERobotDataStoreDialog::selectedItemNames()
{
  QStringList names;
  QItemSelectionModel *selection = myDataStoreTreeView->selectionModel();
  if (selection == nullptr)
    return names;
  for (const QModelIndex &row : selection->selectedRows(0))
  {
    const QModelIndex nameIndex = row.sibling(row.row(), 1);
    if (nameIndex.isValid())
      names.append(nameIndex.data(Qt::DisplayRole).toString());
  }
  return names;
}

bool FWERobotDataStoreDialog::isSelectedVisibleInMap()
{
  if (myDataStoreUserPrefsPtr == nullptr || myDataStoreTreeView == nullptr)
    return false;
  if (!KXQ_ASSERT_TEXT(myDataStoreTreeView->model() != nullptr, "model != NULL", UNIT))
    return false;
  QItemSelectionModel *selection = myDataStoreTreeView->selectionModel();
  if (selection == nullptr || !selection->hasSelection())
    return false;
  for (const QString &name : selectedItemNames())
    if (!myDataStoreUserPrefsPtr->isShowDataItem(name))
      return false;
  return true;
}

void FWERobotDataStoreDialog::onVisibleInMapButtonClicked()
{
  if (!KXQ_ASSERT_TEXT(myVisibleInMapButton != nullptr && myVisibleInMapButton->isEnabled() &&
                           myDataStoreTreeView != nullptr,
                       "(myVisibleInMapButton != NULL) && (myVisibleInMapButton->isEnabled()) && "
                       "(myDataStoreTreeView != NULL)",
                       UNIT))
    return;
  setSelectedVisibleInMap(myIsShowNext);
}

void FWERobotDataStoreDialog::setSelectedVisibleInMap(bool isShow)
{
  if (myDataStoreUserPrefsPtr == nullptr)
    return;
  if (!KXQ_ASSERT_TEXT(myDataStoreTreeView->model() != nullptr, "model != NULL", UNIT))
    return;
  myDataStoreUserPrefsPtr->setShowDataItems(selectedItemNames(), isShow);
  if (isShow)
  {
    myVisibleInMapButton->setText(tr("Hide in Map"));
    myIsShowNext = false;
  }
  else
  {
    myVisibleInMapButton->setText(tr("Show in Map"));
    myIsShowNext = true;
  }
  myVisibleInMapButton->setEnabled(true);
}

QMenu *FWERobotDataStoreDialog::createContextMenu(const QPoint &pos)
{
  const QModelIndex index = myDataStoreTreeView->indexAt(pos);
  QModelIndex nameIndex;
  if (index.isValid())
  {
    nameIndex = index.sibling(index.row(), 1);
    if (!nameIndex.isValid())
      return nullptr;
  }
  auto *menu = new QMenu(myDataStoreTreeView);
  if (nameIndex.isValid())
  {
    const QString name = nameIndex.data(Qt::DisplayRole).toString();
    QAction *action = menu->addAction(myIsShowNext ? tr("Show %1 in Map").arg(name)
                                                   : tr("Hide %1 in Map").arg(name));
    connect(action, &QAction::triggered, this,
            &FWERobotDataStoreDialog::onVisibleInMapButtonClicked);
  }
  return menu;
}

void FWERobotDataStoreDialog::onCustomContextMenuRequested(QPoint pos)
{
  if (qobject_cast<KxQArgTreeView *>(sender()) == nullptr)
    return;
  QMenu *menu = createContextMenu(pos);
  if (menu == nullptr)
    return;
  menu->exec(QCursor::pos());
  delete menu;
}
