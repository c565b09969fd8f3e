#include "KxQEnvPrivate.h"

#include "KxQCore/KxQHooks.h"

// ---------------------------------------------------------------------------
// Identity and settings
// ---------------------------------------------------------------------------

void KxQEnv::setOrganization(const QString &organization)
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  myOrganization = organization.toStdString();
}

QString KxQEnv::organization()
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  return QString::fromStdString(myOrganization);
}

void KxQEnv::setAppName(const QString &appName)
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  myAppName = appName.toStdString();
}

QString KxQEnv::appName()
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  return QString::fromStdString(myAppName);
}

void KxQEnv::setVersion(const QString &version)
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  myVersion = version.toStdString();
}

QString KxQEnv::version()
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  return QString::fromStdString(myVersion);
}

void KxQEnv::setHelpFileName(const QString &fileName)
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  myHelpFileName = fileName.toStdString();
}

QString KxQEnv::helpFileName()
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  return QString::fromStdString(myHelpFileName);
}

DerivedSettings *KxQEnv::createSettings(QSettings::Format format, QSettings::Scope scope,
                                        const QString &organization)
{
  QString app = appName();
  if (app.isEmpty())
  {
    qDebug("KxQEnv::createSettings setAppName not called; using default");
    app = QStringLiteral("KestrixQt");
  }
  const QString org = organization.isEmpty() ? this->organization() : organization;
  return new DerivedSettings(format, scope, org, app);
}

QSettings *KxQEnv::createSettings()
{
  return createSettings(QSettings::Format(settingsFormat()), QSettings::Scope(settingsScope()),
                        QString());
}

int KxQEnv::settingsFormat()
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  return mySettingsFormat;
}

void KxQEnv::setSettingsFormat(int format)
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  mySettingsFormat = format;
}

int KxQEnv::settingsScope()
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  return mySettingsScope;
}

void KxQEnv::setSettingsScope(int scope)
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  mySettingsScope = scope;
}

void KxQEnv::setMainWindowUserPrefs(KxQMainWindowUserPrefs *prefs)
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  myMainWindowUserPrefs = prefs;
}

KxQMainWindowUserPrefs *KxQEnv::mainWindowUserPrefs()
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  return myMainWindowUserPrefs;
}

// The coordinate display settings are read without the environment's lock:
// a map's parsers ask for them under the map's lock, and the environment
// takes a map's lock while it holds its own.
void KxQEnv::setCoordDisplayPrefs(KxQUserPrefs *prefs)
{
  __atomic_store_n(&myCoordDisplayPrefs, prefs, __ATOMIC_RELEASE);
}

KxQUserPrefs *KxQEnv::coordDisplayPrefs()
{
  return __atomic_load_n(&myCoordDisplayPrefs, __ATOMIC_ACQUIRE);
}

KxQLogUserPrefs *KxQEnv::logUserPrefs(bool initLogWhenCreated, bool readSettings)
{
  if (myLogUserPrefs != nullptr)
    return myLogUserPrefs;
  bool created = false;
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    if (myLogUserPrefs == nullptr)
    {
      myLogUserPrefs = new KxQLogUserPrefs(readSettings, this, "logUserPrefs");
      connect(myLogUserPrefs, SIGNAL(prefsChanged()), this, SLOT(handleLogUserPrefsChanged()));
      myPrevLogUserPrefs = new KxQLogUserPrefs(false, this, "prevLogUserPrefs");
      myPrevLogUserPrefs->setPrefs(myLogUserPrefs);
      created = true;
    }
  }
  if (created && initLogWhenCreated)
    initLog(false);
  return myLogUserPrefs;
}

KxQLocationUserPrefs *KxQEnv::locationUserPrefs()
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  if (myImpl->myLocationUserPrefs == nullptr)
    myImpl->myLocationUserPrefs = new KxQLocationUserPrefs(true, this, "locationUserPrefs");
  return myImpl->myLocationUserPrefs;
}

KxQRobotServerUserPrefs *KxQEnv::robotServerUserPrefs()
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  if (myImpl->myRobotServerUserPrefs == nullptr)
    if (auto make = KxQHooks::get().makeRobotServerUserPrefs)
      myImpl->myRobotServerUserPrefs = make(this, "robotServerUserPrefs");
  return myImpl->myRobotServerUserPrefs;
}

KxQUserNameUserPrefs *KxQEnv::userNameUserPrefs()
{
  if (myUserNameUserPrefs != nullptr)
    return myUserNameUserPrefs;
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  if (myUserNameUserPrefs == nullptr)
    myUserNameUserPrefs = new KxQUserNameUserPrefs(true, this, "userNameUserPrefs");
  return myUserNameUserPrefs;
}

QString KxQEnv::logFileName()
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  return QString::fromStdString(myLogFileName);
}

bool KxQEnv::hasLogFileError()
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  return myHasLogFileError;
}

QString KxQEnv::centralServerName()
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  return myCentralServerName;
}

QString KxQEnv::centralServerShortName()
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  return myCentralServerShortName;
}

QString KxQEnv::language()
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  return myLanguage;
}

QString KxQEnv::localeName()
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  return myLocaleName;
}

void KxQEnv::setLanguage(const QString &code)
{
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    myLanguage = code;
    myLocaleName = QLocale(code).name();
  }
  QTranslator *translator = new QTranslator(this);
  if (translator->load(QStringLiteral(":/i18n/KxQForClients_%1.qm").arg(code)))
    qDebug() << "KxQEnv::setLanguage() language =" << code << "locale =" << localeName();
  else
    qDebug() << "KxQEnv::setLanguage() Failed to load the language file for" << code;
  QCoreApplication::installTranslator(translator);
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  myCentralServerName = tr("Dominor Manager");
  myCentralServerShortName = tr("Dominor");
}
