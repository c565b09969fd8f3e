#include "FWEMap/FWEActionsDraw.h"

#include "FWECore/FWEMainWindowServices.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "FWEMap/FWEMapViewEditableModeManager.h"
#include "KxQCore/KxQCoordDataSubject.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQAction.h"
#include "KxQGui/KxQActionPlusInt.h"
#include "KxQGui/KxQActionPlusString.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapCoordItem.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapDefaultPrototypesMap.h"
#include "KxQMap/KxQMapPrototypeMgr.h"
#include "KxQMap/KxQMapViewUserPrefs.h"
#include "KxQMap/KxQMapViewWidget.h"

#include <QActionGroup>

namespace
{
const char *UNIT = "src/FWEGui/FWEActionsDraw";

using Mode = FWEMapViewModeManager::ModeType;

QString drawShortcut(const QString &type)
{
  static const QMap<QString, QString> shortcuts = {
      {QStringLiteral("Dock"), QStringLiteral("Ctrl+D")},
      {QStringLiteral("ForbiddenArea"), QStringLiteral("Ctrl+Shift+F")},
      {QStringLiteral("Goal"), QStringLiteral("Ctrl+G")},
      {QStringLiteral("DataLine"), QStringLiteral("Ctrl+L")}};
  return shortcuts.value(type);
}

/// Sets a checkable action's state without its slots running twice.
void setCheckedIfDiffers(QAction *action, bool isChecked)
{
  if (action != nullptr && action->isChecked() != isChecked)
    action->setChecked(isChecked);
}
} // namespace

FWEActionsDraw::FWEActionsDraw(QWidget *, QObject *parent) : KxQActionSet(parent)
{
  myPrototypeMgr = new KxQMapPrototypeMgr(nullptr);
  myPrototypeMgr->setParent(this);
  KxQMapDefaultPrototypesMap::getIt()->registerDefaults(myPrototypeMgr);
  myDrawGroup = new QActionGroup(parent);
  myDrawGroup->setExclusive(false);
  myEraserSizeGroup = new QActionGroup(parent);
  auto *mainWindow = dynamic_cast<FWEMainWindowServices *>(parent);
  if (mainWindow != nullptr)
    mainWindow->connectTo(SIGNAL(editWindowActivated(QWidget *)), this,
                          SLOT(handleEditWindowActivated(QWidget *)));
}

FWEActionsDraw::~FWEActionsDraw() = default;

KxQAction *FWEActionsDraw::selectAction()
{
  if (mySelectAction == nullptr)
  {
    mySelectAction = new KxQAction(
        KxQEnv::getIt()->icon(QStringLiteral("select.png"), QStringLiteral("draw/"), true),
        // Alt+S stops the robot: Select has a key of its own.
        tr("&Select"), QKeySequence(tr("Alt+Shift+S")), parent());
    mySelectAction->setObjectName(QStringLiteral("SelectItemAction"));
    mySelectAction->setToggleAction(true);
    mySelectAction->setToggleToolTips(
        tr("Exit select mode by turning on the Eraser or a Draw button"),
        tr("Select items in the map"));
    myDrawGroup->addAction(mySelectAction);
    connect(mySelectAction, &QAction::toggled, this, &FWEActionsDraw::handleSelectItem);
  }
  return mySelectAction;
}

KxQAction *FWEActionsDraw::cutAction()
{
  if (myCutAction == nullptr)
  {
    myCutAction =
        new KxQAction(KxQEnv::getIt()->icon(QStringLiteral("cut.png"), QStringLiteral("edit/")),
                      tr("Cut"), QKeySequence(tr("Ctrl+X")), parent());
    myCutAction->setObjectName(QStringLiteral("CutAction"));
    connect(myCutAction, &QAction::triggered, this, &FWEActionsDraw::handleCut);
    FWEMainWindowServices *mainWindow = FWEMainWindowServices::existingIt();
    if (mainWindow != nullptr)
    {
      mainWindow->connectTo(SIGNAL(canCutChanged(bool)), myCutAction, SLOT(setEnabled(bool)));
      myCutAction->setEnabled(mainWindow->canCut());
    }
  }
  return myCutAction;
}

KxQAction *FWEActionsDraw::eraserAction()
{
  if (myEraserAction == nullptr)
  {
    myEraserAction = new KxQAction(
        KxQEnv::getIt()->icon(QStringLiteral("eraser.png"), QStringLiteral("draw/"), true),
        tr("Eraser"), QKeySequence(tr("Ctrl+E")), parent());
    myEraserAction->setObjectName(QStringLiteral("EraserAction"));
    myEraserAction->setToggleAction(true);
    myEraserAction->setToggleToolTips(
        tr("Finish erasing data points and lines, or choose an eraser size in the menu"),
        tr("Erase data points and lines, or choose an eraser size in the menu"));
    myDrawGroup->addAction(myEraserAction);
    connect(myEraserAction, &QAction::toggled, this, &FWEActionsDraw::handleErasePoints);
  }
  return myEraserAction;
}

