#ifndef FWEWEBENGINECONTEXT_H
#define FWEWEBENGINECONTEXT_H

class QWidget;

/// The OpenGL context the web engine shares with its views. Making it loads
/// the whole OpenGL stack (tens of MB with a software renderer), so the
/// process makes it only when the first web window opens.
namespace FWEWebEngineContext
{
/// Before the application object exists: puts an empty context in the
/// share context's place, so that neither the application nor the web
/// engine's start-up routine makes one at start, and makes windows with
/// plain raster surfaces (a GL-capable one loads the stack as well).
void defer();
/// Before the first web engine object is made: makes the share context
/// (once) and lets windows made from now on carry GL content; the window
/// the widget is in, made before, is made again with a GL-capable surface
/// (once; it goes from the screen for a moment). False if the context
/// could not be made.
bool ensure(QWidget *widget);
} // namespace FWEWebEngineContext

#endif // FWEWEBENGINECONTEXT_H
