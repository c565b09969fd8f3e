// Entry of the application: builds the process around the event loop in a
// fixed order and takes it down again in order.
#include "FWEClient/FWERobotRestartManager.h"
#include "FWECore/FWEMainWindowUserPrefs.h"
#include "FWECore/FWEQuitSignalNotifier.h"
#include "FWECore/FWEditorMain.h"
#include "FWEGui/FWEMainWindow.h"
#include "FWEGui/FWEMenuActionRemovedFilter.h"
#include "FWECore/FWEWindowKinds.h"
#include "FWEMap/FWEMapViewModeFilter.h"
#include "FWEPortalis/FWEWebEngineContext.h"
#include "KxQCore/KxQCrashHandler.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQLog.h"
#include "KxQCore/KxQLogUserPrefs.h"
#include "KxQGui/KxQApplication.h"
#include "base/KxSignalHandler.h"
#include "base/KxUtil.h"
#include "platform/KxDescriptorLimit.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSysInfo>

#include <clocale>
#include <cstdio>
#include <optional>

namespace
{
const char *UNIT = "app/main";

QString executableDir(const char *argv0)
{
  return QFileInfo(QString::fromLocal8Bit(argv0)).absolutePath();
}

void logDiagnostics()
{
  qDebug() << "FWEditorMain running on " + QSysInfo::productType() + ", version " +
                  QSysInfo::productVersion();
  qDebug() << "FWEditorMain system locale is"
           << QLocale::languageToString(QLocale::system().language());
  char buffer[100];
  std::snprintf(buffer, sizeof(buffer), "FWEditorMain snprintf float format: %g", 1.23);
  qDebug("%s", buffer);
  qDebug("%s", QStringLiteral("FWEEditorMain QString arg float format: %1")
                   .arg(1.23, 0, 'f', 4)
                   .toUtf8()
                   .constData());
  qDebug() << "FWEEditorMain QString number format:" << QString::number(1.23, 'f', 4);
  KxUtil::printValue(buffer, sizeof(buffer), "FWEEditorMain KxUtil::printValue float format: %g",
                     1.23);
  qDebug("%s", buffer);
  qDebug() << "FWEEditorMain KxQ::toDoubleString float format:"
           << KxQ::toDoubleString(1.23, 'g', 6);
}
} // namespace

