#include "FWEGui/FWEActionsMapInsert.h"

#include "FWEGui/FWEMainWindow.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "FWEMap/FWEMapInserter.h"
#include "FWECommand/FWEMapInsertData.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQAction.h"

#include <QDockWidget>

#include <cmath>

namespace
{
const char* UNIT = "src/FWEGui/FWEActionsMapInsert";
const double ROTATION_EPSILON = 1e-8;
const QChar DEGREE_SIGN(0x00B0);
} // namespace

FWEActionsMapInsert::FWEActionsMapInsert(QObject* parent)
  : KxQActionSet(parent), myIsInProgress(false), myRotation(0), myIsRotationGuard(false),
    myIsUpdating(false)
{
  if (auto* main = qobject_cast<FWEMainWindow*>(parent))
  {
    connect(main, &FWEMainWindow::editWindowActivated, this,
            &FWEActionsMapInsert::handleEditWindowActivated);
    handleEditWindowActivated(main->activeEditWindow());
  }
}

FWEActionsMapInsert::~FWEActionsMapInsert() = default;

KxQAction* FWEActionsMapInsert::makeAction(QPointer<KxQAction>* slot, const char* icon,
                                           const QString& text, const QString& toolTip,
                                           const char* member, const char* key,
                                           const char* objectName, bool isToggle)
{
  if (!slot->isNull())
    return slot->data();
  KxQAction* action =
    isToggle ? createToggleAction(QString::fromLatin1(icon), QStringLiteral("insert/"), text,
                                  toolTip, member, QString::fromLatin1(key))
             : createAction(QString::fromLatin1(icon), QStringLiteral("insert/"), text, toolTip,
                            member, QString::fromLatin1(key), QString());
  if (objectName != nullptr)
    action->setObjectName(QString::fromLatin1(objectName));
  *slot = action;
  updateActionsEnabled();
  return action;
}

KxQAction* FWEActionsMapInsert::commitAction()
{
  return makeAction(&myCommitAction, "insert_commit.png", tr("&Insert"),
                    tr("Insert the map region at its current location"), SLOT(handleCommit()),
                    "/finishInsert", "MapInsertCommitAction", false);
}

KxQAction* FWEActionsMapInsert::cancelAction()
{
  return makeAction(&myCancelAction, "insert_cancel.png", tr("&Cancel"),
                    tr("Cancel the insertion"), SLOT(handleCancel()), "/cancelInsert",
                    "MapInsertCancelAction", false);
}

KxQAction* FWEActionsMapInsert::createRegionAction()
{
  return makeAction(&myCreateRegionAction, "create_region.png", tr("Region"),
                    tr("Define the region to be inserted"), SLOT(handleCreateRegion(bool)),
                    "/createRegion", "MapInsertCreateRegionAction", true);
}

KxQAction* FWEActionsMapInsert::clearRegionAction()
{
  return makeAction(&myClearRegionAction, "clear_region.png", tr("Reset"),
                    tr("Clear the defined region"), SLOT(handleClearRegion()), "/clearRegion",
                    "MapInsertClearRegionAction", false);
}

KxQAction* FWEActionsMapInsert::lockAction()
{
  const bool isNew = myLockAction.isNull();
  KxQAction* action = makeAction(&myLockAction, "insert_lock.png", tr("Loc&k"),
                                 tr("Lock the insert at its current position"),
                                 SLOT(handleLock(bool)), "/lockInsert", "MapInsertLockAction",
                                 true);
  if (isNew)
    connect(action, &QAction::toggled, this, &FWEActionsMapInsert::insertLockedChanged);
  return action;
}

KxQAction* FWEActionsMapInsert::rotateLeftAction()
{
  return makeAction(&myRotateLeftAction, "insert_rotate_left.png",
                    tr("90%1 Left").arg(DEGREE_SIGN),
                    tr("Rotate the insert 90%1 counter-clockwise").arg(DEGREE_SIGN),
                    SLOT(handleRotateLeft()), "/rotateInsertLeft", nullptr, false);
}

