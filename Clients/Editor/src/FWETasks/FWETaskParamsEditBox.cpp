#include "FWETasks/FWETaskParamsEditBox.h"

#include "FWECommand/FWECmdTask.h"
#include "FWECommand/FWEUndoProxyModel.h"
#include "FWECommand/FWEUndoStack.h"
#include "KxQArgModel/KxQArgModel.h"
#include "KxQArgModel/KxQArgTreeProxyModel.h"
#include "KxQArgView/KxQArgTreeView.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPlainText.h"
#include "KxQGui/KxQScrollLabel.h"
#include "KxQTaskModel/KxQMacroTemplateTaskData.h"
#include "KxQTaskModel/KxQTaskData.h"
#include "KxQTaskModel/KxQTaskListData.h"
#include "KxQTaskModel/KxQTaskModelInterface.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QTextEdit>
#include <QVBoxLayout>

namespace
{
const char *const UNIT = "FWEGui/FWETaskParamsEditBox";

/// Macros, templates and routes carry descriptions of their own.
bool isOwnDescription(KxQTaskData *task)
{
  return task->isDescriptionEditable() || task->isMacro();
}

/// Whether the owner of a list is a macro template.
bool isTemplateList(KxQTaskListData *list)
{
  return list != nullptr && qobject_cast<KxQMacroTemplateTaskData *>(list->getOwner()) != nullptr;
}
} // namespace

QLabel *FWETaskParamsEditBox::boldLabel(const QString &text, QWidget *parent)
{
  auto *label = new QLabel(QStringLiteral(" "), parent);
  // Bold labels show task and parameter names.
  KxQ::showAsPlainText(label);
  QFont font = label->font();
  font.setWeight(75);
  label->setFont(font);
  label->setText(text);
  return label;
}

FWETaskParamsEditBox::FWETaskParamsEditBox(FWEUndoStack *undoStack, QWidget *parent)
    : QWidget(parent), myUndoStackPtr(undoStack), myIsFilling(false)
{
  auto *layout = new QVBoxLayout(this);

  myNameRow = new QWidget(this);
  auto *nameLayout = new QHBoxLayout(myNameRow);
  nameLayout->setContentsMargins(0, 0, 0, 0);
  nameLayout->setSpacing(8);
  nameLayout->addWidget(boldLabel(tr("Name:"), myNameRow));
  myTaskNameEdit = new QLineEdit(myNameRow);
  nameLayout->addWidget(myTaskNameEdit);
  connect(myTaskNameEdit, &QLineEdit::editingFinished, this,
          &FWETaskParamsEditBox::onTaskNameEditingFinished);
  layout->addWidget(myNameRow);

  auto *splitter = new QSplitter(Qt::Vertical, this);
  splitter->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(splitter);

  auto *descPart = new QWidget(splitter);
  auto *descLayout = new QVBoxLayout(descPart);
  descLayout->setContentsMargins(0, 0, 0, 0);
  descLayout->setSpacing(6);
  myDescLabel = boldLabel(tr("Task Description:"), descPart);
  descLayout->addWidget(myDescLabel);
  myTaskDescEdit = new QTextEdit(descPart);
  myTaskDescEdit->setAcceptRichText(false);
  myDescPalette = myTaskDescEdit->palette();
  connect(myTaskDescEdit, &QTextEdit::textChanged, this,
          &FWETaskParamsEditBox::onTaskDescTextChanged);
  descLayout->addWidget(myTaskDescEdit);
  descLayout->addSpacing(10);
  myClassRow = new QWidget(descPart);
  auto *classLayout = new QHBoxLayout(myClassRow);
  classLayout->setContentsMargins(0, 0, 0, 0);
  classLayout->setSpacing(8);
  classLayout->addWidget(boldLabel(tr("Class:"), myClassRow));
  myClassText = new QLabel(myClassRow);
  KxQ::showAsPlainText(myClassText);
  classLayout->addWidget(myClassText);
  classLayout->addStretch();
  descLayout->addWidget(myClassRow);
  descLayout->addSpacing(10);
  descPart->setMinimumHeight(6 * myTaskDescEdit->fontMetrics().lineSpacing() + 22);

  auto *paramPart = new QWidget(splitter);
  auto *paramLayout = new QVBoxLayout(paramPart);
  paramLayout->setContentsMargins(0, 0, 0, 0);
  myParamLabel = boldLabel(tr("Parameters:"), paramPart);
  paramLayout->addWidget(myParamLabel);
  myParamTreeView = new KxQArgTreeView(paramPart);
  auto *header = new QHeaderView(Qt::Horizontal, myParamTreeView);
  header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  myParamTreeView->setHeader(header);
  myParamTreeView->setSizePolicy(QSizePolicy::Expanding,
                                 myParamTreeView->sizePolicy().verticalPolicy());
  myParamTreeView->setItemsExpandable(true);
  paramLayout->addWidget(myParamTreeView);

  auto *helpFrame = new QFrame(splitter);
  helpFrame->setFrameShape(QFrame::Box);
  helpFrame->setFrameShadow(QFrame::Sunken);
  auto *helpLayout = new QVBoxLayout(helpFrame);
  helpLayout->setContentsMargins(2, 2, 2, 2);
  helpLayout->setSpacing(2);
  myHelpTitle = boldLabel(QString(), helpFrame);
  helpLayout->addWidget(myHelpTitle);
  myHelpText = new KxQScrollLabel(helpFrame);
  helpLayout->addWidget(myHelpText);
  helpFrame->setMinimumHeight(30);
  myHelpFrame = helpFrame;

  splitter->addWidget(descPart);
  splitter->addWidget(paramPart);
  splitter->addWidget(helpFrame);
  splitter->setStretchFactor(0, 1);
  splitter->setStretchFactor(1, 5);
  splitter->setStretchFactor(2, 1);
  splitter->setCollapsible(1, false);
  splitter->setCollapsible(2, true);
}

