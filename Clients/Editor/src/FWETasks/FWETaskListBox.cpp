#include "FWETasks/FWETaskListBox.h"

#include "FWEWidgets/FWEGui.h"
#include "FWETasks/FWETasksGoalsBox.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQListBox.h"
#include "KxQGui/KxQPopupMenu.h"
#include "KxQMap/KxQMapData.h"
#include "KxQRobot/KxQRobotCommander.h"
#include "KxQRobot/KxQRobotCommands.h"
#include "KxQTaskModel/KxQTaskData.h"

#include <QAction>
#include <QFontMetrics>
#include <QListWidgetItem>
#include <QSignalBlocker>
#include <QtMath>

namespace
{
const char *const UNIT = "FWEGui/FWETaskListBox";
} // namespace

FWETaskListBox::FWETaskListBox(const QString &labelText, int robotId, int listType,
                               KxQTaskListData *taskList, QWidget *parent, const char *name,
                               Qt::WindowFlags flags, bool showAll)
    : KxQRouteListBox(labelText, robotId, listType, taskList, parent, name, flags, showAll)
{
  const QPixmap icon =
      KxQEnv::getIt()->pixmap(QStringLiteral("sched_in_progress.png"), QStringLiteral("patrol/"));
  myInProgressPixmap =
      scaledInProgressPixmap(icon, listBox() != nullptr ? listBox()->fontMetrics().height() : 0);
  setRobotId(robotId);
  if (listBox() != nullptr)
  {
    listBox()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(listBox(), &QWidget::customContextMenuRequested, this,
            &FWETaskListBox::handleContextMenuRequested);
  }
}

FWETaskListBox::~FWETaskListBox() = default;

QPixmap FWETaskListBox::scaledInProgressPixmap(const QPixmap &pixmap, int fontHeight)
{
  if (pixmap.isNull() || pixmap.height() <= 0)
    return pixmap;
  if (fontHeight <= 1.5 * pixmap.height())
    return pixmap;
  const int factor = qRound(fontHeight / (1.5 * pixmap.height()));
  if (factor <= 1)
    return pixmap;
  return pixmap.scaled(pixmap.width() * factor, pixmap.height() * factor, Qt::IgnoreAspectRatio,
                       Qt::SmoothTransformation);
}

void FWETaskListBox::setRobotId(int robotId)
{
  if (robotId != myBoxRobotId && myBoxRobotId != 0)
    handleRouteInProgressChanged(QString(), -1);
  myBoxRobotId = robotId;
}

void FWETaskListBox::setRouteListData(KxQTaskListData *data)
{
  {
    const QSignalBlocker blocker(this);
    markRow(-1);
  }
  KxQRouteListBox::setRouteListData(data);
}

void FWETaskListBox::markRow(int row)
{
  KxQListBox *list = listBox();
  if (list == nullptr)
  {
    myInProgressRow = row;
    return;
  }
  const QSignalBlocker blocker(list);
  if (myInProgressRow >= 0 && myInProgressRow < list->count())
    list->item(myInProgressRow)->setIcon(QIcon());
  myInProgressRow = row;
  if (row >= 0 && row < list->count())
    list->item(row)->setIcon(QIcon(myInProgressPixmap));
}

void FWETaskListBox::handleRouteInProgressChanged(QString routeName, int)
{
  KxQListBox *list = listBox();
  if (!KXQ_ASSERT_TEXT(list != nullptr, "myListBox != NULL", UNIT))
    return;
  int row = -1;
  if (!routeName.isEmpty())
  {
    for (int i = 0; i < list->count(); ++i)
      if (list->item(i)->text() == routeName)
      {
        row = i;
        break;
      }
  }
  if (row == myInProgressRow)
    return;
  markRow(row);
  if (row >= 0)
    if (auto *goalsBox = qobject_cast<FWETasksGoalsBox *>(parentWidget()))
      goalsBox->handleRouteHighlighted(row);
}

void FWETaskListBox::handleGoalInProgressChanged(QString goalName)
{
  KxQListBox *list = listBox();
  if (!KXQ_ASSERT_TEXT(list != nullptr, "myListBox != NULL", UNIT) || !isShowAll())
    return;
  const int row = goalName.isEmpty() ? -1 : 0;
  if (row == myInProgressRow)
    return;
  const int current = list->currentRow();
  markRow(row);
  if (row < 0)
    list->setCurrentRow(current);
  else if (list->currentRow() != current)
    list->refreshHighlighted();
}

