// The handlers that move the view: key pan and zoom, item focus, drag pan,
// click zoom, wheel zoom and the first fit.
#include "KxQMap/KxQMapViewKeyPanHandler.h"
#include "KxQMap/KxQMapViewKeyZoomHandler.h"
#include "KxQMap/KxQMapViewMouseItemFocusHandler.h"
#include "KxQMap/KxQMapViewMousePanHandler.h"
#include "KxQMap/KxQMapViewMouseZoomHandler.h"
#include "KxQMap/KxQMapViewShowInitialHandler.h"
#include "KxQMap/KxQMapViewWheelZoomHandler.h"

#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQKeyboardUserPrefs.h"
#include "KxQCore/KxQSystemEventFunctorImpl.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapCoordItem.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapView.h"

#include <QtDebug>

#include <cmath>
#include <cstdlib>

namespace
{
const char *const UNIT = "KxQMap/KxQMapViewNavigationHandlers";

/// Whether src is view's object; logs why not.
bool isSourceView(QObject *src, KxQMapView *view, const char *className)
{
  if (view != nullptr && src == view->toQObject())
    return true;
  if (dynamic_cast<KxQMapView *>(src) != nullptr)
    qDebug("%s view not set correctly", className);
  else
    qDebug("%s installed on non-view widget", className);
  return false;
}

/// The point to zoom about: the cursor's map point, or the centre while a
/// robot is followed.
QPointF zoomPoint(KxQMapView *view, bool isZoomAtCursor, const QPoint &pt)
{
  if (isZoomAtCursor && view->trackingRobot() == nullptr)
    return view->screenPointToMap(QPointF(pt));
  return view->center();
}
} // namespace

// ---------------------------------------------------------------- key pan

KxQMapViewKeyPanHandler::KxQMapViewKeyPanHandler(KxQMapView *view, int upKey, int upModifiers,
                                                 int downKey, int downModifiers, int rightKey,
                                                 int rightModifiers, int leftKey, int leftModifiers,
                                                 int modifierMask)
    : myView(view), myModifierMask(modifierMask)
{
  // Indexed by direction: right, up, left, down.
  myKeys[0] = rightKey;
  myModifiers[0] = rightModifiers;
  myKeys[1] = upKey;
  myModifiers[1] = upModifiers;
  myKeys[2] = leftKey;
  myModifiers[2] = leftModifiers;
  myKeys[3] = downKey;
  myModifiers[3] = downModifiers;
  for (bool &pressed : myIsPressed)
    pressed = false;
}

KxQMapViewKeyPanHandler::~KxQMapViewKeyPanHandler() = default;

int KxQMapViewKeyPanHandler::direction(int key, int state, bool withModifiers) const
{
  // Matched in the order up, down, left, right.
  static const int order[4] = {1, 3, 2, 0};
  for (int d : order)
    if (key == myKeys[d] && (!withModifiers || state == myModifiers[d]))
      return d;
  return -1;
}

bool KxQMapViewKeyPanHandler::isFirstKeyEvent()
{
  auto *source = dynamic_cast<KxQSystemEventFunctorImpl *>(sender());
  return source != nullptr && !source->isAutoRepeat();
}

void KxQMapViewKeyPanHandler::handleKeyPressed(QObject *src, const QString &text, int state,
                                               int key)
{
  if (isSourceView(src, myView, "KxQMapViewKeyPanHandler"))
    handleKeyPressed(text, state, key);
}

void KxQMapViewKeyPanHandler::handleKeyPressed(const QString &, int state, int key)
{
  if (!KXQ_ASSERT_TEXT(myView != nullptr, "myView != NULL", UNIT))
    return;
  const int d = direction(key, state & myModifierMask, true);
  if (d < 0)
    return;
  myView->pan(d, 0.05);
  myIsPressed[d] = true;
  if (isFirstKeyEvent())
    emit panDirectionKeyPressed(d);
}

void KxQMapViewKeyPanHandler::handleKeyReleased(const QString &, int state, int key)
{
  const int d = direction(key, state, false);
  if (d < 0)
    return;
  if (isFirstKeyEvent() && myIsPressed[d])
  {
    myIsPressed[d] = false;
    emit panDirectionKeyReleased(d);
  }
}

// ---------------------------------------------------------------- key zoom

KxQMapViewKeyZoomHandler::KxQMapViewKeyZoomHandler(KxQMapView *view, int zoomInKey,
                                                   int zoomInModifiers, int zoomOutKey,
                                                   int zoomOutModifiers, int modifierMask)
    : myView(view), myModifierMask(modifierMask), myZoomInKey(zoomInKey),
      myZoomInModifiers(zoomInModifiers), myZoomOutKey(zoomOutKey),
      myZoomOutModifiers(zoomOutModifiers)
{
}