KxQAction *FWEActionsDraw::snapAction()
{
  if (mySnapAction == nullptr)
  {
    mySnapAction = createToggleAction(QStringLiteral("snap.png"), QStringLiteral("draw/"),
                                      tr("Snap"), tr("Snap lines to axis"), SLOT(handleSnap(bool)),
                                      QStringLiteral("/snap"));
    mySnapAction->setShortcut(QKeySequence(tr("Ctrl+P")));
    mySnapAction->setToggleToolTips(tr("Stop snapping (Ctrl+P)"), tr("Snap to axis (Ctrl+P)"));
    mySnapAction->setWhatsThis(
        tr("Turn on this button to snap lines and rotated rectangles to the x/y axis (or to 45 "
           "degree angles).  Turn off this button to draw or rotate at any angle.") +
        QStringLiteral("\n\n") +
        tr("To temporarily toggle this button while drawing a line or rotating a rectangle, "
           "press the Ctrl key and hold it down.  Release the Ctrl key after the change is "
           "complete."));
  }
  return mySnapAction;
}

QString FWEActionsDraw::displayName(const QString &type)
{
  KxQMapData *data = myMapViewPtr.isNull() ? nullptr : myMapViewPtr->mapData();
  KxQMapPrototypeMgr *mgr = data != nullptr ? data->prototypeMgr() : myPrototypeMgr;
  QString name = mgr != nullptr ? mgr->parentPluralDisplay(type) : QString();
  if (name.isNull() && mgr != nullptr)
    name = mgr->toDisplay(type);
  if (name.isNull())
    name = type;
  return name;
}

KxQAction *FWEActionsDraw::existingDrawAction(const QString &type) const
{
  return myDrawActions.value(type, nullptr);
}

KxQAction *FWEActionsDraw::drawAction(const QString &type)
{
  auto it = myDrawActions.constFind(type);
  if (it != myDrawActions.constEnd())
    return it.value();
  const QString iconFile = (type + QStringLiteral(".png")).toLower();
  const QString display = displayName(type);
  const QString shortcut = drawShortcut(type);
  KxQActionPlusString *action = new KxQActionPlusString(
      type, KxQEnv::getIt()->icon(iconFile, QStringLiteral("draw/"), true), tr("%1").arg(display),
      shortcut.isEmpty() ? QKeySequence() : QKeySequence(shortcut), parent());
  action->setObjectName(type + QStringLiteral("DrawAction"));
  action->setToggleAction(true);
  // The tips show on the action's buttons and its hover; a new action is
  // off, so nothing is said in the status bar now.
  action->setToggleToolTips(tr("Finish drawing %1 items").arg(display),
                            tr("Draw %1 items in the map").arg(display));
  connect(action, QOverload<bool, QString>::of(&KxQActionPlusString::toggled), this,
          &FWEActionsDraw::handleDrawItem);
  myDrawActions.insert(type, action);
  myDrawGroup->addAction(action);
  return action;
}

KxQAction *FWEActionsDraw::eraserSizeAction(int globalDimension)
{
  if (!KXQ_ASSERT_TEXT(globalDimension > 0, "globalDimension > 0", UNIT))
    return nullptr;
  auto it = myEraserSizeActions.constFind(globalDimension);
  if (it != myEraserSizeActions.constEnd())
    return it.value();
  KxQActionPlusInt *action = new KxQActionPlusInt(
      globalDimension,
      KxQEnv::getIt()->icon(QStringLiteral("eraser_size_%1.png").arg(globalDimension),
                            QStringLiteral("draw/"), true),
      tr("%1 mm").arg(globalDimension), QKeySequence(), parent());
  action->setToggleAction(true);
  myEraserSizeGroup->addAction(action);
  connect(action, QOverload<bool, int>::of(&KxQActionPlusInt::toggled), this,
          &FWEActionsDraw::handleEraserSize);
  myEraserSizeActions.insert(globalDimension, action);
  return action;
}

