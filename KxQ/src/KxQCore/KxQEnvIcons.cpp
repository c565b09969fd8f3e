#include "KxQEnvPrivate.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QThread>

// ---------------------------------------------------------------------------
// Icons
// ---------------------------------------------------------------------------

namespace
{
/// Icons made so far, by their files: every window's actions ask for the
/// same icons as the windows before it.
struct KxQEnvIconCache
{
  std::mutex mutex;
  QHash<QString, QIcon> icons;

  static KxQEnvIconCache &instance()
  {
    static KxQEnvIconCache cache;
    return cache;
  }

  static void clearAtExit()
  {
    KxQEnvIconCache &cache = instance();
    cache.clear();
    std::lock_guard<std::mutex> lock(cache.mutex);
    cache.isPostRoutineAdded = false;
  }

  void clear()
  {
    QHash<QString, QIcon> gone;
    std::lock_guard<std::mutex> lock(mutex);
    gone.swap(icons);
  }

  void insert(const QString &key, const QIcon &icon)
  {
    std::lock_guard<std::mutex> lock(mutex);
    // The pixmaps go while the application that made them still exists.
    if (!isPostRoutineAdded)
    {
      isPostRoutineAdded = true;
      qAddPostRoutine(clearAtExit);
    }
    icons.insert(key, icon);
  }

  bool isPostRoutineAdded = false;
};

/// An icon file's picture, read in one go and decoded from memory: the
/// same decoder as for a file name, without the file's 16 KB read buffer
/// for every icon a window makes.
QPixmap readIconPixmap(const QString &path)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
    return QPixmap();
  QPixmap pixmap;
  pixmap.loadFromData(file.readAll());
  return pixmap;
}
} // namespace

QString KxQEnv::iconPath()
{
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    if (!myIconPath.empty())
      return QString::fromStdString(myIconPath);
  }
  DerivedSettings *settings = createSettings(QSettings::Format(settingsFormat()),
                                             QSettings::Scope(settingsScope()), QString());
  if (!KXQ_ASSERT(settings != NULL, ENV_UNIT))
    return QString();
  QString path;
  settings->beginGroup(QStringLiteral("/Paths"));
  const bool hasKey = settings->contains(QStringLiteral("/icons"));
  if (hasKey)
  {
    path = settings->value(QStringLiteral("/icons")).toString();
    if (!QFileInfo::exists(path))
    {
      qWarning("KxQEnv::iconPath() local path (%s) from user settings does not exist",
               qPrintable(path));
      settings->remove(QStringLiteral("/icons"));
      path.clear();
    }
  }
  settings->endGroup();
  settings->deleteLater();

  if (path.isEmpty())
  {
    DerivedSettings *global =
        createSettings(QSettings::Format(settingsFormat()), QSettings::SystemScope, QString());
    global->beginGroup(QStringLiteral("/Paths"));
    const bool hasGlobal = global->contains(QStringLiteral("/icons"));
    path = global->value(QStringLiteral("/icons")).toString();
    KxLog::log(KxLog::Normal, "KxQEnv::iconPath() read global entry = %s",
               path.toUtf8().constData());
    if (hasGlobal && !QFileInfo::exists(path))
    {
      qWarning("KxQEnv::iconPath() global path (%s) does not exist", qPrintable(path));
      path.clear();
    }
    global->endGroup();
    global->deleteLater();
  }
  if (path.isEmpty())
  {
    {
      std::lock_guard<std::recursive_mutex> locker(myMutex);
      path = QString::fromStdString(myDefaultIconPath);
    }
    if (path.isEmpty())
      path = QStringLiteral("../icons/");
    KxLog::log(KxLog::Normal, "KxQEnv::getIconPath defaulting to %s", path.toUtf8().constData());
    if (!QFileInfo::exists(path))
      qWarning("KxQEnv::getIconPath() default icon path (%s) does not exist. we won't have any "
               "program icons!",
               qPrintable(path));
  }
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  myIconPath = path.toStdString();
  return path;
}

void KxQEnv::setDefaultIconPath(const QString &path)
{
  QString stored = path;
  if (!stored.isEmpty() && !stored.endsWith(QLatin1Char('/')) &&
      !stored.endsWith(QLatin1Char('\\')))
    stored += QLatin1Char('/');
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    myDefaultIconPath = stored.toStdString();
  }
  KxQEnvIconCache::instance().clear();
}

void KxQEnv::setIconPath(const QString &path)
{
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    myIconPath = path.toStdString();
  }
  KxQEnvIconCache::instance().clear();
  emit iconPathChanged();
}

QIcon KxQEnv::icon(const QString &fileName, const QString &subDir, bool hasOnState,
                   QObject *receiver, const char *slot)
{
  const QString dir = iconPath() + subDir;
  if (receiver != nullptr && slot != nullptr)
    connect(this, SIGNAL(iconPathChanged()), receiver, slot);
  // The cached icon is shared: a caller that adds to its copy detaches it.
  // Pixmaps belong to the GUI thread: only its icons are kept; a file
  // replaced on disk is read again.
  KxQEnvIconCache &cache = KxQEnvIconCache::instance();
  const bool isCached =
      QCoreApplication::instance() != nullptr && QThread::currentThread() == qApp->thread();
  QString key;
  if (isCached)
  {
    key = dir + fileName + (hasOnState ? QStringLiteral("\n1\n") : QStringLiteral("\n0\n")) +
          QString::number(QFileInfo(dir + fileName).lastModified().toMSecsSinceEpoch());
    std::lock_guard<std::mutex> lock(cache.mutex);
    auto it = cache.icons.constFind(key);
    if (it != cache.icons.constEnd())
      return it.value();
  }
  QIcon result(readIconPixmap(dir + fileName));
  // A file that is not there adds nothing; asked for, it costs a probe of
  // every image format's suffix.
  const QString active = dir + QStringLiteral("active/active_") + fileName;
  auto addPresent = [&result](const QString &path, QIcon::Mode mode, QIcon::State state)
  {
    if (QFileInfo::exists(path))
      result.addFile(path, QSize(), mode, state);
  };
  addPresent(active, QIcon::Active, QIcon::Off);
  addPresent(dir + QStringLiteral("disabled/disabled_") + fileName, QIcon::Disabled, QIcon::Off);
  if (hasOnState)
    addPresent(dir + QStringLiteral("on/on_") + fileName, QIcon::Normal, QIcon::On);
  // Without any file the icon is still one that asked for a file: such an
  // icon has its engine (and isNull() is false), unlike a default icon.
  if (result.cacheKey() == 0)
  {
    static const QIcon engineOnly = [&active]
    {
      QIcon icon;
      icon.addFile(active, QSize(), QIcon::Active, QIcon::Off);
      return icon;
    }();
    result = engineOnly;
  }
  if (isCached)
    cache.insert(key, result);
  return result;
}

QPixmap KxQEnv::pixmap(const QString &fileName, const QString &relPathName, QObject *receiver,
                       const char *slot)
{
  KXQ_ASSERT_TEXT(!relPathName.isEmpty(), "! relPathName.isNull() && !relPathName.isEmpty()",
                  ENV_UNIT);
  KXQ_ASSERT_TEXT(!iconPath().isEmpty(), "! iconPath().isNull() && !iconPath().isEmpty()",
                  ENV_UNIT);
  KXQ_ASSERT_TEXT(!fileName.isEmpty(), "! fileName.isNull() && !fileName.isEmpty()", ENV_UNIT);
  if (receiver != nullptr && slot != nullptr)
    connect(this, SIGNAL(iconPathChanged()), receiver, slot);
  return QPixmap(iconPath() + relPathName + fileName);
}
