#include "FWECore/FWEditorMain.h"

#include "KxQCore/DerivedSettings.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQUserPrefs.h"
#include "KxQGui/KxQOptionalMessageBox.h"
#include "base/KxLog.h"
#include "base/KxThread.h"
#include "platform/KxPrivateTempDir.h"
#include "startup/Kestrix.h"

#include <malloc.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace FWEditorMain
{
const char *const ORGANIZATION = "Quorvane";
const char *const VERSION = "4.7.7";
const char *const DEFAULT_APP_NAME = "Gridsmith3";
const char *const EARLIER_ORGANIZATIONS[3] = {"Brennic Technology", "Zephyrtron", "Halvetic"};

QString applicationName(const QString &argv0)
{
  QString name = argv0;
  const int slash = name.lastIndexOf(QDir::separator());
  if (slash >= 0)
    name = name.mid(slash + 1);
  if (name.endsWith(QStringLiteral(".exe")))
    name.chop(4);
  if (name.endsWith(QStringLiteral("Debug")))
    name.chop(5);
  return name.isEmpty() ? QString::fromLatin1(DEFAULT_APP_NAME) : name;
}

namespace
{
// The toolkit's own options, which the application object takes off the
// command line, and how many arguments each takes up.
int toolkitOptionLength(const QString &arg)
{
  static const QStringList WITH_VALUE =
      QStringLiteral("platform platformpluginpath platformtheme plugin session qwindowgeometry "
                     "geometry qwindowtitle title qwindowicon icon display name style stylesheet")
          .split(QLatin1Char(' '));
  static const QStringList FLAGS = {QStringLiteral("reverse"), QStringLiteral("widgetcount"),
                                    QStringLiteral("testability")};
  static const QStringList JOINED = {QStringLiteral("style="), QStringLiteral("stylesheet="),
                                     QStringLiteral("qmljsdebugger=")};
  if (!arg.startsWith(QLatin1Char('-')))
    return 0;
  const QString word = arg.mid(arg.startsWith(QLatin1String("--")) ? 2 : 1);
  if (WITH_VALUE.contains(word))
    return 2;
  if (FLAGS.contains(word))
    return 1;
  for (const QString &prefix : JOINED)
    if (word.startsWith(prefix))
      return 1;
  return 0;
}
} // namespace

CommandLine parseCommandLine(const QStringList &arguments)
{
  static const QStringList HELP = {QStringLiteral("-help"), QStringLiteral("-h"),
                                   QStringLiteral("--help")};
  static const QStringList VERSION_OPTIONS = {QStringLiteral("-version"), QStringLiteral("-v"),
                                              QStringLiteral("--version")};
  CommandLine line;
  bool isLanguagePending = false;
  for (int i = 1; i < arguments.size(); ++i)
  {
    const QString &arg = arguments.at(i);
    if (isLanguagePending && arg != QStringLiteral("-language"))
    {
      line.language = arg;
      isLanguagePending = false;
    }
    else if (arg == QStringLiteral("-language"))
      isLanguagePending = true;
    else if (HELP.contains(arg))
      line.isHelp = true;
    else if (VERSION_OPTIONS.contains(arg))
      line.isVersion = true;
    else if (arg == QStringLiteral("-automatedMode"))
      line.isAutomatedMode = true;
    else if (arg == QStringLiteral("-debugDumpData"))
      line.isDebugDumpData = true;
    else if (arg == QStringLiteral("-overrideKxLog"))
      line.isOverrideKxLog = true;
    else if (const int length = toolkitOptionLength(arg))
      i += length - 1;
    else if (arg.startsWith(QLatin1Char('-')))
      line.unknownOptions.append(arg);
    else if (i == 1)
      line.fileArgument = arg;
    else
      line.unrecognized.append(arg);
  }
  return line;
}

namespace
{
// An error the user ran into: one line on the terminal, and in the log.
void reportError(FILE *terminal, const QString &text)
{
  const QByteArray bytes = text.toLocal8Bit();
  if (terminal != nullptr)
  {
    std::fprintf(terminal, "%s\n", bytes.constData());
    std::fflush(terminal);
  }
  qDebug("%s", bytes.constData());
}
} // namespace

void reportCommandLine(const CommandLine &line, const QString &appName, FILE *terminal)
{
  if (!line.language.isNull())
    qDebug() << "FWEditorMain detected command line language:" << line.language;
  if (line.isAutomatedMode)
    qDebug() << appName << "running in automated mode";
  if (line.isOverrideKxLog)
    qDebug() << appName << "ignoring overrideKxLog in release mode";
  for (const QString &arg : line.unrecognized)
    reportError(terminal,
                QStringLiteral("%1: unrecognized command line option %2").arg(appName, arg));
}

QString fileToOpen(const CommandLine &line, const QString &appName, FILE *terminal)
{
  if (line.fileArgument.isNull())
    return QString();
  // Still opened: the window tells a user who started from a file manager.
  if (!QFileInfo::exists(line.fileArgument))
    reportError(terminal,
                QStringLiteral("%1: the file %2 does not exist").arg(appName, line.fileArgument));
  return line.fileArgument;
}

QString usageText(const QString &appName)
{
  return QStringLiteral(
             "Usage: %1 [FILE] [OPTION]...\n"
             "Plans, configures and supervises a fleet of mobile robots. FILE, when it is the\n"
             "first argument, is opened at the start (a map, a scan, ...); a name that begins\n"
             "with '-' is given as ./-name.\n"
             "\n"
             "  -language CODE           language of the user interface: en, de, es, fr, it,\n"
             "                           ja, ko, zh_CN or zh_TW (else the system's language,\n"
             "                           else en)\n"
             "  -debugDumpData           crash reports hold more of the process's data\n"
             "  -automatedMode           notes in the log that the run is automated\n"
             "  -overrideKxLog           accepted, no effect\n"
             "  -help, -h, --help        prints this text and ends\n"
             "  -version, -v, --version  prints the name and version and ends\n"
             "\n"
             "The toolkit's own options (-platform, -display, -style, ...) are passed to it.\n")
      .arg(appName);
}

QString unknownOptionsText(const CommandLine &line, const QString &appName)
{
  QString text;
  for (const QString &arg : line.unknownOptions)
    text += QStringLiteral("%1: unrecognized command line option %2\n").arg(appName, arg);
  return text + usageText(appName);
}

QString versionText(const QString &appName)
{
  return QStringLiteral("%1 %2\n").arg(appName, QString::fromLatin1(VERSION));
}

bool isSupportedLanguage(const QString &language)
{
  if (language.isEmpty())
    return false;
  static const QStringList SUPPORTED = {
      QStringLiteral("en"), QStringLiteral("ja"),    QStringLiteral("de"),
      QStringLiteral("fr"), QStringLiteral("es"),    QStringLiteral("it"),
      QStringLiteral("ko"), QStringLiteral("zh_CN"), QStringLiteral("zh_TW")};
  if (SUPPORTED.contains(language, Qt::CaseSensitive))
    return true;
  qDebug("%s: invalid language code", language.toUtf8().constData());
  return false;
}

QString localLanguage(const QString &localeName)
{
  return localeName.size() >= 2 ? localeName.left(2) : QString();
}

QString chooseLanguage(const QString &commandLineLanguage, const QString &localLanguage)
{
  if (isSupportedLanguage(commandLineLanguage))
    return commandLineLanguage;
  if (isSupportedLanguage(localLanguage))
    return localLanguage;
  return QStringLiteral("en");
}

void installTranslators(const QString &language)
{
  QCoreApplication *app = QCoreApplication::instance();
  QTranslator *translator = new QTranslator(app);
  if (!translator->load(QStringLiteral(":/i18n/Floorwright_%1.qm").arg(language)))
    qDebug() << "Failed to load the Floorwright language file for" << language;
  QCoreApplication::installTranslator(translator);
  if (language != QStringLiteral("en"))
  {
    QTranslator *qtTranslator = new QTranslator(app);
    if (qtTranslator->load(QStringLiteral(":/i18n/qt_%1.qm").arg(language)))
    {
      QCoreApplication::installTranslator(qtTranslator);
    }
    else
    {
      qDebug() << "Failed to load the Qt language file for" << language;
      delete qtTranslator;
    }
  }
  KxQEnv::getIt()->setHelpFileName(language == QStringLiteral("ja")
                                       ? QStringLiteral("Koravex_ja.chm")
                                       : QStringLiteral("Koravex.chm"));
}

QString makeTempFolder(const QString &appName)
{
  const std::string base = KxPrivateTempDir::path();
  if (base.empty())
    return QString();
  const QString folder = QString::fromStdString(base) + appName;
  const QByteArray path = QFile::encodeName(folder);
  if (::mkdir(path.constData(), 0700) == 0)
    qDebug("FWEEditorMain creating temp dir = %s", path.constData());
  struct stat st;
  if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
      (st.st_mode & 077) != 0)
  {
    qDebug("FWEEditorMain error creating temp dir = %s", path.constData());
    return QString();
  }
  return folder;
}