int main(int argc, char **argv)
{
  FWEditorMain::setUpAllocator();
  // Before anything writes: a lost peer or a save past the file-size limit
  // fails and is reported, it does not end the application.
  KxSignalHandler::ignoreWriteSignals();
  // Every robot of a fleet holds sockets of its own.
  KxDescriptorLimit::raiseToHard();
  // A fleet list holds at most 1,000 robots, each with two descriptors; the
  // table is sized for them while this is the only thread.
  KxDescriptorLimit::reserveTable(4096);
  QStringList arguments;
  for (int i = 0; i < argc; ++i)
    arguments << QString::fromLocal8Bit(argv[i]);
  const QString name = FWEditorMain::applicationName(argc > 0 ? arguments.first() : QString());
  {
    // Before the application object: what only prints, and an unknown
    // option, need no display.
    const FWEditorMain::CommandLine line = FWEditorMain::parseCommandLine(arguments);
    if (!line.unknownOptions.isEmpty())
    {
      std::fputs(FWEditorMain::unknownOptionsText(line, name).toLocal8Bit().constData(), stderr);
      return 2;
    }
    if (line.isHelp || line.isVersion)
    {
      const QString text =
          line.isHelp ? FWEditorMain::usageText(name) : FWEditorMain::versionText(name);
      std::fputs(text.toLocal8Bit().constData(), stdout);
      return 0;
    }
  }
  // Until the log preferences are read, what the start writes is kept for
  // the log instead of going to the terminal.
  KxQLog::holdEarlyLines();
  if (argc > 0)
    QCoreApplication::addLibraryPath(executableDir(argv[0]) + QStringLiteral("/imageformats"));
  // The web configuration window's engine shares one GL context with its
  // views; it is made when that window first opens, not at every start.
  FWEWebEngineContext::defer();
  // Without a display the toolkit would abort with a text that blames the
  // installation.
  std::optional<FWEditorMain::NoDisplayReport> noDisplay(std::in_place, name, arguments);
  KxQApplication app(argc, argv);
  noDisplay.reset();
  // A logout or a shutdown (SIGTERM) and Ctrl+C (SIGINT) quit as the close
  // button does; one that comes during the start-up waits for the loop.
  FWEQuitSignalNotifier quitSignals;
  QObject::connect(&quitSignals, &FWEQuitSignalNotifier::quitRequested,
                   &FWEMainWindow::quitRequested);
  std::setlocale(LC_ALL, "C");

  const QString &appName = name;
  KxQEnv *env = KxQEnv::getIt();
  env->setOrganization(QString::fromLatin1(FWEditorMain::ORGANIZATION));
  env->setAppName(appName);
  env->setVersion(QString::fromLatin1(FWEditorMain::VERSION));
  const bool isInternal = env->version().contains(QStringLiteral("internal"));
  QCoreApplication::setOrganizationName(env->organization());
  QCoreApplication::setOrganizationDomain(env->organization());
  QCoreApplication::setApplicationName(env->appName());
  QCoreApplication::setApplicationVersion(env->version());

  const FWEditorMain::CommandLine commandLine =
      FWEditorMain::parseCommandLine(QCoreApplication::arguments());
  env->initLog(false);
  FWEditorMain::reportCommandLine(commandLine, appName, stdout);
  // Before any robot connects; it makes the toolkit initializer too.
  FWERobotRestartManager::getIt();

  qDebug() << appName << "command line arguments";
  for (int i = 1; i < argc; ++i)
    qDebug() << "    [" << i << "] :" << argv[i];

  // Crash reports go only to a folder of this user alone.
  const QString tempFolder = FWEditorMain::makeTempFolder(appName);
  KxQLogUserPrefs *logPrefs = env->logUserPrefs(false);
  KXQ_ASSERT_TEXT(logPrefs != NULL, "logUserPrefs != NULL", UNIT);
  const bool isAppendDateTime = logPrefs != nullptr && logPrefs->isAppendDateTime();
  if (tempFolder.isEmpty())
    qDebug("FWEditorMain no private temp folder, crash reports are off");
  else
    KxQ::setCrashDumpFileNames(appName.toUtf8().constData(), FWEditorMain::VERSION,
                               tempFolder.toUtf8().constData(), isAppendDateTime);

  const QString iconFolder = FWEditorMain::findIconFolder(executableDir(argv[0]));
  if (iconFolder.isEmpty())
  {
    qDebug("FWEditorMain could not determine default icon path");
  }
  else
  {
    qDebug("FWEEditorMain setting default icon path = %s", iconFolder.toUtf8().constData());
    env->setDefaultIconPath(iconFolder);
  }
  app.setWindowIcon(QIcon(env->pixmap(QStringLiteral("editor_logo.png"), QStringLiteral("base/"))));
  env->setAutoDeleteMapData(true);
  FWEditorMain::migrateSettings(appName);
  if (commandLine.isDebugDumpData)
    KxQ::setCrashReportFlag(1);
  logDiagnostics();

  const QString local = FWEditorMain::localLanguage(QLocale::system().name());
  qDebug() << "FWEditorMain detected local language:" << local;
  const QString language = FWEditorMain::chooseLanguage(commandLine.language, local);
  qDebug() << "FWEditorMain using language:" << language;
  env->setLanguage(language);
  FWEditorMain::installTranslators(language);

  const QString fileToOpen = FWEditorMain::fileToOpen(commandLine, appName, stdout);
  env->setCurrentRobotId(1, false);

  FWEWindowKinds::registerAll();
  FWEMainWindow *mainBox = FWEMainWindow::getIt();
  KXQ_ASSERT(mainBox, UNIT);
  // Held modifier keys switch the active map view's zoom and robot modes.
  FWEMapViewModeFilter modeFilter;
  app.installEventFilter(&modeFilter);
  // Menus lay out again after an entry is removed.
  FWEMenuActionRemovedFilter menuFilter(nullptr);
  app.installEventFilter(&menuFilter);
  mainBox->setWindowTitle(FWEditorMain::windowTitle(appName, isInternal));
  app.setMainWidget(mainBox);
  if (mainBox->userPrefs() != nullptr && mainBox->userPrefs()->isMaximized())
    mainBox->showMaximized();
  else
    mainBox->show();
  mainBox->raise();
  // Once the window is up, so that a box about the file comes over it.
  mainBox->openFileAtStart(fileToOpen);
  quitSignals.listen();

  const int result = app.exec();

  qDebug("%s execution complete", appName.toUtf8().constData());
  FWEditorMain::shutDown();
  return result;
}
