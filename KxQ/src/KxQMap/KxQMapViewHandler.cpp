// The handler bases: connecting to and disconnecting from a view.
#include "KxQMap/KxQMapViewHandler.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQMapView.h"
#include "KxQMap/KxQMapViewKeyHandler.h"
#include "KxQMap/KxQMapViewMouseHandler.h"

namespace
{
const char *const UNIT = "KxQMap/KxQMapViewHandler";
} // namespace

KxQMapViewHandler::KxQMapViewHandler(QObject *parent, const char *name) : QObject(parent)
{
  if (name != nullptr)
    setObjectName(QString::fromUtf8(name));
}

KxQMapViewHandler::~KxQMapViewHandler() = default;

// ---------------------------------------------------------------- keys

KxQMapViewKeyHandler::KxQMapViewKeyHandler(QObject *parent, const char *name)
    : KxQMapViewHandler(parent, name)
{
}

KxQMapViewKeyHandler::~KxQMapViewKeyHandler() = default;

void KxQMapViewKeyHandler::setConnectedToView(KxQMapView *view, bool isConnected)
{
  if (isConnected)
    connectToView(view);
  else
    disconnectFromView(view);
}

void KxQMapViewKeyHandler::connectToView(KxQMapView *view)
{
  if (!KXQ_ASSERT_TEXT(view != nullptr, "mapView != NULL", UNIT))
    return;
  QObject *object = view->toQObject();
  connect(object, SIGNAL(keyPressed(QString, int, int)), this,
          SLOT(handleKeyPressed(QString, int, int)));
  connect(object, SIGNAL(keyReleased(QString, int, int)), this,
          SLOT(handleKeyReleased(QString, int, int)));
}

void KxQMapViewKeyHandler::disconnectFromView(KxQMapView *view)
{
  if (!KXQ_ASSERT_TEXT(view != nullptr, "mapView != NULL", UNIT))
    return;
  disconnect(view->toQObject(), nullptr, this, nullptr);
}

void KxQMapViewKeyHandler::handleKeyPressed(const QString &, int, int) {}

void KxQMapViewKeyHandler::handleKeyReleased(const QString &, int, int) {}

// ---------------------------------------------------------------- mouse

KxQMapViewMouseHandler::KxQMapViewMouseHandler(QObject *parent, const char *name)
    : KxQMapViewHandler(parent, name)
{
}

KxQMapViewMouseHandler::~KxQMapViewMouseHandler() = default;

void KxQMapViewMouseHandler::setConnectedToView(KxQMapView *view, bool isConnected)
{
  if (isConnected)
    connectToView(view);
  else
    disconnectFromView(view);
}

void KxQMapViewMouseHandler::connectToView(KxQMapView *view)
{
  if (!KXQ_ASSERT_TEXT(view != nullptr && view->toQObject() != nullptr,
                       "mapView != NULL && mapView->toQObject() != NULL", UNIT))
    return;
  // Only this base's earlier connections: a derived handler's detaching
  // (which may clear its selection or mark) is not an attach.
  KxQMapViewMouseHandler::disconnectFromView(view);
  QObject *object = view->toQObject();
  connect(object, SIGNAL(mousePressed(QPoint, int, int)), this,
          SLOT(handleMousePressed(QPoint, int, int)));
  connect(object, SIGNAL(mouseMoved(QPoint, int, int)), this,
          SLOT(handleMouseMoved(QPoint, int, int)));
  connect(object, SIGNAL(mouseReleased(QPoint, int, int)), this,
          SLOT(handleMouseReleased(QPoint, int, int)));
  connect(object, SIGNAL(mouseClicked(QPoint, int, int)), this,
          SLOT(handleMouseClicked(QPoint, int, int)));
  connect(object, SIGNAL(mouseDoubleClicked(QPoint, int, int)), this,
          SLOT(handleMouseDoubleClicked(QPoint, int, int)));
  connect(object, SIGNAL(mouseLeft()), this, SLOT(handleMouseLeft()));
  connect(object, SIGNAL(mouseEntered()), this, SLOT(handleMouseEntered()));
}

void KxQMapViewMouseHandler::disconnectFromView(KxQMapView *view)
{
  if (!KXQ_ASSERT_TEXT(view != nullptr && view->toQObject() != nullptr,
                       "mapView != NULL && mapView->toQObject() != NULL", UNIT))
    return;
  disconnect(view->toQObject(), nullptr, this, nullptr);
}

void KxQMapViewMouseHandler::handleMousePressed(const QPoint &, int, int) {}

void KxQMapViewMouseHandler::handleMouseReleased(const QPoint &, int, int) {}

void KxQMapViewMouseHandler::handleMouseMoved(const QPoint &, int, int) {}

void KxQMapViewMouseHandler::handleMouseClicked(const QPoint &, int, int) {}

void KxQMapViewMouseHandler::handleMouseDoubleClicked(const QPoint &, int, int) {}

void KxQMapViewMouseHandler::handleMouseLeft() {}

void KxQMapViewMouseHandler::handleMouseEntered() {}
