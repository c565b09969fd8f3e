// Log set-up from the log preferences: backup, date-stamped and plain files,
// re-initialisation, removal of old stamped files and the Qt message bridge.

#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQLog.h"
#include "KxQCore/KxQLogUserPrefs.h"

#include "base/KxLog.h"
#include "fwtesting/TestUtil.h"
#include "platform/KxPrivateTempDir.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace
{
/// A file's text (empty when it cannot be read).
QString readAll(const QString &path)
{
  return QString::fromStdString(fwtest::readAll(path.toStdString()));
}

void writeFile(const QString &path, const QByteArray &content, int daysOld = 0)
{
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(content);
  file.close();
  if (daysOld > 0)
  {
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addDays(-daysOld),
                                 QFileDevice::FileModificationTime));
  }
}

/// What lstat says of a path (mode 0 when nothing is there).
struct stat statOf(const QString &path)
{
  struct stat st
  {
  };
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
    st.st_mode = 0;
  return st;
}

/// What a step writes on standard output, caught in a new file of that name.
std::string printedOnStandardOutput(const QString &fileName, const std::function<void()> &step)
{
  std::fflush(stdout);
  const QByteArray name = QFile::encodeName(fileName);
  const int file = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (file < 0)
    return "cannot make " + name.toStdString();
  const int saved = ::dup(STDOUT_FILENO);
  ::dup2(file, STDOUT_FILENO);
  step();
  std::fflush(stdout);
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  ::close(file);
  return fwtest::readAll(name.toStdString());
}

class KxQEnvLogTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(myDir.isValid());
    prepare();
  }
  /// A new environment whose log preferences name log.txt of the folder.
  void prepare()
  {
    kxqtest::resetEnv();
    KxQEnv::getIt()->setAppName("LogTest");
    KxQEnv::getIt()->setVersion("4.7.7");
    myPrefs = KxQEnv::getIt()->logUserPrefs(false, false);
    const QSignalBlocker blocker(myPrefs);
    myPrefs->setType(KxLog::File);
    myPrefs->setLevel(KxLog::Normal);
    myPrefs->setIncludeGui(false);
    myPrefs->setFileName(path("log.txt"));
  }
  void TearDown() override
  {
    qInstallMessageHandler(nullptr);
    KxLog::init(KxLog::StdOut, KxLog::Normal, "", false, false, false, nullptr);
    kxqtest::resetEnv();
  }

  QString path(const QString &name) const { return myDir.path() + "/" + name; }

  QTemporaryDir myDir;
  KxQLogUserPrefs *myPrefs = nullptr;
};
} // namespace

TEST_F(KxQEnvLogTest, BackupKeepsPreviousFile)
{
  writeFile(path("log.txt"), "previous run\n");
  writeFile(path("log.txt.bak"), "older run\n");
  KxQEnv::getIt()->initLog(false);

  EXPECT_FALSE(KxQEnv::getIt()->hasLogFileError());
  EXPECT_EQ(path("log.txt"), KxQEnv::getIt()->logFileName());
  EXPECT_EQ(QString("previous run\n"), readAll(path("log.txt.bak")));
  const QString log = readAll(path("log.txt"));
  EXPECT_TRUE(log.contains("LogTest version 4.7.7 running...")) << log.toStdString();
  EXPECT_TRUE(log.contains("Saved previous log file to " + path("log.txt.bak")));
  EXPECT_FALSE(log.contains("previous run"));
}

TEST_F(KxQEnvLogTest, DateStampedFileAndOldStampedFilesRemoved)
{
  {
    const QSignalBlocker blocker(myPrefs);
    myPrefs->setSaveBackup(false);
    myPrefs->setAppendDateTime(true);
    myPrefs->setDaysToSaveAppended(7);
  }
  writeFile(path("log_20200101_000000.txt"), "old\n", 30);
  writeFile(path("log_20990101_000000.txt"), "recent\n", 2);
  writeFile(path("log_old.txt"), "unstamped\n", 30);
  writeFile(path("other_20200101_000000.txt"), "other\n", 30);

  KxQEnv::getIt()->initLog(false);
  const QString name = KxQEnv::getIt()->logFileName();
  EXPECT_TRUE(QRegularExpression("/log_\\d{8}_\\d{6}\\.txt$").match(name).hasMatch())
      << name.toStdString();
  EXPECT_TRUE(readAll(name).contains("running..."));
  EXPECT_FALSE(QFile::exists(path("log_20200101_000000.txt")));
  EXPECT_TRUE(QFile::exists(path("log_20990101_000000.txt")));
  EXPECT_TRUE(QFile::exists(path("log_old.txt")));
  EXPECT_TRUE(QFile::exists(path("other_20200101_000000.txt")));
}