FWETaskParamsEditBox::~FWETaskParamsEditBox() = default;

KxQTaskData *FWETaskParamsEditBox::task()
{
  return myTaskPtr.data();
}

void FWETaskParamsEditBox::setTask(const QModelIndex &taskIndex, int robotId, int mapToolkitId,
                                   bool isEditable, KxQTaskListData *taskList)
{
  if (!taskIndex.isValid())
    return;
  auto *task = static_cast<KxQTaskData *>(
      taskIndex.data(KxQTaskModelInterface::TASK_POINTER_ROLE).value<void *>());
  if (task == nullptr)
    return;
  myIsFilling = true;
  myTaskIndex = taskIndex;
  myTaskPtr = task;

  const QString className = task->className();
  const bool canRename = task->isNameEditable();
  myTaskNameEdit->setText(className);
  myNameRow->setVisible(canRename);

  myDescLabel->setText(canRename ? tr("Description:")
                                 : tr("Task \"%1\" Description:").arg(className));
  myTaskDescEdit->setPlainText(task->description());
  if (isOwnDescription(task))
  {
    myTaskDescEdit->setReadOnly(false);
    myTaskDescEdit->setTextInteractionFlags(Qt::TextEditorInteraction);
    myTaskDescEdit->setPalette(myDescPalette);
  }
  else
  {
    myTaskDescEdit->setReadOnly(true);
    myTaskDescEdit->setTextInteractionFlags(Qt::TextSelectableByMouse);
    myTaskDescEdit->setPalette(KxQScrollLabel::parentPalette(this));
  }
  const QStringList classes = task->taskClassList();
  myClassText->setText(classes.join(QStringLiteral(", ")));
  myClassRow->setVisible(!classes.isEmpty());

  KxQArgModel *params = task->params();
  if (params != nullptr && params->rowCount() > 0)
  {
    myParamTreeView->show();
    myParamLabel->show();
    myHelpFrame->show();
    params->setData(QModelIndex(), robotId, KxQArgModel::OWNER_ROBOT_ID_ROLE);
    params->setData(QModelIndex(), mapToolkitId, KxQArgModel::ROBOT_ID_ROLE);
    if (QAbstractItemModel *old = myParamTreeView->model())
    {
      myParamTreeView->setModel(nullptr);
      old->deleteLater();
    }
    auto *proxy = new KxQArgTreeProxyModel(nullptr, this);
    proxy->setDynamicSortFilter(true);
    if (myUndoStackPtr)
    {
      auto *undoProxy = new FWEUndoProxyModel(myUndoStackPtr.data(), proxy);
      undoProxy->setSourceModel(params);
      proxy->setSourceModel(undoProxy);
    }
    else
      proxy->setSourceModel(params);
    myParamTreeView->setModel(proxy);
    connect(myParamTreeView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &FWETaskParamsEditBox::onCurrentParamChanged);
    onCurrentParamChanged(myParamTreeView->currentIndex(), QModelIndex());
    QHeaderView *header = myParamTreeView->header();
    if (header->count() > 0)
    {
      header->setSectionResizeMode(0, QHeaderView::ResizeToContents);
      if (header->count() > 7)
        header->setSectionResizeMode(7, QHeaderView::Stretch);
      for (int column : {1, 2, 9, 3, 5, 8})
        if (column < header->count())
          myParamTreeView->setColumnHidden(column, true);
    }
    myParamTreeView->setEditTriggers(
        isEditable ? QAbstractItemView::CurrentChanged | QAbstractItemView::DoubleClicked |
                         QAbstractItemView::SelectedClicked | QAbstractItemView::AnyKeyPressed
                   : QAbstractItemView::NoEditTriggers);
    const bool inTemplate = isTemplateList(taskList) || isTemplateList(task->parentTaskList());
    proxy->setData(QModelIndex(), inTemplate, KxQArgModel::TEMPLATE_MODE_ROLE);
    if (isEditable)
      myParamTreeView->setFocus();
    myParamTreeView->expandAll();
  }
  else
  {
    myParamTreeView->hide();
    myParamLabel->hide();
    myHelpFrame->hide();
  }
  adjustSize();
  myIsFilling = false;
}