KxQMapViewKeyZoomHandler::~KxQMapViewKeyZoomHandler() = default;

void KxQMapViewKeyZoomHandler::handleKeyPressed(QObject *src, const QString &text, int state,
                                                int key)
{
  if (isSourceView(src, myView, "KxQMapViewKeyZoomHandler"))
    handleKeyPressed(text, state, key);
}

void KxQMapViewKeyZoomHandler::handleKeyPressed(const QString &, int state, int key)
{
  if (!KXQ_ASSERT_TEXT(myView != nullptr, "myView != NULL", UNIT))
    return;
  state &= myModifierMask;
  double factor = 0;
  if (key == myZoomInKey && state == myZoomInModifiers)
    factor = 1.1;
  else if (key == myZoomOutKey && state == myZoomOutModifiers)
    factor = 0.9;
  else
    return;
  myView->zoomAtPoint(myView->center(), factor);
}

// ---------------------------------------------------------------- item focus

KxQMapViewMouseItemFocusHandler::KxQMapViewMouseItemFocusHandler(KxQMapView *view, QObject *parent,
                                                                 const char *name)
    : KxQMapViewMouseHandler(parent, name), myView(view)
{
}

KxQMapViewMouseItemFocusHandler::~KxQMapViewMouseItemFocusHandler() = default;

void KxQMapViewMouseItemFocusHandler::handleMouseMoved(const QPoint &pt, int state, int buttons)
{
  if (!KXQ_ASSERT_TEXT(myView != nullptr, "myView != NULL", UNIT))
    return;
  // While a button drags, the focus stays where the press found it.
  if ((state & int(Qt::KeyboardModifierMask)) != 0 || buttons != Qt::NoButton)
    return;
  myView->setFocusItem(qobject_cast<KxQMapCoordItem *>(myView->hoverItemAt(pt)));
}

// ---------------------------------------------------------------- drag pan

KxQMapViewMousePanHandler::KxQMapViewMousePanHandler(KxQMapView *view, int button, int modifiers)
    : myView(view), myButton(button), myModifiers(modifiers), myIsDragging(false)
{
}

KxQMapViewMousePanHandler::~KxQMapViewMousePanHandler() = default;

void KxQMapViewMousePanHandler::handleMousePressed(QObject *src, const QPoint &pt, int state,
                                                   int button)
{
  if (!KXQ_ASSERT_TEXT(myView != nullptr && src == myView->toQObject(),
                       "src == myView->toQObject()", UNIT))
    return;
  handleMousePressed(pt, state, button);
}

void KxQMapViewMousePanHandler::handleMouseReleased(QObject *, const QPoint &pt, int state,
                                                    int button)
{
  handleMouseReleased(pt, state, button);
}

void KxQMapViewMousePanHandler::handleMouseMoved(QObject *, const QPoint &pt, int state,
                                                 int buttons)
{
  handleMouseMoved(pt, state, buttons);
}

void KxQMapViewMousePanHandler::handleMousePressed(const QPoint &pt, int state, int button)
{
  if (button != myButton || (state & int(Qt::KeyboardModifierMask)) != myModifiers)
    return;
  myIsDragging = true;
  myLastPixel = pt;
}

void KxQMapViewMousePanHandler::handleMouseReleased(const QPoint &, int, int)
{
  myIsDragging = false;
}

void KxQMapViewMousePanHandler::handleMouseMoved(const QPoint &pt, int, int)
{
  if (!myIsDragging || myView == nullptr)
    return;
  const QPointF shift =
      myView->screenPointToMap(QPointF(myLastPixel)) - myView->screenPointToMap(QPointF(pt));
  myView->setCenter(myView->center() + shift);
  myLastPixel = pt;
}

// ---------------------------------------------------------------- click zoom

KxQMapViewMouseZoomHandler::KxQMapViewMouseZoomHandler(KxQMapView *view, bool isZoomAtCursor,
                                                       int zoomInButton, int zoomOutButton,
                                                       QObject *parent, const char *name)
    : KxQMapViewMouseHandler(parent, name), myView(view), myIsZoomAtCursor(isZoomAtCursor),
      myZoomInButton(zoomInButton), myZoomOutButton(zoomOutButton), myIsArmed(false),
      myModifiers(Qt::ShiftModifier)
{
  if (KxQKeyboardUserPrefs *keys = KxQEnv::getIt()->keyboardPrefs())
    myModifiers = keys->zoomState();
}