KxQAction* FWEActionsMapInsert::rotateRightAction()
{
  return makeAction(&myRotateRightAction, "insert_rotate_right.png",
                    tr("90%1 Right").arg(DEGREE_SIGN),
                    tr("Rotate the insert 90%1 clockwise").arg(DEGREE_SIGN),
                    SLOT(handleRotateRight()), "/rotateInsertRight", nullptr, false);
}

FWEMapInserter* FWEActionsMapInsert::mapInserter()
{
  return myMapInserterPtr.data();
}

bool FWEActionsMapInsert::isInsertLocked()
{
  return !myMapInserterPtr.isNull() && myMapInserterPtr->isInsertLocked();
}

QObject* FWEActionsMapInsert::insertItem()
{
  return !myMapInserterPtr.isNull() ? myMapInserterPtr->insertData() : nullptr;
}

void FWEActionsMapInsert::handleEditWindowActivated(QWidget* window)
{
  if (!myEditWindowPtr.isNull())
    disconnect(myEditWindowPtr.data(), nullptr, this, nullptr);
  myEditWindowPtr = nullptr;
  FWEMapInserter* inserter = nullptr;
  if (auto* mapWindow = qobject_cast<FWEEditMapWindow*>(window))
  {
    myEditWindowPtr = mapWindow;
    if (mapWindow->isInsertInProgress())
      inserter = mapWindow->mapInserter();
  }
  setMapInserter(inserter);
  updateActionsEnabled();
  if (!myMapInserterPtr.isNull())
    showInsertToolBar();
  else
    hideInsertToolBar();
}

void FWEActionsMapInsert::setMapInserter(FWEMapInserter* inserter)
{
  if (inserter == myMapInserterPtr.data())
    return;
  if (!myMapInserterPtr.isNull())
    disconnect(myMapInserterPtr.data(), nullptr, this, nullptr);
  myMapInserterPtr = inserter;
  if (inserter != nullptr)
  {
    connect(inserter, &FWEMapInserter::interactionChanged, this,
            &FWEActionsMapInsert::updateActionsEnabled);
    connect(inserter, &FWEMapInserter::insertComplete, this,
            &FWEActionsMapInsert::hideInsertToolBar);
    connect(inserter, &FWEMapInserter::insertCancelled, this,
            &FWEActionsMapInsert::hideInsertToolBar);
    connect(inserter, &FWEMapInserter::insertModeChanged, this,
            &FWEActionsMapInsert::handleInsertModeChanged);
  }
  updateActionsEnabled();
}

void FWEActionsMapInsert::handleCommit()
{
  if (KXQ_ASSERT_TEXT(!myMapInserterPtr.isNull(), "myMapInserterPtr", UNIT))
    myMapInserterPtr->mergeInsert();
}

void FWEActionsMapInsert::handleCancel()
{
  if (KXQ_ASSERT_TEXT(!myMapInserterPtr.isNull(), "myMapInserterPtr", UNIT))
    myMapInserterPtr->cancelInsert();
}

void FWEActionsMapInsert::handleLock(bool isOn)
{
  if (myIsUpdating)
    return;
  if (KXQ_ASSERT_TEXT(!myMapInserterPtr.isNull(), "myMapInserterPtr", UNIT))
    myMapInserterPtr->setInsertLocked(isOn);
}

void FWEActionsMapInsert::handleCreateRegion(bool isOn)
{
  if (myIsUpdating)
    return;
  if (KXQ_ASSERT_TEXT(!myMapInserterPtr.isNull(), "myMapInserterPtr", UNIT))
    myMapInserterPtr->setCreateRegion(isOn);
}

void FWEActionsMapInsert::handleClearRegion()
{
  if (KXQ_ASSERT_TEXT(!myMapInserterPtr.isNull(), "myMapInserterPtr", UNIT))
    myMapInserterPtr->clearRegion();
}

void FWEActionsMapInsert::rotateInsert(double degrees, bool isUserEdit)
{
  if (KXQ_ASSERT_TEXT(!myMapInserterPtr.isNull(), "myMapInserterPtr", UNIT))
    myMapInserterPtr->rotateInsert(degrees, isUserEdit);
}