void FWEActionsDraw::handleEditWindowActivated(QWidget *w)
{
  if (!myEditWindowPtr.isNull() && w != myEditWindowPtr.data())
    return;
  if (!myModeManagerPtr.isNull())
    disconnect(myModeManagerPtr.data(), nullptr, this, nullptr);
  if (!myMapViewPtr.isNull() && myMapViewPtr->userPrefs(false) != nullptr)
    disconnect(myMapViewPtr->userPrefs(false), nullptr, this, nullptr);
  myMapViewPtr = nullptr;
  myModeManagerPtr = nullptr;
  myEditWindowPtr = nullptr;
  setCheckedIfDiffers(mySelectAction, false);
  for (KxQActionPlusString *action : myDrawActions)
    action->setOn(false);
  setCheckedIfDiffers(myEraserAction, false);

  myEditWindowPtr = qobject_cast<FWEEditMapWindow *>(w);
  if (!myEditWindowPtr.isNull())
  {
    myMapViewPtr = myEditWindowPtr->mapViewWidget();
    myModeManagerPtr =
        qobject_cast<FWEMapViewEditableModeManager *>(myEditWindowPtr->editableModeManager());
  }
  if (!myMapViewPtr.isNull() && myMapViewPtr->userPrefs() != nullptr)
  {
    connect(myMapViewPtr->userPrefs(), &KxQUserPrefs::prefsChanged, this,
            &FWEActionsDraw::handleMapViewPrefsChanged);
    handleMapViewPrefsChanged();
  }
  FWEMapViewEditableModeManager *manager = myModeManagerPtr.data();
  if (manager != nullptr)
  {
    connect(manager, &FWEMapViewModeManager::activeChanged, this,
            &FWEActionsDraw::handleMapViewModeChanged);
    connect(manager, &FWEMapViewModeManager::addItemModeChanged, this,
            &FWEActionsDraw::handleAddItemModeChanged);
    connect(manager, &FWEMapViewEditableModeManager::snapChanged, this,
            &FWEActionsDraw::handleSnapChanged);
    if (manager->isActive(Mode::ADD_ITEM_MODE))
      handleAddItemModeChanged(manager->activeType(), true);
    else if (manager->isActive(Mode::ERASE_POINTS_MODE))
      handleErasePointsModeChanged(true);
    else if (manager->isActive(Mode::MAP_INSERT_MODE) || manager->isActive(Mode::SELECT_MODE))
      handleSelectModeChanged(true);
    if (mySnapAction != nullptr)
      manager->setSnap(mySnapAction->isChecked());
  }
  myDrawGroup->setEnabled(manager != nullptr);
  if (mySnapAction != nullptr)
    mySnapAction->setEnabled(manager != nullptr);
}

void FWEActionsDraw::handleSelectItem(bool isOn)
{
  if (myModeManagerPtr.isNull())
    return;
  if (isOn)
    myModeManagerPtr->activate(Mode::SELECT_MODE, QString());
  else
    myModeManagerPtr->deactivate(Mode::SELECT_MODE, QString());
}

void FWEActionsDraw::handleDrawSubtype(bool isOn, const QString &type)
{
  handleDrawItem(isOn, type);
}

void FWEActionsDraw::handleDrawItem(bool isOn, const QString &type)
{
  if (myModeManagerPtr.isNull())
    return;
  if (isOn)
  {
    myModeManagerPtr->activate(Mode::ADD_ITEM_MODE, type);
    return;
  }
  for (auto it = myDrawActions.constBegin(); it != myDrawActions.constEnd(); ++it)
  {
    if (it.key() != type && it.value()->isChecked())
      return;
  }
  myModeManagerPtr->deactivate(Mode::ADD_ITEM_MODE, type);
}

void FWEActionsDraw::handleCut()
{
  if (!myEditWindowPtr.isNull())
    myEditWindowPtr->handleCut();
}

void FWEActionsDraw::handleErasePoints(bool isOn)
{
  if (myModeManagerPtr.isNull())
    return;
  if (isOn)
    myModeManagerPtr->activate(Mode::ERASE_POINTS_MODE, QString());
  else
    myModeManagerPtr->deactivate(Mode::ERASE_POINTS_MODE, QString());
}

void FWEActionsDraw::handleEraserSize(bool isOn, int size)
{
  if (myModeManagerPtr.isNull() || !isOn)
    return;
  myModeManagerPtr->setEraserSize(size);
  myModeManagerPtr->activate(Mode::ERASE_POINTS_MODE, QString());
}

void FWEActionsDraw::handleSnap(bool isOn)
{
  if (!myModeManagerPtr.isNull())
    myModeManagerPtr->setSnap(isOn);
}

void FWEActionsDraw::handleCanSelectChanged(bool isEnabled)
{
  if (mySelectAction != nullptr)
    mySelectAction->setEnabled(isEnabled);
  if (!myModeManagerPtr.isNull())
    myModeManagerPtr->setModeEnabled(Mode::SELECT_MODE, isEnabled);
}

void FWEActionsDraw::handleMapViewModeChanged(int mode, bool isActive)
{
  switch (mode)
  {
  case Mode::SELECT_MODE:
    setCheckedIfDiffers(mySelectAction, isActive);
    break;
  case Mode::ADD_ITEM_MODE:
    if (!isActive)
    {
      for (KxQActionPlusString *action : myDrawActions)
      {
        if (action->isChecked())
          action->setOn(false);
      }
    }
    break;
  case Mode::ERASE_POINTS_MODE:
    setCheckedIfDiffers(myEraserAction, isActive);
    break;
  default:
    break;
  }
}

