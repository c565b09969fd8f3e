#include "KxQEnvPrivate.h"

#include <sys/stat.h>

namespace
{
enum class LogPathKind
{
  Missing,
  File,
  Folder,
  Other ///< a device, a pipe, a socket or a link: never moved or removed
};

// What sits at the log path itself (a link is not followed).
LogPathKind logPathKind(const QString &path)
{
  struct stat st;
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
    return LogPathKind::Missing;
  if (S_ISREG(st.st_mode))
    return LogPathKind::File;
  if (S_ISDIR(st.st_mode))
    return LogPathKind::Folder;
  return LogPathKind::Other;
}
} // namespace

// ---------------------------------------------------------------------------
// Log
// ---------------------------------------------------------------------------

void KxQEnv::handleLogTimeout()
{
  qDebug("KxQEnv running at %s", qPrintable(QDateTime::currentDateTime().toString()));
}

void KxQEnv::handleLogUserPrefsChanged()
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  initLog(myImpl->myIsLogInit);
}

void KxQEnv::initLog(bool reinit)
{
  KxQLogUserPrefs *prefs = logUserPrefs(false, true);
  if (!KXQ_ASSERT_TEXT(prefs != NULL, "logUserPrefs != NULL", ENV_UNIT))
    return;
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    myHasLogFileError = false;
  }
  KxLog::LogType type = prefs->getType();
  QString fileName = prefs->getFileName();
  QString configuredName;

  if (type == KxLog::File)
  {
    fileName = KxQ::expandTempPath(fileName);
    if (fileName.isEmpty())
    {
      KxLog::log(KxLog::Normal, "KxQEnv::initLog() file name not specified; overriding to StdOut");
      type = KxLog::StdOut;
    }
    else
    {
      const QString folder = QFileInfo(fileName).path();
      if (!KxQ::pathDirName(fileName).isEmpty() && !QDir(folder).exists())
      {
        qDebug() << "KxQEnv::initLog()" << folder << "not found, creating";
        if (!QDir().mkpath(folder))
          qDebug() << "KxQEnv::initLog()" << folder << "error creating folder";
      }
    }
  }
  configuredName = fileName;

  bool keepCurrentFile = false;
  if (reinit && myPrevLogUserPrefs != nullptr && type == myPrevLogUserPrefs->getType() &&
      prefs->getFileName() == myPrevLogUserPrefs->getFileName() &&
      prefs->isAutoRotateLogFiles() == myPrevLogUserPrefs->isAutoRotateLogFiles() &&
      prefs->isAppendDateTime() == myPrevLogUserPrefs->isAppendDateTime())
  {
    keepCurrentFile = true;
    if (type == KxLog::File)
      fileName = logFileName();
  }

  // Only a regular file is moved aside or removed, and the folder this log
  // rotated into until now; anything else at the path (the null device, a
  // pipe, a link) is opened as it is.
  const bool wasRotatingHere = reinit && myPrevLogUserPrefs != nullptr &&
                               myPrevLogUserPrefs->isAutoRotateLogFiles() &&
                               KxQ::expandTempPath(myPrevLogUserPrefs->getFileName()) == fileName;
  auto isReplaceable = [wasRotatingHere](const QString &path)
  {
    const LogPathKind kind = logPathKind(path);
    return kind == LogPathKind::File || (kind == LogPathKind::Folder && wasRotatingHere);
  };

  bool success = true;
  bool isBackupAttempted = false;
  bool isBackupDone = false;
  QString backupName;
  bool isNewFile = false;
  bool setUpLog = true;

  if (type != KxLog::File)
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    myLogFileName.clear();
  }
  else if (!keepCurrentFile)
  {
    isNewFile = true;
    if (prefs->isAutoRotateLogFiles())
    {
      // Rotation writes numbered files into a folder of this name.
    }
    else if (prefs->isSaveBackup())
    {
      if (isReplaceable(fileName))
      {
        isBackupAttempted = true;
        backupName = fileName + QStringLiteral(".bak");
        if (!QFile::rename(fileName, backupName))
        {
          if (logPathKind(backupName) == LogPathKind::File)
            QFile::remove(backupName);
          success = QFile::rename(fileName, backupName);
        }
        isBackupDone = success;
      }
    }
    else if (prefs->isAppendDateTime())
    {
      fileName = KxQ::appendDateTimeToFileName(fileName);
      if (isReplaceable(fileName))
        success = QFile::remove(fileName);
    }
    else if (isReplaceable(fileName))
      success = QFile::remove(fileName);

    {
      std::lock_guard<std::recursive_mutex> locker(myMutex);
      myLogFileName = fileName.toStdString();
    }
    if (!success)
    {
      {
        std::lock_guard<std::recursive_mutex> locker(myMutex);
        myHasLogFileError = true;
      }
      emit logFileError();
      setUpLog = false;
    }
  }

  bool isLogUp = false;
  if (setUpLog)
  {
    OxnLogHelper *oldHelper = myImpl->myLogHelper;
    if (type == KxLog::File && prefs->isAutoRotateLogFiles())
    {
      QString folder = fileName;
      if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
      QDir().mkpath(folder);
      const QByteArray folderBytes = folder.toUtf8();
      myImpl->myLogHelper =
          new OxnLogHelper(folderBytes.constData(), false, prefs->getMaxFileSize(),
                           prefs->getTotalMaxSize(), prefs->getMaxFileCount());
      // As a daemon's: the lines go to the files only, not also to the
      // terminal.
      KxLog::initInDirectory(folderBytes.constData(), prefs->getLevel(), prefs->getMaxFileSize(),
                             true, myImpl->myLogHelper->getLineFunctor());
      isLogUp = success;
    }
    else
    {
      isLogUp = KxLog::init(type, prefs->getLevel(), fileName.toUtf8().constData(),
                            prefs->isTimestamp(), false, false, nullptr);
      if (isLogUp)
        myImpl->myLogHelper = nullptr;
    }
    // The replaced writer goes once the log no longer writes through it.
    if (oldHelper != nullptr && oldHelper != myImpl->myLogHelper)
      delete oldHelper;
    if (isLogUp)
      myImpl->myIsLogInit = true;
    else
    {
      {
        std::lock_guard<std::recursive_mutex> locker(myMutex);
        myHasLogFileError = true;
      }
      emit logFileError();
    }
  }

  // What the start wrote before this goes where the log now goes.
  KxQLog::releaseEarlyLines(isLogUp, prefs->isIncludeGui());

  if (isLogUp && prefs->isIncludeGui())
  {
    QtMessageHandler previous = qInstallMessageHandler(&KxQLog::handleQtMessage);
    if (!myImpl->myIsPrevMessageHandlerKept)
    {
      myImpl->myPrevMessageHandler = previous;
      myImpl->myIsPrevMessageHandlerKept = true;
    }
  }
  else if (myImpl->myIsPrevMessageHandlerKept)
  {
    qInstallMessageHandler(myImpl->myPrevMessageHandler);
    myImpl->myIsPrevMessageHandlerKept = false;
    myImpl->myPrevMessageHandler = nullptr;
  }

  KxLog::log(KxLog::Terse, "%s version %s%s running...", appName().toUtf8().constData(),
             version().toUtf8().constData(), "");
  if (isBackupAttempted)
  {
    if (isBackupDone)
      KxLog::log(KxLog::Normal, "Saved previous log file to %s", backupName.toUtf8().constData());
    else
      KxLog::log(KxLog::Normal, "Could not rename previous log file to %s",
                 backupName.toUtf8().constData());
  }

  if (reinit)
  {
    if (isNewFile && isLogUp)
      KxLog::log(KxLog::Normal, "New log created after Output Log Settings changed.");
  }
  else if (type == KxLog::File && prefs->isAppendDateTime() && prefs->getDaysToSaveAppended() > 0)
    deleteOldLogFiles(configuredName,
                      QDateTime::currentDateTime().addDays(-prefs->getDaysToSaveAppended()));

  if (myPrevLogUserPrefs != nullptr)
  {
    const QSignalBlocker blocker(myPrevLogUserPrefs);
    myPrevLogUserPrefs->setPrefs(prefs);
  }
}

void KxQEnv::deleteOldLogFiles(const QString &logFileName, const QDateTime &olderThan)
{
  const QString expanded = KxQ::expandTempPath(logFileName);
  const QString name = KxQ::pathFileName(expanded);
  QStringList parts = name.split(QLatin1Char('.'));
  const QString stamp = QStringLiteral("_????????_??????");
  if (parts.size() == 1)
    parts[0] += stamp;
  else
    parts[parts.size() - 2] += stamp;
  const QString pattern = parts.join(QLatin1Char('.'));
  const QString folder = KxQ::pathDirName(expanded);
  const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
  for (const QString &entry : dir.entryList(QStringList(pattern)))
  {
    const QFileInfo info(dir, entry);
    if (!info.isFile() || info.lastModified() >= olderThan)
      continue;
    KxLog::log(KxLog::Normal, "KxQEnv::deleteOldLogFiles() will delete %s (last modified %s)",
               entry.toUtf8().constData(), info.lastModified().toString().toUtf8().constData());
    if (!QFile::remove(dir.filePath(entry)))
      KxLog::log(KxLog::Normal, "KxQEnv::deleteOldLogFiles() error deleting %s",
                 entry.toUtf8().constData());
  }
}
