#ifndef FWEDITORMAIN_H
#define FWEDITORMAIN_H

#include <QString>
#include <QStringList>

#include <cstdio>

/// The steps of the application's start-up, one function each, so that the
/// entry function stays a list of calls.
namespace FWEditorMain
{
extern const char *const ORGANIZATION;
extern const char *const VERSION;
extern const char *const DEFAULT_APP_NAME;

/// The application name from the program path: its last component without
/// a trailing ".exe" and then "Debug"; the default when nothing is left.
QString applicationName(const QString &argv0);

struct CommandLine
{
  QString language;
  QString fileArgument;
  bool isAutomatedMode = false;
  bool isDebugDumpData = false;
  bool isOverrideKxLog = false;
  /// "-help", "-h" or "--help": print the usage and end.
  bool isHelp = false;
  /// "-version", "-v" or "--version": print the name and version and end.
  bool isVersion = false;
  /// Arguments after the first that are no option: each is reported.
  QStringList unrecognized;
  /// Arguments that look like an option and are none: the start ends with
  /// the usage before anything needs a display.
  QStringList unknownOptions;
};

/// Reads the arguments after the program name. Prints and logs nothing, so
/// that it can run before the log is open (reportCommandLine does that).
CommandLine parseCommandLine(const QStringList &arguments);
/// Logs what the command line asked for; each unrecognized option is one
/// line on the terminal and in the log.
void reportCommandLine(const CommandLine &line, const QString &appName, FILE *terminal);
/// The file argument, to be opened as File > Open opens it; a missing one
/// is also one line on the terminal and in the log. Null when there is none.
QString fileToOpen(const CommandLine &line, const QString &appName, FILE *terminal);
/// What "--help" prints.
QString usageText(const QString &appName);
/// What an unknown option prints (on the error output): a line naming
/// each, then the usage.
QString unknownOptionsText(const CommandLine &line, const QString &appName);
/// What "--version" prints.
QString versionText(const QString &appName);

bool isSupportedLanguage(const QString &language);
/// The first two letters of a locale name; null when it is shorter.
QString localLanguage(const QString &localeName);
/// The command-line language, else the local one, else "en".
QString chooseLanguage(const QString &commandLineLanguage, const QString &localLanguage);
void installTranslators(const QString &language);

/// The application's temporary folder: a folder named after the application
/// inside the user's private temporary directory, mode 0700 and owned by the
/// user. Empty when no such folder can be had.
QString makeTempFolder(const QString &appName);
QString crashReportFileName(const QString &folder, const QString &appName, bool appendDateTime);
QString crashDumpFileName(const QString &folder, const QString &appName, const QString &version,
                          bool appendDateTime);

/// The first of the icon folders relative to the executable's folder that
/// exists, with a trailing "/"; empty when none does.
QString findIconFolder(const QString &executableDir);

/// Imports the settings of the first earlier organisation that has them,
/// unless the current settings hold a main window already. Returns the
/// organisation chosen, empty when none.
QString migrateSettings(const QString &appName);
extern const char *const EARLIER_ORGANIZATIONS[3];

QString windowTitle(const QString &appName, bool isInternal);

/// What a start that cannot open its display says: why (no DISPLAY, a
/// display that does not answer, a window system that does not start) and
/// how to run without a desktop. From the environment and the toolkit's
/// own -platform and -display options.
QString noDisplayText(const QString &appName, const QStringList &arguments);

/// While it lives, the toolkit's failure to open its display while the
/// application object is made prints noDisplayText and ends the process
/// with status 1 (the toolkit itself would abort). Made right before the
/// application object, gone right after it.
class NoDisplayReport
{
public:
  NoDisplayReport(const QString &appName, const QStringList &arguments);
  ~NoDisplayReport();
  NoDisplayReport(const NoDisplayReport &) = delete;
  NoDisplayReport &operator=(const NoDisplayReport &) = delete;
};

/// Fixed allocator thresholds, not glibc's sliding ones: after a big map the
/// reader's and the savers' arenas would otherwise keep tens of MB that no
/// trim gives back, and large blocks go straight back to the system. First
/// thing in main, while this is the only thread.
void setUpAllocator();

/// What the application does once its event loop has ended, before the
/// application object goes: the environment deleted with what it holds,
/// the deletions that asks for done, the log closed and the core library
/// shut down.
void shutDown();
} // namespace FWEditorMain

#endif // FWEDITORMAIN_H
