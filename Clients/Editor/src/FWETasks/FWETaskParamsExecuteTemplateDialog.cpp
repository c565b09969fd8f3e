#include "FWETasks/FWETaskParamsExecuteTemplateDialog.h"

#include "FWEMap/FWEEditMapWindow.h"
#include "KxQArgModel/KxQArgModel.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPlainText.h"
#include "KxQMap/KxQMapData.h"
#include "KxQRobot/KxQRobotCommander.h"
#include "KxQRobot/KxQRobotCommands.h"
#include "KxQTaskModel/KxQMacroRefTaskData.h"
#include "KxQTaskModel/KxQMacroTaskData.h"
#include "KxQTaskModel/KxQTaskModel.h"
#include "KxQTaskModel/KxQTaskModelInterface.h"

#include "config/KxConfigArg.h"

#include <QMessageBox>
#include <QPushButton>

namespace
{
const char *const UNIT = "FWEGui/FWETaskParamsExecuteTemplateDialog";
}

FWETaskParamsExecuteTemplateDialog::FWETaskParamsExecuteTemplateDialog(FWEEditMapWindow *mapWindow,
                                                                       QWidget *parent)
    : FWETaskParamsEditDialog(mapWindow, nullptr, parent)
{
  setObjectName(QStringLiteral("FWETaskParamsExecuteTemplateDialog"));
  if (mapWindow != nullptr)
    connect(mapWindow, &FWEEditMapWindow::robotIdOfMiniVigiluxChanged, this,
            &FWETaskParamsExecuteTemplateDialog::updateExecuteEnabled);
  if (okButton() != nullptr)
    okButton()->setText(tr("Execute"));
  updateExecuteEnabled();
}

FWETaskParamsExecuteTemplateDialog::~FWETaskParamsExecuteTemplateDialog()
{
  delete myTaskModel.data();
}

KxQTaskData *FWETaskParamsExecuteTemplateDialog::task()
{
  return myMacroRefTask != nullptr ? myMacroRefTask->macroTask() : nullptr;
}

void FWETaskParamsExecuteTemplateDialog::updateExecuteEnabled()
{
  if (okButton() == nullptr)
    return;
  const int robotId = myMapWindowPtr ? myMapWindowPtr->remoteRobotId() : 0;
  KxQRobotCommander *commander = robotId != 0 ? KxQRobotCommander::getIt(robotId) : nullptr;
  okButton()->setEnabled(commander != nullptr &&
                         commander->isCommandEnabled(KxQRobotCommands::EXECUTE_MACRO_TEMPLATE));
}

void FWETaskParamsExecuteTemplateDialog::setTask(const QModelIndex &taskIndex, bool,
                                                 KxQTaskListData *taskList)
{
  if (!KXQ_ASSERT_TEXT(taskIndex.isValid(), "taskIndex.isValid()", UNIT))
    return;
  auto *task = static_cast<KxQTaskData *>(
      taskIndex.data(KxQTaskModelInterface::TASK_POINTER_ROLE).value<void *>());
  if (!KXQ_ASSERT_TEXT((task != NULL) && (task->isMacro()) && (task->isMacroTemplate()),
                       "(task != NULL) && (task->isMacro()) && (task->isTemplate())", UNIT))
    return;
  auto *macro = qobject_cast<KxQMacroTaskData *>(task);
  if (!KXQ_ASSERT_TEXT(macro != NULL, "macro != NULL", UNIT))
    return;
  const int robotId = myMapWindowPtr ? myMapWindowPtr->remoteRobotId() : 0;
  // The model holds the reference in its list; both go together.
  delete myTaskModel.data();
  if (myMacroRefTask.isNull())
    myMacroRefTask = new KxQMacroRefTaskData(macro, this);
  else
    myMacroRefTask->setMacroTask(macro);
  if (!KXQ_ASSERT_TEXT(robotId != KxQ::NULL_ROBOT_ID, "robotId != KxQ::NULL_ROBOT_ID", UNIT))
    return;
  const int mapToolkitId = myMapDataPtr ? myMapDataPtr->mapToolkitId() : 0;
  myTaskModel = new KxQTaskModel(robotId, mapToolkitId, 0, this);
  myTaskModel->appendTask(myMacroRefTask.data());
  FWETaskParamsEditDialog::setTask(myTaskModel->index(0, 0), true, taskList);
  updateExecuteEnabled();
}

bool FWETaskParamsExecuteTemplateDialog::parameterText(KxQTaskData *reference, QString *text,
                                                       QString *badValue)
{
  text->clear();
  KxQArgModel *params = reference != nullptr ? reference->params() : nullptr;
  if (params == nullptr || params->rowCount() == 0)
    return true;
  for (const KxConfigArg &arg : params->args())
  {
    const QString value = QString::fromUtf8(arg.toString().c_str());
    if (value.contains(QLatin1Char('"')))
    {
      if (badValue != nullptr)
        *badValue = value;
      return false;
    }
  }
  *text = params->data(QModelIndex(), KxQArgModel::QUOTED_VALUES_ROLE).toString();
  return true;
}

void FWETaskParamsExecuteTemplateDialog::accept()
{
  if (!KXQ_ASSERT_TEXT(myMacroRefTask != NULL, "myMacroRefTask != NULL", UNIT) ||
      !KXQ_ASSERT_TEXT(myMacroRefTask->macroTask() != NULL, "myMacroRefTask->task() != NULL",
                       UNIT) ||
      !KXQ_ASSERT_TEXT(myMapWindowPtr, "myMapWindowPtr", UNIT))
  {
    QDialog::reject();
    return;
  }
  const int robotId = myMapWindowPtr->remoteRobotId();
  if (!KXQ_ASSERT_TEXT(robotId != KxQ::NULL_ROBOT_ID, "robotId != KxQ::NULL_ROBOT_ID", UNIT))
    return;
  QString text;
  QString badValue;
  if (!parameterText(myMacroRefTask.data(), &text, &badValue))
  {
    QMessageBox box(QMessageBox::Warning, KxQEnv::getIt()->appName(),
                    tr("The value %1 contains a double quote (\"), which cannot be sent to the "
                       "robot.  Please remove it.")
                        .arg(badValue),
                    QMessageBox::Ok, this);
    KxQ::showAsPlainText(&box);
    box.exec();
    return;
  }
  myMacroRefTask->macroTask()->execute(robotId, false, text);
}
