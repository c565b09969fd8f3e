#include "FWEPortalis/FWEPortalisSupport.h"

#include "KxQCore/KxQEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

#include <unistd.h>

namespace
{
// Beside the application's program, as the build puts it.
const char *const LIBRARY_NAME = "FWEWeb";
const char *const MAKER_NAME = "FWEMakePortalisWindow";

struct Module
{
  bool isTried = false;
  FWEPortalisWindowMaker maker = nullptr;
  QString error;
};

Module &module()
{
  static Module ourModule;
  if (ourModule.isTried)
    return ourModule;
  ourModule.isTried = true;
  const QString path =
      QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1String(LIBRARY_NAME));
  // Every symbol now: one the program lacks is an error here, not a crash
  // later.
  QLibrary library(path);
  library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
  if (!library.load())
  {
    ourModule.error = library.errorString();
    return ourModule;
  }
  ourModule.maker = reinterpret_cast<FWEPortalisWindowMaker>(library.resolve(MAKER_NAME));
  if (ourModule.maker == nullptr)
    ourModule.error = library.errorString();
  return ourModule;
}
} // namespace

QString FWEPortalisSupport::makeTitle(const QString &fullServerName)
{
  return fullServerName + QStringLiteral(":Portalis");
}

bool FWEPortalisSupport::isSandboxSwitchedOff(const QByteArray &disableSandbox,
                                              const QByteArray &chromiumFlags)
{
  // The browser takes the variable set to anything, even 0, as off; here
  // only a value that reads as a choice counts, and an unclear one refuses.
  if (!disableSandbox.isEmpty() && disableSandbox != "0")
    return true;
  return chromiumFlags.simplified().split(' ').contains("--no-sandbox");
}

QString FWEPortalisSupport::browserRefusal()
{
  if (::geteuid() != 0 || isSandboxSwitchedOff(qgetenv("QTWEBENGINE_DISABLE_SANDBOX"),
                                               qgetenv("QTWEBENGINE_CHROMIUM_FLAGS")))
    return QString();
  const QString appName = KxQEnv::getIt()->appName();
  return QCoreApplication::translate(
             "FWEEditPortalisWindow",
             "The web configuration window cannot open while %1 runs as the root user: its "
             "browser does not run as root. Start %1 as a normal user to use it.")
      .arg(appName);
}

QString FWEPortalisSupport::loadError()
{
  const Module &m = module();
  if (m.maker != nullptr)
    return QString();
  return QCoreApplication::translate("FWEEditPortalisWindow",
                                     "The web configuration window cannot open: %1")
      .arg(m.error);
}

FWEEditWindow *FWEPortalisSupport::makeWindow(const QString &fullServerName, QWidget *parent)
{
  const FWEPortalisWindowMaker maker = module().maker;
  return maker != nullptr ? maker(fullServerName, parent) : nullptr;
}
