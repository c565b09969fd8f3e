#include "FWETasks/FWETaskParamsEditDialog.h"

#include "FWECommand/FWEUndoStack.h"
#include "FWETasks/FWETaskParamsEditBox.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "KxQArgModel/KxQArgMacroLoopVisitor.h"
#include "KxQArgModel/KxQArgModel.h"
#include "KxQArgModel/KxQArgResetModifiedVisitor.h"
#include "KxQArgModel/KxQArgValidateParamsVisitor.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPlainText.h"
#include "KxQGui/KxQPushButtonBar.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapViewWidget.h"
#include "KxQTaskModel/KxQMacroTemplateTaskData.h"
#include "KxQTaskModel/KxQTaskData.h"
#include "KxQTaskModel/KxQTaskListData.h"
#include "KxQTaskModel/KxQTaskModelInterface.h"

#include "config/KxConfigArg.h"

#include <QCloseEvent>
#include <QDebug>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSizeGrip>
#include <QVBoxLayout>

namespace
{
const char *const UNIT = "FWEGui/FWETaskParamsEditDialog";
}

FWETaskParamsEditDialog::FWETaskParamsEditDialog(FWEEditMapWindow *mapWindow,
                                                 FWEUndoStack *undoStack, QWidget *parent)
    : QDialog(parent), myMapWindowPtr(mapWindow), myUndoStackPtr(undoStack), myParamsBox(nullptr),
      myOkButton(nullptr), myCancelButton(nullptr), myIsEditOpen(false)
{
  setObjectName(QStringLiteral("FWETaskParamsEditDialog"));
  if (!KXQ_ASSERT_TEXT((mapWindow != NULL) && (mapWindow->mapViewWidget() != NULL),
                       "(mapWindow != NULL) && (mapWindow->mapView() != NULL)", UNIT))
    return;
  setWindowTitle(KxQEnv::getIt()->appName());
  myMapDataPtr = mapWindow->mapViewWidget()->mapData();
  if (myMapDataPtr)
    myMapDataPtr->taskList(KxQMapData::ROBOT_TASK_LIST);
  setSizeGripEnabled(true);
  auto *layout = new QVBoxLayout(this);
  myParamsBox = new FWETaskParamsEditBox(undoStack, this);
  layout->addWidget(myParamsBox);
  auto *bar = new KxQPushButtonBar(this, nullptr, true, true);
  myOkButton = new QPushButton(tr("&OK"), bar->buttonBar());
  myOkButton->setDefault(true);
  myCancelButton = new QPushButton(tr("&Cancel"), bar->buttonBar());
  bar->buttonBar()->layout()->addWidget(myOkButton);
  bar->buttonBar()->layout()->addWidget(myCancelButton);
  connect(myOkButton, &QPushButton::clicked, this, &FWETaskParamsEditDialog::accept);
  connect(myCancelButton, &QPushButton::clicked, this, &FWETaskParamsEditDialog::reject);
  layout->addWidget(bar);
  resize(500, 600);
}

FWETaskParamsEditDialog::~FWETaskParamsEditDialog()
{
  if (myIsEditOpen && myUndoStackPtr)
  {
    myIsEditOpen = false;
    myUndoStackPtr->cancelMacro();
  }
}

KxQTaskData *FWETaskParamsEditDialog::task()
{
  return myTaskPtr.data();
}