namespace
{
QString withDateTime(const QString &stem, const QString &extension, bool appendDateTime)
{
  if (!appendDateTime)
    return stem + extension;
  return stem + QDateTime::currentDateTime().toString(QStringLiteral("_yyyyMMdd_hhmmss")) +
         extension;
}
} // namespace

QString crashReportFileName(const QString &folder, const QString &appName, bool appendDateTime)
{
  return withDateTime(folder + QStringLiteral("/") + appName + QStringLiteral("ErrorReport"),
                      QStringLiteral(".txt"), appendDateTime);
}

QString crashDumpFileName(const QString &folder, const QString &appName, const QString &version,
                          bool appendDateTime)
{
  QString underscored = version;
  underscored.replace(QLatin1Char('.'), QLatin1Char('_'));
  return withDateTime(folder + QStringLiteral("/") + appName + QStringLiteral("ErrorDump_") +
                          underscored,
                      QStringLiteral(".dmp"), appendDateTime);
}

QString findIconFolder(const QString &executableDir)
{
  const QDir dir(executableDir);
  const char *const candidates[] = {"../icons/default/", "../../icons/default", "icons/default"};
  for (const char *candidate : candidates)
  {
    const QString path = QDir::cleanPath(dir.filePath(QLatin1String(candidate)));
    if (QFileInfo(path).isDir())
      return path + QLatin1Char('/');
  }
  return QString();
}