TEST_F(KxQEnvLogTest, PlainFileStartsEmpty)
{
  {
    const QSignalBlocker blocker(myPrefs);
    myPrefs->setSaveBackup(false);
  }
  writeFile(path("log.txt"), "previous run\n");
  KxQEnv::getIt()->initLog(false);
  const QString log = readAll(path("log.txt"));
  EXPECT_FALSE(log.contains("previous run"));
  EXPECT_TRUE(log.contains("running..."));
  EXPECT_FALSE(QFile::exists(path("log.txt.bak")));
}

TEST_F(KxQEnvLogTest, LevelChangeKeepsFileNameChangeStartsNewOne)
{
  KxQEnv *env = KxQEnv::getIt();
  env->initLog(false);
  ASSERT_EQ(path("log.txt"), env->logFileName());

  // Applied through the preferences' change signal.
  myPrefs->setLevel(KxLog::Verbose);
  EXPECT_EQ(path("log.txt"), env->logFileName());
  EXPECT_FALSE(QFile::exists(path("log.txt.bak")));
  EXPECT_FALSE(readAll(path("log.txt")).contains("New log created"));

  myPrefs->setFileName(path("sub/second.txt"));
  EXPECT_EQ(path("sub/second.txt"), env->logFileName());
  EXPECT_TRUE(readAll(path("sub/second.txt"))
                  .contains("New log created after Output Log Settings changed."));
}

TEST_F(KxQEnvLogTest, OnlyARegularFileIsMovedAsideOrRemoved)
{
  // A pipe, a device or a link at the log path stays what it is: the log
  // writes into the pipe or the device, and refuses the link.
  for (const bool isBackup : {true, false})
  {
    SCOPED_TRACE(isBackup ? "with backup" : "without backup");
    {
      const QSignalBlocker blocker(myPrefs);
      myPrefs->setSaveBackup(isBackup);
    }
    KxQEnv *env = KxQEnv::getIt();

    const QString pipe = path("pipe.log");
    ASSERT_EQ(0, ::mkfifo(QFile::encodeName(pipe).constData(), 0600));
    // Opening a pipe for writing waits for a reader.
    const int reader = ::open(QFile::encodeName(pipe).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    {
      const QSignalBlocker blocker(myPrefs);
      myPrefs->setFileName(pipe);
    }
    env->initLog(false);
    EXPECT_FALSE(env->hasLogFileError());
    EXPECT_TRUE(S_ISFIFO(statOf(pipe).st_mode));
    EXPECT_FALSE(QFileInfo::exists(pipe + ".bak"));
    char buffer[4096];
    const ssize_t got = ::read(reader, buffer, sizeof(buffer));
    EXPECT_TRUE(got > 0 && QByteArray(buffer, int(got)).contains("running..."));
    KxLog::init(KxLog::StdOut, KxLog::Normal, "", false, false, false, nullptr);
    ::close(reader);
    ::unlink(QFile::encodeName(pipe).constData());

    writeFile(path("target.txt"), "kept\n");
    ASSERT_TRUE(QFile::link("target.txt", path("link.log")));
    {
      const QSignalBlocker blocker(myPrefs);
      myPrefs->setFileName(path("link.log"));
    }
    env->initLog(false);
    EXPECT_TRUE(env->hasLogFileError());
    EXPECT_TRUE(S_ISLNK(statOf(path("link.log")).st_mode));
    EXPECT_FALSE(QFileInfo::exists(path("link.log.bak")));
    EXPECT_EQ(QString("kept\n"), readAll(path("target.txt")));
    ::unlink(QFile::encodeName(path("link.log")).constData());

    // The null device, made here where root may make one.
    const QString device = path("null.log");
    if (::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0600, makedev(1, 3)) == 0)
    {
      {
        const QSignalBlocker blocker(myPrefs);
        myPrefs->setFileName(device);
      }
      env->initLog(false);
      const struct stat st = statOf(device);
      EXPECT_TRUE(S_ISCHR(st.st_mode));
      EXPECT_EQ(makedev(1, 3), st.st_rdev);
      EXPECT_FALSE(QFileInfo::exists(device + ".bak"));
      KxLog::init(KxLog::StdOut, KxLog::Normal, "", false, false, false, nullptr);
      ::unlink(QFile::encodeName(device).constData());
    }
  }
}

TEST_F(KxQEnvLogTest, UnwritableFileIsReported)
{
  writeFile(path("blocker"), "a file, not a folder\n");
  {
    const QSignalBlocker blocker(myPrefs);
    myPrefs->setFileName(path("blocker/log.txt"));
  }
  QSignalSpy spy(KxQEnv::getIt(), SIGNAL(logFileError()));
  KxQEnv::getIt()->initLog(false);
  EXPECT_TRUE(KxQEnv::getIt()->hasLogFileError());
  EXPECT_EQ(1, spy.count());
}

