#include "FWEPortalis/FWEWebEngineContext.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <algorithm>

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

/// Boxes and dialogs over the window, modal ones last, so that they end on
/// top.
QList<QWidget *> windowsOver(QWidget *window)
{
  QList<QWidget *> over;
  for (QWidget *widget : QApplication::topLevelWidgets())
  {
    QWidget *parent = widget->parentWidget();
    if (widget != window && widget->isVisible() && widget->windowType() != Qt::Popup &&
        widget->windowType() != Qt::ToolTip && parent != nullptr && parent->window() == window &&
        widget->windowHandle() != nullptr)
      over.append(widget);
  }
  std::stable_partition(over.begin(), over.end(),
                        [](QWidget *widget) { return !widget->isModal(); });
  return over;
}

/// A window made with a plain raster surface cannot show GL content: it is
/// made again with a GL-capable one, as it was on the screen. The windows
/// over it still name its old native window as theirs (the window system
/// keeps them over that one only): each is shown again, as it was.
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
  QWidget *active = QApplication::activeWindow();
  const Qt::WindowStates states = window->windowState();
  const QRect geometry = window->geometry();
  const QList<QWidget *> over = windowsOver(window);
  handle->destroy();
  handle->setSurfaceType(QSurface::RasterGLSurface);
  if (!isVisible)
    return;
  window->setGeometry(geometry);
  window->setWindowState(states);
  window->show();
  // Through their native windows: a dialog's own hide would end its exec.
  for (QWidget *widget : over)
  {
    const QRect place = widget->geometry();
    widget->windowHandle()->hide();
    widget->setGeometry(place);
    widget->windowHandle()->show();
    widget->raise();
  }
  if (active == window || over.contains(active))
    active->activateWindow();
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