void FWEActionsDraw::uncheckDrawActions(const QString &keepType)
{
  for (auto it = myDrawActions.constBegin(); it != myDrawActions.constEnd(); ++it)
  {
    if (it.key() != keepType && it.value()->isChecked())
      it.value()->setOn(false);
  }
}

void FWEActionsDraw::handleAddItemModeChanged(const QString &type, bool isActive)
{
  if (!isActive)
    return;
  uncheckDrawActions(type);
  KxQActionPlusString *action = myDrawActions.value(type, nullptr);
  if (action != nullptr && !action->isChecked())
    action->setOn(true);
}

void FWEActionsDraw::handleSelectModeChanged(bool isActive)
{
  if (!isActive)
    return;
  if (mySelectAction != nullptr && !mySelectAction->isChecked())
    mySelectAction->setChecked(true);
  else
    handleSelectItem(true);
}

void FWEActionsDraw::handleErasePointsModeChanged(bool isActive)
{
  if (!isActive)
    return;
  if (myEraserAction != nullptr && !myEraserAction->isChecked())
    myEraserAction->setChecked(true);
  else
    handleErasePoints(true);
}

void FWEActionsDraw::handleSnapChanged(bool isSnap)
{
  setCheckedIfDiffers(mySnapAction, isSnap);
}

void FWEActionsDraw::handleCanDrawChanged(bool isEnabled)
{
  bool wasChecked = false;
  for (KxQActionPlusString *action : myDrawActions)
  {
    if (action->isChecked())
    {
      wasChecked = true;
      if (!isEnabled)
        action->setOn(false);
    }
    action->setEnabled(isEnabled);
  }
  if (myEraserAction != nullptr)
  {
    if (myEraserAction->isChecked())
    {
      wasChecked = true;
      if (!isEnabled)
        myEraserAction->setChecked(false);
    }
    myEraserAction->setEnabled(isEnabled);
  }
  if (mySnapAction != nullptr)
    mySnapAction->setEnabled(isEnabled ||
                             (!myEditWindowPtr.isNull() && myEditWindowPtr->canSnap()));
  if (!myModeManagerPtr.isNull())
    myModeManagerPtr->setModeEnabled(Mode::ERASE_POINTS_MODE, isEnabled);
  // Select went off when drawing did (its mode too, with a shown robot);
  // both come back with drawing, which is all a window may say then.
  if (isEnabled)
    handleCanSelectChanged(myEditWindowPtr.isNull() || myEditWindowPtr->canSelect());
  if (mySelectAction != nullptr)
  {
    if (!isEnabled)
    {
      const bool wasBlocked = mySelectAction->blockSignals(true);
      mySelectAction->setChecked(true);
      mySelectAction->setEnabled(false);
      mySelectAction->setChecked(false);
      mySelectAction->blockSignals(wasBlocked);
      return;
    }
    if (!wasChecked)
    {
      if (mySelectAction->isChecked())
        handleSelectItem(true);
      else
        mySelectAction->setChecked(true);
    }
  }
  // Before the window's view exists there are no line preferences to follow.
  if (isEnabled && !myMapViewPtr.isNull())
    handleMapViewPrefsChanged();
}

void FWEActionsDraw::handleMapViewPrefsChanged()
{
  // A view still being set up has no map yet; its lines follow once it has.
  if (!myMapViewPtr.isNull() && myMapViewPtr->map() == nullptr)
    return;
  if (!KXQ_ASSERT_TEXT((!myMapViewPtr.isNull()) && (myMapViewPtr->userPrefs() != NULL) &&
                           (myMapViewPtr->map() != NULL),
                       "(myMapViewPtr) && (myMapViewPtr->userPrefs() != NULL) && "
                       "(myMapViewPtr->map() != NULL)",
                       UNIT))
    return;
  const bool isEnabled = myMapViewPtr->userPrefs()->isShowLines() && !myEditWindowPtr.isNull() &&
                         myEditWindowPtr->canDraw();
  KxQAction *action = drawAction(QStringLiteral("DataLine"));
  if (!KXQ_ASSERT_TEXT(action != NULL, "action != NULL", UNIT))
    return;
  action->setEnabled(isEnabled);
  if (isEnabled || !action->isChecked())
    return;
  action->setOn(false);
  KxQMap *map = myMapViewPtr->map();
  KxQMapData *data = myMapViewPtr->mapData();
  const QList<KxQMapCoordItem *> selected = map->selectedItems();
  for (KxQMapCoordItem *item : selected)
  {
    KxQCoordDataSubject *subject = item != nullptr ? item->subject() : nullptr;
    if (subject != nullptr && data != nullptr && data->isDataLineType(subject->type()))
      map->deselectItem(item, true);
  }
}