QString migrateSettings(const QString &appName)
{
  KxQEnv *env = KxQEnv::getIt();
  std::unique_ptr<QSettings> current(env->createSettings());
  if (current == nullptr)
    return QString();
  if (current->contains(QStringLiteral("/MainWindow/Dimensions/x")))
    return QString();
  QString chosen;
  for (const char *organization : EARLIER_ORGANIZATIONS)
  {
    // The settings the application kept under an earlier organisation name.
    DerivedSettings earlier(QSettings::Format(env->settingsFormat()),
                            QSettings::Scope(env->settingsScope()), QLatin1String(organization),
                            appName);
    if (earlier.contains(QStringLiteral("/MainWindow/Dimensions/Width")))
    {
      chosen = QLatin1String(organization);
      KxQUserPrefs::setImportOrganization(chosen);
      break;
    }
  }
  if (KxQUserPrefs::isImportingSettings())
    KxQOptionalMessageBox::importMessageSettings();
  return chosen;
}

QString windowTitle(const QString &appName, bool isInternal)
{
  return isInternal ? QCoreApplication::translate("FWEditorMain", "%1 (internal)").arg(appName)
                    : QCoreApplication::translate("FWEditorMain", "%1").arg(appName);
}

namespace
{
/// The value of a toolkit option given on the command line (-name value),
/// else null.
QString toolkitOption(const QStringList &arguments, const QString &name)
{
  for (int i = 1; i + 1 < arguments.size(); ++i)
    if (arguments.at(i) == name)
      return arguments.at(i + 1);
  return QString();
}

QtMessageHandler ourPreviousHandler = nullptr;
QByteArray ourNoDisplayText;

void reportNoDisplay(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
  // While the application object is made, the toolkit's only fatal message
  // is that no window system could be started.
  if (type == QtFatalMsg && message.contains(QLatin1String("platform plugin")))
  {
    std::fputs(ourNoDisplayText.constData(), stderr);
    std::fflush(nullptr);
    // Nothing was opened or written yet; what is half made is left as it is.
    std::_Exit(1);
  }
  if (ourPreviousHandler != nullptr)
    ourPreviousHandler(type, context, message);
}
} // namespace

QString noDisplayText(const QString &appName, const QStringList &arguments)
{
  QString platform = toolkitOption(arguments, QStringLiteral("-platform"));
  if (platform.isNull())
    platform = qEnvironmentVariable("QT_QPA_PLATFORM");
  QString display = toolkitOption(arguments, QStringLiteral("-display"));
  if (display.isNull())
    display = qEnvironmentVariable("DISPLAY");
  QString why;
  if (!platform.isEmpty() && !platform.startsWith(QLatin1String("xcb")))
    why = QStringLiteral("the window system \"%1\" does not start").arg(platform);
  else if (display.isEmpty())
    why = QStringLiteral("DISPLAY is not set");
  else
    why = QStringLiteral("the display %1 cannot be opened").arg(display);
  return QStringLiteral("%1 cannot open a display: %2.\n"
                        "To run it without a desktop, start it under a virtual X server\n"
                        "(xvfb-run -a %1) or with QT_QPA_PLATFORM=offscreen (nothing is shown).\n")
      .arg(appName, why);
}

NoDisplayReport::NoDisplayReport(const QString &appName, const QStringList &arguments)
{
  ourNoDisplayText = noDisplayText(appName, arguments).toLocal8Bit();
  ourPreviousHandler = qInstallMessageHandler(&reportNoDisplay);
}

NoDisplayReport::~NoDisplayReport()
{
  qInstallMessageHandler(ourPreviousHandler);
  ourPreviousHandler = nullptr;
}

void setUpAllocator()
{
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  mallopt(M_TRIM_THRESHOLD, 8 << 20);
}

void shutDown()
{
  KxQEnv::deleteIt();
  for (int i = 0; i < 10; ++i)
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  KxQUserPrefs::finishSaves();
  qDebug("Deletion complete.");
  KxLog::close();
  try
  {
    Kestrix::shutdown();
  }
  catch (...)
  {
    qDebug("Unknown exception in Kestrix shutdown");
  }
  KXQ_ASSERT(KxThread::getMapSize() == 0, "FWECore/FWEditorMain");
}
} // namespace FWEditorMain