KxQMapViewMouseZoomHandler::~KxQMapViewMouseZoomHandler() = default;

void KxQMapViewMouseZoomHandler::handleMousePressed(QObject *, const QPoint &pt, int state,
                                                    int button)
{
  handleMousePressed(pt, state, button);
}

void KxQMapViewMouseZoomHandler::handleMouseReleased(QObject *, const QPoint &pt, int state,
                                                     int button)
{
  handleMouseReleased(pt, state, button);
}

void KxQMapViewMouseZoomHandler::handleMousePressed(const QPoint &, int state, int button)
{
  myIsArmed = (state & int(Qt::KeyboardModifierMask)) == myModifiers &&
              (button == myZoomInButton || button == myZoomOutButton);
}

void KxQMapViewMouseZoomHandler::handleMouseReleased(const QPoint &pt, int state, int button)
{
  const bool wasArmed = myIsArmed;
  myIsArmed = false;
  if (!wasArmed || myView == nullptr)
    return;
  if (!myView->screenRect().contains(QPointF(pt)) ||
      (state & int(Qt::KeyboardModifierMask)) != myModifiers ||
      (button != myZoomInButton && button != myZoomOutButton))
    return;
  const double factor = button == myZoomInButton ? 1.1 : 0.9;
  for (int i = 0; i < 8; ++i)
    myView->zoomAtPoint(zoomPoint(myView, myIsZoomAtCursor, pt), factor);
}

// ---------------------------------------------------------------- wheel zoom

KxQMapViewWheelZoomHandler::KxQMapViewWheelZoomHandler(KxQMapView *view, bool isZoomAtCursor,
                                                       int modifiers)
    : myView(view), myIsZoomAtCursor(isZoomAtCursor), myModifiers(modifiers), myPendingDelta(0)
{
}

KxQMapViewWheelZoomHandler::~KxQMapViewWheelZoomHandler() = default;

void KxQMapViewWheelZoomHandler::handleWheeled(QObject *src, const QPoint &pt, int state, int delta)
{
  if (isSourceView(src, myView, "KxQMapViewWheelZoomHandler"))
    handleWheeled(pt, state, delta);
}

void KxQMapViewWheelZoomHandler::handleWheeled(const QPoint &pt, int state, int delta)
{
  if (myView == nullptr || !myView->hasFocus() || state != myModifiers)
    return;
  // Fractions of a step add up; a turn the other way starts afresh.
  if ((delta > 0 && myPendingDelta < 0) || (delta < 0 && myPendingDelta > 0))
    myPendingDelta = 0;
  myPendingDelta += delta;
  const int n = myPendingDelta / 120;
  myPendingDelta -= n * 120;
  if (n == 0)
    return;
  const double factor = n > 0 ? std::pow(1.2, n) : std::pow(0.8, -n);
  myView->zoomAtPoint(zoomPoint(myView, myIsZoomAtCursor, pt), factor);
}

// ---------------------------------------------------------------- first fit

KxQMapViewShowInitialHandler::KxQMapViewShowInitialHandler(KxQMapView *view,
                                                           const KxQDoubleRect &initialRect,
                                                           double ratio)
    : myView(view), myInitialRect(initialRect), myRatio(ratio), myIsDone(false)
{
  if (!KXQ_ASSERT_TEXT(ratio > 0, "ratio > 0", UNIT))
    myRatio = 1;
}

KxQMapViewShowInitialHandler::~KxQMapViewShowInitialHandler() = default;

void KxQMapViewShowInitialHandler::handleShown(QObject *src)
{
  if (isSourceView(src, myView, "KxQMapViewShowInitialHandler"))
    handleShown();
}

void KxQMapViewShowInitialHandler::handleShown()
{
  if (myIsDone || myView == nullptr || myView->trackingRobot() != nullptr)
    return;
  const KxQDoubleRect &screen = myView->screenRect();
  if (screen.maxX - screen.minX + 1 <= 100 || screen.maxY - screen.minY + 1 <= 100)
    return;
  KxQDoubleRect rect = myInitialRect;
  KxQMap *map = myView->map();
  if ((KxQ::isEmptyBounds(rect) || !rect.isInIntRange()) && map != nullptr)
  {
    KxQMapData *data = map->mapData();
    rect = data != nullptr ? data->boundingRect()
                           : map->itemsBoundingRect(KxQ::NULL_LAYER_ID, nullptr);
    myView->moveAround(rect, myRatio);
    rect = map->itemsBoundingRect(KxQ::NULL_LAYER_ID, myView);
  }
  myView->moveAround(rect, myRatio);
  myIsDone = true;
}
