#include "FWEGui/FWEDevTreeViewDialog.h"

#include "FWECommand/FWEUndoProxyModel.h"
#include "FWECommand/FWEUndoStack.h"
#include "FWECore/FWEMainWindowServices.h"
#include "KxQArgModel/KxQArgModel.h"
#include "KxQArgModel/KxQArgResetModifiedVisitor.h"
#include "KxQArgModel/KxQArgTreeProxyModel.h"
#include "KxQArgView/KxQArgTreeView.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "config/KxConfigArg.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QUndoGroup>
#include <QUndoStack>
#include <QVBoxLayout>

#include <list>

namespace
{
const char *const UNIT = "FWEGui/FWEDevTreeViewDialog";
}

FWEDevTreeViewDialog::FWEDevTreeViewDialog(QWidget *parent) : QDialog(parent, Qt::WindowFlags())
{
  setGeometry(100, 100, 1000, 200);
  setModal(false);
  FWEMainWindowServices *mainWindow = FWEMainWindowServices::existingIt();
  FWEUndoStack *stack = FWEUndoStack::getIt();
  if (mainWindow != nullptr && stack != nullptr && mainWindow->undoGroup() != nullptr)
  {
    QUndoGroup *group = mainWindow->undoGroup();
    if (!group->stacks().contains(stack->qUndoStack()))
      group->addStack(stack->qUndoStack());
    group->setActiveStack(stack->qUndoStack());
  }
}

FWEDevTreeViewDialog::~FWEDevTreeViewDialog() = default;

void FWEDevTreeViewDialog::buildContents()
{
  std::list<KxConfigArg> args;
  args.emplace_back("AnInt", 1, "This is an integer", 0, 10);
  args.emplace_back("AnOtherInt", 2, "This is another integer", 0, 10);
  const int robotId = KxQEnv::getIt()->currentRobotId();
  myArgModel = new KxQArgModel(robotId, robotId, 2, args, this);
  myTreeProxy = new KxQArgTreeProxyModel(nullptr, QStringList{tr("Parameters")}, this);
  myTreeProxy->setDynamicSortFilter(true);
  myUndoProxy = new FWEUndoProxyModel(FWEUndoStack::getIt(), this);
  myUndoProxy->setSourceModel(myArgModel);
  myTreeProxy->setSourceModel(myUndoProxy);

  myTreeView = new KxQArgTreeView(this);
  myTreeView->setModel(myTreeProxy);
  auto *header = new QHeaderView(Qt::Horizontal, myTreeView);
  header->setDefaultAlignment(Qt::AlignLeft);
  myTreeView->setHeader(header);
  header->setStretchLastSection(true);
  connect(header, SIGNAL(sectionResized(int, int, int)), myTreeView,
          SLOT(onSectionResized(int, int, int)));
  myTreeView->setSortingEnabled(true);
  header->setSortIndicator(-1, Qt::AscendingOrder);
  connect(header, &QHeaderView::sectionClicked, this,
          &FWEDevTreeViewDialog::handleHeaderSectionClicked);
  myTreeView->setWordWrap(true);
  for (int column = 0; column <= 9; ++column)
    if (column != 8)
      myTreeView->resizeColumnToContents(column);
  myTreeView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  if (header->count() > 0)
    for (int column : {1, 2, 9, 3})
      myTreeView->setColumnHidden(column, true);

  if (!KXQ_ASSERT_TEXT(myTreeView->model() != nullptr, "myTreeView->model() != NULL", UNIT) ||
      !KXQ_ASSERT_TEXT(myTreeView->selectionModel() != nullptr,
                       "myTreeView->selectionModel() != NULL", UNIT))
    return;
  myTreeView->selectionModel()->setCurrentIndex(myTreeView->model()->index(0, 4),
                                                QItemSelectionModel::NoUpdate);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(myTreeView);
  auto *button = new QPushButton(tr("Reset Modified Via Visitor"), this);
  button->setGeometry(0, 0, 100, 40);
  layout->addWidget(button, 0, Qt::AlignHCenter);
  connect(button, &QPushButton::clicked, this, &FWEDevTreeViewDialog::handleResetButtonClicked);
}

void FWEDevTreeViewDialog::handleResetButtonClicked()
{
  if (myArgModel == nullptr)
    return;
  KxQArgResetModifiedVisitor visitor;
  myArgModel->visit(&visitor);
}

void FWEDevTreeViewDialog::handleHeaderSectionClicked(int logicalIndex)
{
  if (logicalIndex != 0 || myTreeView == nullptr || !myTreeView->isSortingEnabled())
    return;
  const int level = myTreeProxy->filterLevel();
  const int order = int(myTreeView->header()->sortIndicatorOrder());
  if (level == -1)
    myTreeProxy->setFilterLevel(order);
  else if (level == order)
  {
    myTreeView->header()->setSortIndicator(-1, Qt::AscendingOrder);
    myTreeProxy->setFilterLevel(-1);
  }
}
