#include "KxQEnvPrivate.h"

#include <QDateTime>
#include <QHash>
#include <QIcon>
#include <QPixmap>

// ---------------------------------------------------------------------------
// Icons
// ---------------------------------------------------------------------------

QString KxQEnv::iconPath()
{
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    if (!myIconPath.empty())
      return QString::fromStdString(myIconPath);
  }
  DerivedSettings* settings = createSettings(QSettings::Format(settingsFormat()),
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
    DerivedSettings* global = createSettings(QSettings::Format(settingsFormat()),
                                             QSettings::SystemScope, QString());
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

void KxQEnv::setDefaultIconPath(const QString& path)
{
  QString stored = path;
  if (!stored.isEmpty() && !stored.endsWith(QLatin1Char('/')) &&
      !stored.endsWith(QLatin1Char('\\')))
    stored += QLatin1Char('/');
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  myDefaultIconPath = stored.toStdString();
}

void KxQEnv::setIconPath(const QString& path)
{
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    myIconPath = path.toStdString();
  }
  emit iconPathChanged();
}

QIcon KxQEnv::icon(const QString& fileName, const QString& subDir, bool hasOnState,
                   QObject* receiver, const char* slot)
{
  const QString dir = iconPath() + subDir;
  if (receiver != nullptr && slot != nullptr)
    connect(this, SIGNAL(iconPathChanged()), receiver, slot);
  // Every window asks for the same icons: each is read from its files once
  // (again when its file changes). Pixmaps live on the GUI thread only.
  const bool isGuiThread =
    QCoreApplication::instance() != nullptr && QThread::currentThread() == qApp->thread();
  static auto* made = new QHash<QString, QIcon>();
  const QString path = dir + fileName;
  QString key;
  if (isGuiThread)
  {
    key = path + QLatin1Char('\n') + (hasOnState ? QLatin1Char('1') : QLatin1Char('0')) +
          QString::number(QFileInfo(path).lastModified().toMSecsSinceEpoch());
    const auto it = made->constFind(key);
    if (it != made->constEnd())
      return it.value();
  }
  QIcon result(QPixmap(dir + fileName));
  result.addFile(dir + QStringLiteral("active/active_") + fileName, QSize(), QIcon::Active,
                 QIcon::Off);
  result.addFile(dir + QStringLiteral("disabled/disabled_") + fileName, QSize(), QIcon::Disabled,
                 QIcon::Off);
  if (hasOnState)
    result.addFile(dir + QStringLiteral("on/on_") + fileName, QSize(), QIcon::Normal, QIcon::On);
  if (isGuiThread)
    made->insert(key, result);
  return result;
}

QPixmap KxQEnv::pixmap(const QString& fileName, const QString& relPathName, QObject* receiver,
                       const char* slot)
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
