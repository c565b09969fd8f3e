#include "FWEWidgets/FWERobotMultiTable.h"

#include "FWECore/FWEMainWindowUserPrefs.h"
#include "FWECore/FWEMainWindowServices.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQPopupMenu.h"

#include <QAction>

namespace
{
const char *const UNIT = "FWEGui/FWERobotMultiTable";
}

FWERobotMultiTable::FWERobotMultiTable(QWidget *parent) : KxQScrollView(parent, nullptr)
{
  myBottomPopup = new KxQPopupMenu(nullptr, nullptr);
  myBottomPopup->setTitle(tr("Suggest Column Count"));
  for (int i = 0; i < myMaxTableCount; ++i)
  {
    QAction *action = myBottomPopup->addAction(tr("%1").arg(i + 1));
    action->setCheckable(true);
    action->setProperty("ColumnCountProperty", i + 1);
    connect(action, &QAction::triggered, this, &FWERobotMultiTable::handleSetColumnCount);
  }
  FWEMainWindowServices *mainWindow = FWEMainWindowServices::existingIt();
  if (mainWindow != nullptr && mainWindow->userPrefs() != nullptr)
    connect(mainWindow->userPrefs(), &KxQUserPrefs::prefsChanged, this,
            &FWERobotMultiTable::handleMainWindowPrefsChanged, Qt::UniqueConnection);
}

FWERobotMultiTable::~FWERobotMultiTable()
{
  delete myBottomPopup;
}

int FWERobotMultiTable::robotId() const
{
  return myRobotId;
}

int FWERobotMultiTable::preferredColumnCount(int maxCount)
{
  FWEMainWindowServices *mainWindow = FWEMainWindowServices::existingIt();
  if (mainWindow == nullptr || mainWindow->userPrefs() == nullptr)
    return 1;
  // A count edited in the settings beyond the tables that exist is kept in range.
  return qBound(1, mainWindow->userPrefs()->customColCount(), maxCount);
}

void FWERobotMultiTable::setRobotId(int robotId)
{
  myRobotId = robotId;
  updateTables(robotId);
}

void FWERobotMultiTable::handleMainWindowPrefsChanged()
{
  FWEMainWindowServices *mainWindow = FWEMainWindowServices::existingIt();
  if (!KXQ_ASSERT_TEXT(mainWindow != nullptr && mainWindow->userPrefs() != nullptr,
                       "(FWEMainWindow::getIt() != NULL) && (FWEMainWindow::getIt()->userPrefs() "
                       "!= NULL)",
                       UNIT))
    return;
  updateBottomPopupActions();
  if (preferredColumnCount(myMaxTableCount) != myColumnCount)
    updateTables(myRobotId);
}

void FWERobotMultiTable::handleSetColumnCount()
{
  FWEMainWindowServices *mainWindow = FWEMainWindowServices::existingIt();
  if (!KXQ_ASSERT_TEXT(mainWindow != nullptr, "(FWEMainWindow::getIt() != NULL)", UNIT))
    return;
  auto *action = qobject_cast<QAction *>(sender());
  if (!KXQ_ASSERT_TEXT(action != nullptr, "action != NULL", UNIT))
    return;
  const QVariant colCountVar = action->property("ColumnCountProperty");
  if (!KXQ_ASSERT(colCountVar.isValid(), UNIT))
    return;
  mainWindow->userPrefs()->setCustomDetailsColumnCount(colCountVar.toInt());
}

void FWERobotMultiTable::updateBottomPopupActions()
{
  if (!KXQ_ASSERT(myBottomPopup != NULL, UNIT))
    return;
  const int count = preferredColumnCount(myMaxTableCount);
  const QList<QAction *> actions = myBottomPopup->actions();
  for (int i = 0; i < actions.size(); ++i)
  {
    QAction *curAction = actions.at(i);
    if (!KXQ_ASSERT(curAction != NULL, UNIT))
      continue;
    curAction->setChecked(count > 0 && count == i + 1);
    curAction->setVisible(i < tableCount());
  }
}