void FWETaskParamsEditDialog::setTask(const QModelIndex &taskIndex, bool isEditable,
                                      KxQTaskListData *taskList)
{
  if (!KXQ_ASSERT_TEXT(myParamsBox != NULL, "myParamsBox != NULL", UNIT) || !taskIndex.isValid())
    return;
  // A dialog given a new task before the last one ended keeps no macro open.
  if (myIsEditOpen)
    finishEdit(false);
  myTaskIndex = taskIndex;
  myTaskPtr = static_cast<KxQTaskData *>(
      taskIndex.data(KxQTaskModelInterface::TASK_POINTER_ROLE).value<void *>());
  myTaskListPtr = taskList;
  const QSize noted = size();

  int robotId = 0;
  if (myMapWindowPtr)
  {
    robotId = myMapWindowPtr->remoteRobotId();
    if (robotId == 0)
      robotId = myMapWindowPtr->findRemoteRobotId(true);
  }
  const int mapToolkitId = myMapDataPtr ? myMapDataPtr->mapToolkitId() : 0;
  myParamsBox->setTask(taskIndex, robotId, mapToolkitId, isEditable, taskList);
  if (myUndoStackPtr)
  {
    myUndoStackPtr->beginMacro(tr("Edit %1").arg(myTaskPtr ? myTaskPtr->className() : tr("Task")));
    myIsEditOpen = true;
  }
  myCancelButton->setVisible(isEditable);

  const QString name = myTaskPtr ? myTaskPtr->taskName() : QString();
  if (mySizes.contains(name))
  {
    resize(mySizes.value(name));
    move(myPositions.value(name));
  }
  else
  {
    adjustSize();
    KxQArgModel *params = myTaskPtr ? myTaskPtr->params() : nullptr;
    const int height =
        params != nullptr && params->rowCount() > 0 ? size().height() : minimumSizeHint().height();
    resize(qMax(noted.width(), size().width()), height);
  }
}

KxQTaskListData *FWETaskParamsEditDialog::listForChecks()
{
  if (myTaskListPtr)
    return myTaskListPtr.data();
  return myTaskPtr ? myTaskPtr->parentTaskList() : nullptr;
}

void FWETaskParamsEditDialog::accept()
{
  if (!KXQ_ASSERT_TEXT(myUndoStackPtr, "myUndoStackPtr", UNIT) ||
      !KXQ_ASSERT_TEXT(myMapDataPtr, "myMapDataPtr", UNIT))
  {
    QDialog::accept();
    return;
  }
  if (!myCancelButton->isVisibleTo(this))
  {
    finishEdit(true);
    QDialog::accept();
    return;
  }
  QString errorText;
  if (!KXQ_ASSERT_TEXT(myTaskPtr, "myTaskPtr", UNIT))
    errorText = tr("The task is no longer available.");
  bool isChanged = false;
  // Tasks without parameters have none to check.
  const bool hasParams = myTaskPtr && myTaskPtr->params() != nullptr;
  bool isPassed = myTaskPtr && validateTaskName(&errorText) &&
                  (!hasParams || validateParams(&errorText, &isChanged)) &&
                  (!hasParams || checkMacroLoops(&errorText));
  if (isPassed)
  {
    if (isChanged)
      myTaskPtr->paramsChanged(true);
    myTaskPtr->validateParams(true);
    finishEdit(true);
    QDialog::accept();
    return;
  }
  if (errorText.isEmpty())
    errorText = tr("Error validating task parameters.");
  QMessageBox box(QMessageBox::Warning, KxQEnv::getIt()->appName(), errorText, QMessageBox::Ok,
                  this);
  KxQ::showAsPlainText(&box);
  box.setDefaultButton(QMessageBox::Ok);
  box.exec();
}

void FWETaskParamsEditDialog::reject()
{
  // Without a stack (the execute dialog) there is nothing to take back.
  if (myUndoStackPtr)
    finishEdit(false);
  QDialog::reject();
}

void FWETaskParamsEditDialog::closeEvent(QCloseEvent *event)
{
  // The window's close button takes Cancel's path.
  if (isVisible())
    reject();
  event->accept();
}

void FWETaskParamsEditDialog::finishEdit(bool isAccepted)
{
  const QString name = myTaskPtr ? myTaskPtr->taskName() : QString();
  if (!name.isEmpty() && myUndoStackPtr)
  {
    mySizes.insert(name, size());
    myPositions.insert(name, pos());
  }
  if (myTaskPtr && myTaskPtr->params() != nullptr)
  {
    KxQArgResetModifiedVisitor visitor;
    myTaskPtr->params()->visit(&visitor);
  }
  if (myUndoStackPtr && myIsEditOpen)
  {
    myIsEditOpen = false;
    if (isAccepted)
      myUndoStackPtr->endMacro();
    else
      myUndoStackPtr->cancelMacro();
  }
}