void FWETaskParamsEditBox::onCurrentParamChanged(const QModelIndex &currentIndex,
                                                 const QModelIndex &)
{
  if (!currentIndex.isValid())
  {
    myHelpText->setText(QString());
    myHelpTitle->setText(QString());
    return;
  }
  myHelpText->setPlainText(currentIndex.sibling(currentIndex.row(), 8).data().toString());
  myHelpTitle->setText(currentIndex.sibling(currentIndex.row(), 0).data().toString());
}

void FWETaskParamsEditBox::onTaskNameEditingFinished()
{
  if (!KXQ_ASSERT_TEXT(myTaskPtr && myUndoStackPtr && (myTaskNameEdit != NULL),
                       "myTaskPtr && myUndoStackPtr && (myTaskNameEdit != NULL)", UNIT))
    return;
  if (myIsFilling || !myTaskPtr->isNameEditable())
    return;
  const QString text = myTaskNameEdit->text();
  const QString trimmed = text.trimmed();
  if (trimmed != text)
    myTaskNameEdit->setText(trimmed);
  if (trimmed != myTaskPtr->className() && myTaskIndex.isValid())
    myUndoStackPtr->push(new FWECmdTaskRename(myTaskIndex, trimmed));
}

void FWETaskParamsEditBox::onTaskDescTextChanged()
{
  if (myIsFilling)
    return;
  if (!KXQ_ASSERT_TEXT(myTaskPtr && myUndoStackPtr && (myTaskDescEdit != NULL),
                       "myTaskPtr && myUndoStackPtr && (myTaskDescEdit != NULL)", UNIT))
    return;
  const QString text = myTaskDescEdit->toPlainText();
  if (isOwnDescription(myTaskPtr.data()) && text != myTaskPtr->description() &&
      myTaskIndex.isValid())
    myUndoStackPtr->push(new FWECmdTaskSetDescription(myTaskIndex, text, true));
}
