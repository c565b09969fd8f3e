#include "FWEPortalis/FWEWebEngineContext.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <QThread>
#include <QWidget>
#include <QWindow>

// Qt's own setter of the global share context (exported by Qt GUI, used by
// the web engine's start-up routine; there is no public one).
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);

namespace
{
QOpenGLContext *ourContext = nullptr;
bool ourIsDeferred = false;

// After the web engine's own clean-up (registered later, so run earlier),
// while the platform still exists.
void deleteContext()
{
  if (ourContext == nullptr)
    return;
  if (QOpenGLContext::globalShareContext() == ourContext)
    qt_gl_set_global_share_context(nullptr);
  delete ourContext;
  ourContext = nullptr;
}

/// A window made with a plain raster surface cannot show GL content: it is
/// made again with a GL-capable one, as it was on the screen.
void makeGlCapable(QWidget *window)
{
  QWindow *handle = window != nullptr ? window->windowHandle() : nullptr;
  if (handle == nullptr || handle->surfaceType() != QSurface::RasterSurface)
    return;
  if (handle->handle() == nullptr)
  {
    handle->setSurfaceType(QSurface::RasterGLSurface);
    return;
  }
  const bool isVisible = window->isVisible();
  const bool isActive = window->isActiveWindow();
  const Qt::WindowStates states = window->windowState();
  const QRect geometry = window->geometry();
  handle->destroy();
  handle->setSurfaceType(QSurface::RasterGLSurface);
  if (!isVisible)
    return;
  window->setGeometry(geometry);
  window->setWindowState(states);
  window->show();
  if (isActive)
    window->activateWindow();
}
} // namespace

void FWEWebEngineContext::defer()
{
  if (QCoreApplication::instance() != nullptr || QOpenGLContext::globalShareContext() != nullptr)
    return;
  QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets, true);
  ourIsDeferred = true;
  ourContext = new QOpenGLContext;
  qt_gl_set_global_share_context(ourContext);
  qAddPostRoutine(deleteContext);
}

bool FWEWebEngineContext::ensure(QWidget *widget)
{
  QOpenGLContext *context = QOpenGLContext::globalShareContext();
  // One the application made at its start is left as it is.
  if (context != nullptr && context != ourContext)
    return context->isValid();
  if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()) == nullptr ||
      QThread::currentThread() != QCoreApplication::instance()->thread())
    return false;
  if (ourContext == nullptr)
  {
    ourContext = new QOpenGLContext;
    qt_gl_set_global_share_context(ourContext);
    qAddPostRoutine(deleteContext);
  }
  if (ourIsDeferred)
  {
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets, false);
    makeGlCapable(widget != nullptr ? widget->window() : nullptr);
  }
  if (ourContext->isValid())
    return true;
  ourContext->setFormat(QSurfaceFormat::defaultFormat());
  ourContext->setScreen(QGuiApplication::primaryScreen());
  return ourContext->create();
}