bool FWETaskParamsEditDialog::validateTaskName(QString *errorText)
{
  if (!KXQ_ASSERT_TEXT(myParamsBox != NULL, "myParamsBox != NULL", UNIT) ||
      !KXQ_ASSERT_TEXT(myTaskPtr, "myTaskPtr", UNIT))
    return false;
  if (!myTaskPtr->isNameEditable())
    return true;
  if (!KXQ_ASSERT_TEXT(myMapDataPtr, "myMapDataPtr", UNIT))
    return true;
  QString kind;
  // A rename the list refused leaves the task's name behind the field's:
  // the name asked for is the one checked.
  QString name = myTaskPtr->className();
  if (myParamsBox->nameRow()->isVisibleTo(myParamsBox))
    name = myParamsBox->nameEdit()->text().trimmed();
  int status = myTaskPtr->checkTaskName(name, listForChecks(), myMapDataPtr.data(), &kind);
  // Another task of the list by that name, also in lists that allow twins.
  KxQTaskListData *list = listForChecks();
  if (status == KxQTaskData::TASK_NAME_OK && list != nullptr)
  {
    for (int i = 0; i < list->taskCount(); ++i)
    {
      KxQTaskData *other = list->taskAt(i);
      if (other != nullptr && other != myTaskPtr.data() && other->taskName() == name)
      {
        status = KxQTaskData::TASK_NAME_IN_LIST;
        kind = list->typeName();
        break;
      }
    }
  }
  switch (status)
  {
  case KxQTaskData::TASK_NAME_OK:
    return true;
  case KxQTaskData::TASK_NAME_EMPTY:
    *errorText = tr("The name must be non-empty.");
    return false;
  case KxQTaskData::TASK_NAME_IN_LIST:
  case KxQTaskData::TASK_NAME_IN_MAP:
    *errorText = tr("%1 %2 already exists.\n\nPlease select another name.").arg(name, kind);
    return false;
  default:
    qDebug() << "FWETaskParamsEditDialog::validateTaskName() unexpected status =" << status;
    return false;
  }
}

bool FWETaskParamsEditDialog::validateParams(QString *errorText, bool *isChanged)
{
  if (!KXQ_ASSERT_TEXT((myTaskPtr) && (myTaskPtr->params() != NULL),
                       "(myTaskPtr) && (myTaskPtr->params() != NULL)", UNIT))
    return true;
  KxQTaskListData *list = listForChecks();
  const QString listName = list != nullptr ? list->taskListName() : QString();
  QObject *templateOwner = nullptr;
  KxQTaskListData *ownerList = myTaskListPtr && myTaskListPtr->getOwner() != nullptr
                                   ? myTaskListPtr.data()
                                   : myTaskPtr->parentTaskList();
  if (ownerList != nullptr)
    templateOwner = qobject_cast<KxQMacroTemplateTaskData *>(ownerList->getOwner());
  auto *visitor = new KxQArgValidateParamsVisitor(myTaskPtr->params(), templateOwner, listName);
  myTaskPtr->params()->visit(visitor);
  *isChanged = visitor->isModelChanged();
  const bool hasError = visitor->hasError();
  if (hasError)
    *errorText = visitor->errorText();
  visitor->deleteLater();
  return !hasError;
}

bool FWETaskParamsEditDialog::checkMacroLoops(QString *errorText)
{
  KxQTaskListData *list = listForChecks();
  const QString listName = list != nullptr ? list->taskListName() : QString();
  KxQTaskListData *macros =
      myMapDataPtr ? myMapDataPtr->taskList(KxQMapData::MACRO_TASK_LIST) : nullptr;
  if (macros == nullptr || !myTaskPtr)
    return true;
  auto *visitor = new KxQArgMacroLoopVisitor(macros, &listName);
  myTaskPtr->params()->visit(visitor);
  const bool hasError = visitor->hasError();
  if (hasError)
    *errorText = visitor->errorText();
  visitor->deleteLater();
  return !hasError;
}

KxConfigArg *FWETaskParamsEditDialog::findParam(std::list<KxConfigArg> *paramList,
                                                const std::list<std::string> &paramNamePath)
{
  if (paramList == nullptr || paramNamePath.empty())
    return nullptr;
  KxConfigArg *found = nullptr;
  for (KxConfigArg &arg : *paramList)
    if (paramNamePath.front() == arg.getName())
    {
      found = &arg;
      break;
    }
  auto name = paramNamePath.begin();
  for (++name; found != nullptr && name != paramNamePath.end(); ++name)
    found = found->findArg(name->c_str());
  return found;
}