void FWEActionsMapInsert::handleRotateLeft()
{
  if (!myMapInserterPtr.isNull())
    rotateInsert(90.0, true);
}

void FWEActionsMapInsert::handleRotateRight()
{
  if (!myMapInserterPtr.isNull())
    rotateInsert(270.0, true);
}

void FWEActionsMapInsert::rotateMapInsertTo(double rotation, bool isUserEdit)
{
  if (myIsRotationGuard)
    return;
  while (rotation >= 360.0)
    rotation -= 360.0;
  if (std::fabs(rotation - myRotation) < ROTATION_EPSILON)
    return;
  myRotation = rotation;
  if (myMapInserterPtr.isNull())
    return;
  const double current = myMapInserterPtr->mapInsertRotation();
  if (std::fabs(current - myRotation) < ROTATION_EPSILON)
    return;
  emit mapInsertRotationChanged(myRotation);
  rotateInsert(myRotation - current + 360.0, isUserEdit);
}

void FWEActionsMapInsert::updateActionsEnabled()
{
  const bool hasWindow = !myEditWindowPtr.isNull();
  FWEMapInserter* inserter = myMapInserterPtr.data();
  const int state = inserter != nullptr ? inserter->insertState() : 0;
  const bool isInProgress = state >= 1 && state <= 3;
  const bool isLocked = inserter != nullptr && inserter->isInsertLocked();
  const bool isRegion = inserter != nullptr && inserter->isCreateRegion();
  myIsUpdating = true;
  if (!myCommitAction.isNull())
    myCommitAction->setEnabled(hasWindow && (state == 1 || state == 3));
  if (!myCancelAction.isNull())
    myCancelAction->setEnabled(hasWindow && isInProgress);
  if (!myLockAction.isNull())
  {
    myLockAction->setEnabled(hasWindow && isInProgress && !isRegion);
    myLockAction->setChecked(isLocked);
  }
  if (!myCreateRegionAction.isNull())
  {
    myCreateRegionAction->setEnabled(hasWindow && isInProgress);
    myCreateRegionAction->setChecked(isRegion);
  }
  if (!myClearRegionAction.isNull())
    myClearRegionAction->setEnabled(hasWindow && state == 3);
  for (KxQAction* rotate : {myRotateLeftAction.data(), myRotateRightAction.data()})
    if (rotate != nullptr)
      rotate->setEnabled(hasWindow && isInProgress && !isLocked);
  myIsUpdating = false;

  const double previous = myRotation;
  myRotation = inserter != nullptr ? inserter->mapInsertRotation() : 0.0;
  if (std::fabs(previous - myRotation) >= ROTATION_EPSILON)
  {
    myIsRotationGuard = true;
    emit mapInsertRotationChanged(myRotation);
    myIsRotationGuard = false;
  }
  if (isInProgress != myIsInProgress)
  {
    myIsInProgress = isInProgress;
    emit inProgressChanged(isInProgress);
  }
}

void FWEActionsMapInsert::handleInsertModeChanged(int mode)
{
  if (myCommitAction.isNull())
    return;
  myCommitAction->setIcon(KxQEnv::getIt()->icon(mode == 1 ? QStringLiteral("insert_advanced_commit.png")
                                                          : QStringLiteral("insert_commit.png"),
                                                QStringLiteral("insert/")));
}

void FWEActionsMapInsert::showInsertToolBar()
{
  FWEMainWindow* main = FWEMainWindow::existingIt();
  if (!KXQ_ASSERT_TEXT(main != nullptr, "mainWindow != NULL", UNIT))
    return;
  QDockWidget* bar = main->insertToolBar();
  if (!KXQ_ASSERT_TEXT(bar != nullptr, "toolBar != NULL", UNIT))
    return;
  bar->show();
}

void FWEActionsMapInsert::hideInsertToolBar()
{
  FWEMainWindow* main = FWEMainWindow::existingIt();
  if (!KXQ_ASSERT_TEXT(main != nullptr, "mainWindow != NULL", UNIT))
    return;
  if (QDockWidget* bar = main->insertToolBar())
    bar->hide();
}
