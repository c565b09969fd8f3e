#include "FWEMap/FWEMapViewModeFilter.h"

#include "FWEGui/FWEMainWindow.h"
#include "FWEMap/FWEHasMapView.h"
#include "FWEMap/FWEMapViewModeManager.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQKeyboardUserPrefs.h"
#include "KxQMap/KxQMapViewWidget.h"

#include <QKeyEvent>

namespace
{
const char *UNIT = "..\\src\\FWEMap\\FWEMapViewModeFilter";

FWEMapViewModeManager *activeWindowModeManager()
{
  FWEMainWindow *mainWindow = FWEMainWindow::existingIt();
  if (mainWindow == nullptr)
    return nullptr;
  auto *owner = dynamic_cast<FWEHasMapView *>(mainWindow->activeEditWindow());
  return owner != nullptr ? owner->modeManager() : nullptr;
}
} // namespace

FWEMapViewModeFilter::FWEMapViewModeFilter(QObject *parent)
    : QObject(parent), myZoomKey(Qt::Key_Shift), myRobotControlKey(Qt::Key_Control),
      myIsSnapToggled(false)
{
  KxQKeyboardUserPrefs *keyboardPrefs = KxQEnv::getIt()->keyboardPrefs();
  if (!KXQ_ASSERT_TEXT(keyboardPrefs != NULL, "keyboardPrefs != NULL", UNIT))
    return;
  connect(keyboardPrefs, SIGNAL(prefsChanged()), this, SLOT(handleKeyboardPrefsChanged()));
  handleKeyboardPrefsChanged();
}

FWEMapViewModeFilter::~FWEMapViewModeFilter() = default;

void FWEMapViewModeFilter::handleKeyboardPrefsChanged()
{
  KxQKeyboardUserPrefs *keyboardPrefs = KxQEnv::getIt()->keyboardPrefs();
  if (!KXQ_ASSERT_TEXT(keyboardPrefs != NULL, "keyboardPrefs != NULL", UNIT))
    return;
  myZoomKey = KxQKeyboardUserPrefs::modifierKey(keyboardPrefs->zoomState());
}

void FWEMapViewModeFilter::resendMouseMove()
{
  FWEMainWindowServices *mainWindow = FWEMainWindowServices::existingIt();
  if (mainWindow == nullptr)
    return;
  auto *owner = dynamic_cast<FWEHasMapView *>(mainWindow->activeEditWindow());
  if (owner != nullptr && owner->mapViewWidget() != nullptr)
    owner->mapViewWidget()->resendLastMouseMove();
}

bool FWEMapViewModeFilter::eventFilter(QObject *, QEvent *event)
{
  if (!KXQ_ASSERT_TEXT(event != NULL, "evt != NULL", UNIT))
    return false;
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
    return false;
  auto *keyEvent = static_cast<QKeyEvent *>(event);
  if (keyEvent->isAutoRepeat())
    return false;
  FWEMapViewModeManager *manager = activeWindowModeManager();
  if (manager == nullptr)
    return false;
  const int key = keyEvent->key();
  if (event->type() == QEvent::KeyPress)
  {
    if (key == myRobotControlKey)
    {
      if (myIsSnapToggled)
        return false;
      if (manager->isSnappableInProgress())
      {
        myIsSnapToggled = true;
        manager->setSnap(!manager->isSnap());
        resendMouseMove();
      }
      else if (manager->isEnabled(FWEMapViewModeManager::ROBOT_CONTROL_MODE))
        manager->activate(FWEMapViewModeManager::ROBOT_CONTROL_MODE);
    }
    else if (key == myZoomKey)
    {
      if (manager->isEnabled(FWEMapViewModeManager::ZOOM_MODE))
        manager->activate(FWEMapViewModeManager::ZOOM_MODE);
    }
    else if (key == KxQKeyboardUserPrefs::modifierKey(Qt::AltModifier) ||
             key == KxQKeyboardUserPrefs::modifierKey(Qt::MetaModifier) ||
             key == KxQKeyboardUserPrefs::modifierKey(Qt::ShiftModifier) ||
             key == KxQKeyboardUserPrefs::modifierKey(Qt::ControlModifier))
      manager->deactivate(FWEMapViewModeManager::NO_DISPLAY_MODE);
    return false;
  }
  if (key == myRobotControlKey)
  {
    if (myIsSnapToggled)
    {
      myIsSnapToggled = false;
      manager->setSnap(!manager->isSnap());
      resendMouseMove();
    }
    else if (manager->isEnabled(FWEMapViewModeManager::ROBOT_CONTROL_MODE))
      manager->deactivate(FWEMapViewModeManager::ROBOT_CONTROL_MODE);
  }
  else if (key == myZoomKey)
    manager->deactivate(FWEMapViewModeManager::ZOOM_MODE);
  return false;
}
