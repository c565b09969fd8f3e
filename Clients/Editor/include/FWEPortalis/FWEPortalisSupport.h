#ifndef FWEPORTALISSUPPORT_H
#define FWEPORTALISSUPPORT_H

#include <QByteArray>
#include <QString>

class FWEEditWindow;
class QWidget;

/// What the application knows of the web configuration window without the
/// web engine: its title, whether it may open, and the making of it. The
/// window and the engine live in a library of their own, loaded when the
/// first such window opens, so that the engine's libraries take no memory
/// before.
namespace FWEPortalisSupport
{
/// The server name followed by ":Portalis".
QString makeTitle(const QString &fullServerName);
/// Whether the environment switches the browser's sandbox off.
bool isSandboxSwitchedOff(const QByteArray &disableSandbox, const QByteArray &chromiumFlags);
/// Why the window cannot open in this process, or empty.
QString browserRefusal();
/// Loads the window's library once; why it could not be loaded, or empty.
QString loadError();
/// A new window for the server, or null (loadError says why).
FWEEditWindow *makeWindow(const QString &fullServerName, QWidget *parent);
} // namespace FWEPortalisSupport

/// The window's library makes its windows through this.
using FWEPortalisWindowMaker = FWEEditWindow *(*)(const QString &fullServerName, QWidget *parent);

#endif // FWEPORTALISSUPPORT_H