TEST_F(KxQEnvLogTest, TempPathResolvesIntoPrivateTemp)
{
  // "%TEMP%" is the user's private temporary folder, not the shared one.
  const QString privateFolder = QString::fromStdString(KxPrivateTempDir::path());
  ASSERT_FALSE(privateFolder.isEmpty());
  const QString relative = QStringLiteral("kxqlog-%1-%2")
                               .arg(QCoreApplication::applicationPid())
                               .arg(QRandomGenerator::global()->generate());
  {
    const QSignalBlocker blocker(myPrefs);
    myPrefs->setFileName("%TEMP%/" + relative + "/app.log");
  }
  KxQEnv::getIt()->initLog(false);
  EXPECT_EQ(privateFolder + relative + "/app.log", KxQEnv::getIt()->logFileName());
  EXPECT_TRUE(QFile::exists(privateFolder + relative + "/app.log"));
  KxLog::init(KxLog::StdOut, KxLog::Normal, "", false, false, false, nullptr);
  QDir(privateFolder + relative).removeRecursively();
}

TEST_F(KxQEnvLogTest, QtMessagesReachTheLogFileOnce)
{
  {
    const QSignalBlocker blocker(myPrefs);
    myPrefs->setIncludeGui(true);
  }
  KxQEnv::getIt()->initLog(false);
  qWarning("bridge warning 100%% %s", "arrived");
  qCritical("critical message");
  const QString log = readAll(path("log.txt"));
  EXPECT_EQ(1, log.count("bridge warning 100% arrived"));
  EXPECT_FALSE(log.contains("critical message"));

  // A core line sent to Qt through the functor while the bridge is on does
  // not come back into the core log.
  KxLog::init(KxLog::Functor, KxLog::Normal, "", false, false, false,
              KxQLog::getIt()->getLogFunctor());
  KxLog::log(KxLog::Normal, "through the functor");
  KxLog::init(KxLog::StdOut, KxLog::Normal, "", false, false, false, nullptr);
}

TEST_F(KxQEnvLogTest, RotationWritesIntoTheFolder)
{
  {
    const QSignalBlocker blocker(myPrefs);
    myPrefs->setFileName(path("rotating"));
    myPrefs->setAutoRotateLogFiles(true, 1, 4, 3);
  }
  KxQEnv::getIt()->initLog(false);
  EXPECT_FALSE(KxQEnv::getIt()->hasLogFileError());
  EXPECT_EQ(path("rotating"), KxQEnv::getIt()->logFileName());
  // The lines go to the files only, not also to the terminal.
  const std::string printed = printedOnStandardOutput(
      path("stdout.txt"), [] { KxLog::log(KxLog::Normal, "rotating line"); });
  EXPECT_EQ(std::string::npos, printed.find("rotating line")) << printed;
  const QDir folder(path("rotating"));
  ASSERT_TRUE(kxqtest::waitFor(
      [&]
      {
        for (const QString &name : folder.entryList(QDir::Files))
        {
          if (readAll(folder.filePath(name)).contains("rotating line"))
            return true;
        }
        return false;
      }));
  // Back to a plain file: the rotating writer is replaced.
  myPrefs->setAutoRotateLogFiles(false);
  EXPECT_TRUE(QFile::exists(path("rotating.bak")) || QFileInfo(path("rotating")).isFile());
}

TEST_F(KxQEnvLogTest, LinesWrittenBeforeTheSetUpReachTheLogNotTheTerminal)
{
  struct Case
  {
    const char *what;
    bool includeQt;
    bool isFileWritable;
  };
  const Case cases[] = {{"Qt messages included", true, true},
                        {"Qt messages not included", false, true},
                        {"the file cannot be made", true, false}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    prepare();
    const QString logFile =
        c.isFileWritable ? path(QString("early-%1.txt").arg(c.includeQt)) : path("blocker/log.txt");
    if (!c.isFileWritable)
      writeFile(path("blocker"), "a file, not a folder\n");
    {
      const QSignalBlocker blocker(myPrefs);
      myPrefs->setIncludeGui(c.includeQt);
      myPrefs->setFileName(logFile);
    }
    // Stands for the terminal: Qt's handler before the start holds lines.
    kxqtest::MessageCapture terminal;
    KxQLog::holdEarlyLines();
    const std::string printed =
        printedOnStandardOutput(path(QString(c.what).replace(' ', '-')),
                                []
                                {
                                  qDebug("early Qt line");
                                  KxLog::log(KxLog::Normal, "early core line");
                                });
    EXPECT_EQ("", printed);
    EXPECT_EQ(0, terminal.count("early Qt line"));

    KxQEnv::getIt()->initLog(false);
    if (c.isFileWritable)
    {
      const QString log = readAll(logFile);
      EXPECT_EQ(1, log.count("early core line")) << log.toStdString();
      EXPECT_EQ(c.includeQt ? 1 : 0, log.count("early Qt line")) << log.toStdString();
      EXPECT_EQ(c.includeQt ? 0 : 1, terminal.count("early Qt line"));
    }
    else
    {
      // No log: the core log writes to standard output, as before a set-up.
      EXPECT_TRUE(KxQEnv::getIt()->hasLogFileError());
      EXPECT_EQ(KxLog::StdOut, KxLog::getType());
    }
    qInstallMessageHandler(nullptr);
  }
}