void FWETaskListBox::handleContextMenuRequested(const QPoint &pos)
{
  if (myContextMenu == nullptr)
  {
    myContextMenu = new KxQPopupMenu(this, "TaskListBoxMenu");
    connect(myContextMenu, &QMenu::triggered, this, &FWETaskListBox::handlePopupActivated);
  }
  else
    myContextMenu->clear();
  KxQListBox *list = listBox();
  QListWidgetItem *item = list != nullptr ? list->itemAt(pos) : nullptr;
  myClickedItem = nullptr;
  if (item == nullptr)
    return;
  if (!KXQ_ASSERT_TEXT(item->listWidget() == list, "routeListBox != NULL", UNIT))
    return;
  myClickedItem = item;
  if (isShowAll() && item->text() == allDisplayText())
    return;
  KxQRobotCommander *cmdr = myBoxRobotId != 0 ? KxQRobotCommander::getIt(myBoxRobotId) : nullptr;
  bool isAdded = false;
  if (listKind() == KxQMapData::MACRO_TASK_LIST)
  {
    if (cmdr != nullptr && cmdr->isCommandAvailable(KxQRobotCommands::EXECUTE_MACRO))
    {
      QAction *action = myContextMenu->addAction(tr("Execute"));
      action->setData(int(EXECUTE_ENTRY));
      action->setEnabled(cmdr->isCommandEnabled(KxQRobotCommands::EXECUTE_MACRO));
      isAdded = true;
    }
  }
  else if (listKind() == KxQMapData::ROUTE_LIST)
  {
    QAction *once = myContextMenu->addAction(tr("Patrol (Once)"));
    once->setData(int(PATROL_ONCE_ENTRY));
    once->setEnabled(cmdr != nullptr &&
                     cmdr->isCommandAvailable(KxQRobotCommands::PATROL_ROUTE_WITH_COUNT) &&
                     cmdr->isCommandEnabled(KxQRobotCommands::PATROL_ROUTE_WITH_COUNT));
    QAction *loop = myContextMenu->addAction(tr("Patrol (Loop)"));
    loop->setData(int(PATROL_LOOP_ENTRY));
    loop->setEnabled(cmdr != nullptr && cmdr->isCommandAvailable(KxQRobotCommands::PATROL_ROUTE) &&
                     cmdr->isCommandEnabled(KxQRobotCommands::PATROL_ROUTE) &&
                     !cmdr->isCommandAvailable(KxQRobotCommands::PAUSE_SCHEDULER));
    isAdded = true;
  }
  if (isAdded)
    myContextMenu->popup(list->viewport()->mapToGlobal(pos));
}

void FWETaskListBox::handlePopupActivated(QAction *action)
{
  if (!KXQ_ASSERT_TEXT(action != nullptr, "action != NULL", UNIT))
    return;
  if (myClickedItem == nullptr)
  {
    FWEGui::beep();
    return;
  }
  const QString routeName = myClickedItem->text();
  KxQRobotCommander *cmdr = myBoxRobotId != 0 ? KxQRobotCommander::getIt(myBoxRobotId) : nullptr;
  switch (action->data().toInt())
  {
  case PATROL_ONCE_ENTRY:
  case PATROL_LOOP_ENTRY:
    if (cmdr == nullptr)
    {
      FWEGui::beep();
      return;
    }
    cmdr->sendCommand(KxQRobotCommands::PATROL_ROUTE_WITH_COUNT, routeName,
                      action->data().toInt() == PATROL_ONCE_ENTRY ? 1 : -1);
    break;
  case FIND_ON_MAP_ENTRY:
    emit findRouteOnMap(routeName);
    break;
  case EXECUTE_ENTRY:
  {
    if (cmdr == nullptr)
    {
      FWEGui::beep();
      return;
    }
    KxQTaskData *task = findRoute(routeName);
    if (task == nullptr)
    {
      qDebug("FWETaskListBox::handlePopupActivated() error finding macro task %s",
             qUtf8Printable(routeName));
      return;
    }
    if (!task->isMacroTemplate())
      cmdr->sendCommand(KxQRobotCommands::EXECUTE_MACRO, routeName);
    break;
  }
  default:
    break;
  }
}

void FWETaskListBox::handleGoalTypesPopupActivated(QAction *action)
{
  if (!KXQ_ASSERT_TEXT(myGoalTypesPopupMenu, "myGoalTypesPopupMenu != NULL", UNIT) ||
      action == nullptr)
    return;
  auto iter = myGoalDisplayToTypeMap.constFind(action->text());
  if (!KXQ_ASSERT_TEXT(iter != myGoalDisplayToTypeMap.constEnd(),
                       "iter != myGoalDisplayToTypeMap.end()", UNIT))
    return;
  emit goalTypesFilterChanged();
}
