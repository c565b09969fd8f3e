#include "KxQCore/KxQLogUserPrefs.h"

#include <QCoreApplication>
#include <QSettings>
#include <QtDebug>

namespace
{
const char *const TYPE_NAMES[] = {"StdOut", "StdErr", "File", "Temlan", "None"};
const char *const LEVEL_NAMES[] = {"Terse", "Normal", "Verbose"};
} // namespace

KxQLogUserPrefs::KxQLogUserPrefs(bool isRead, QObject *parent, const char *name)
    : KxQUserPrefs(parent, name), myType(KxLog::None), myLevel(KxLog::Verbose),
      myIsAppendDateTime(false), myDaysToSaveAppended(7), myIsSaveBackup(true), myIsTimestamp(true),
      myIsIncludeGui(true), myIsTraceCommands(false), myIsAutoRotate(false), myMaxFileSize(10),
      myTotalMaxSize(40), myMaxFileCount(6), myIsLogInit(false)
{
  if (isRead)
  {
    readState();
    if (QCoreApplication::instance() != nullptr)
      connect(QCoreApplication::instance(), SIGNAL(aboutToQuit()), this, SLOT(saveState()));
  }
}

KxQLogUserPrefs::~KxQLogUserPrefs() = default;

bool KxQLogUserPrefs::setPrefs(const KxQUserPrefs *other)
{
  const KxQLogUserPrefs *prefs = qobject_cast<const KxQLogUserPrefs *>(other);
  if (prefs == nullptr)
    return false;
  myType = prefs->myType;
  myLevel = prefs->myLevel;
  myFileName = prefs->myFileName;
  myAltFileName = prefs->myAltFileName;
  myIsAppendDateTime = prefs->myIsAppendDateTime;
  myDaysToSaveAppended = prefs->myDaysToSaveAppended;
  myIsSaveBackup = prefs->myIsSaveBackup;
  myIsTimestamp = prefs->myIsTimestamp;
  myIsIncludeGui = prefs->myIsIncludeGui;
  myIsTraceCommands = prefs->myIsTraceCommands;
  myIsAutoRotate = prefs->myIsAutoRotate;
  myMaxFileSize = prefs->myMaxFileSize;
  myTotalMaxSize = prefs->myTotalMaxSize;
  myMaxFileCount = prefs->myMaxFileCount;
  myIsLogInit = prefs->myIsLogInit;
  emit prefsChanged();
  return true;
}

KxQUserPrefs *KxQLogUserPrefs::clone()
{
  KxQLogUserPrefs *copy = new KxQLogUserPrefs(false, nullptr, nullptr);
  copy->setPrefs(this);
  return copy;
}

KxQUserPrefs *KxQLogUserPrefs::createDefault()
{
  return new KxQLogUserPrefs(false, nullptr, nullptr);
}

QString KxQLogUserPrefs::settingsGroup()
{
  return QStringLiteral("/Logging");
}

bool KxQLogUserPrefs::isLogInit()
{
  return myIsLogInit;
}

KxLog::LogType KxQLogUserPrefs::getType()
{
  return KxLog::LogType(myType);
}

KxLog::LogLevel KxQLogUserPrefs::getLevel()
{
  return KxLog::LogLevel(myLevel);
}

QString KxQLogUserPrefs::getFileName()
{
  return myFileName;
}

bool KxQLogUserPrefs::isAutoRotateLogFiles()
{
  return myIsAutoRotate;
}

QString KxQLogUserPrefs::getAltFileName()
{
  return myAltFileName;
}

bool KxQLogUserPrefs::isAppendDateTime()
{
  return myIsAppendDateTime;
}

int KxQLogUserPrefs::getDaysToSaveAppended()
{
  return myDaysToSaveAppended;
}

bool KxQLogUserPrefs::isSaveBackup()
{
  return myIsSaveBackup;
}

bool KxQLogUserPrefs::isTimestamp()
{
  return myIsTimestamp;
}

bool KxQLogUserPrefs::isIncludeGui()
{
  return myIsIncludeGui;
}

bool KxQLogUserPrefs::isTraceCommands()
{
  return myIsTraceCommands;
}

int KxQLogUserPrefs::getMaxFileSize()
{
  return myMaxFileSize;
}

int KxQLogUserPrefs::getTotalMaxSize()
{
  return myTotalMaxSize;
}

int KxQLogUserPrefs::getMaxFileCount()
{
  return myMaxFileCount;
}

void KxQLogUserPrefs::setType(int type)
{
  if (type == myType)
    return;
  if (type == KxLog::StdOut || type == KxLog::StdErr || type == KxLog::Temlan)
  {
    qDebug("KxQLogUserPrefs::setType - invalid log type, resetting to None");
    type = KxLog::None;
  }
  myType = type;
  emit prefsChanged();
}

void KxQLogUserPrefs::setLevel(int level)
{
  if (level == myLevel)
    return;
  myLevel = level;
  emit prefsChanged();
}

void KxQLogUserPrefs::setFileName(const QString &fileName)
{
  if (fileName == myFileName)
    return;
  myFileName = fileName;
  emit prefsChanged();
}

void KxQLogUserPrefs::setAutoRotateLogFiles(bool isRotate, int maxFileSize, int totalMaxSize,
                                            int maxFileCount)
{
  if (isRotate == myIsAutoRotate && maxFileSize == myMaxFileSize &&
      totalMaxSize == myTotalMaxSize && maxFileCount == myMaxFileCount)
    return;
  myIsAutoRotate = isRotate;
  myMaxFileSize = maxFileSize;
  myTotalMaxSize = totalMaxSize;
  myMaxFileCount = maxFileCount;
  emit prefsChanged();
}

void KxQLogUserPrefs::setAltFileName(const QString &fileName)
{
  myAltFileName = fileName;
}

void KxQLogUserPrefs::setAppendDateTime(bool isAppend)
{
  myIsAppendDateTime = isAppend;
}

void KxQLogUserPrefs::setDaysToSaveAppended(int days)
{
  myDaysToSaveAppended = days;
}

void KxQLogUserPrefs::setSaveBackup(bool isSave)
{
  myIsSaveBackup = isSave;
}

void KxQLogUserPrefs::setTimestamp(bool isTimestamp)
{
  if (isTimestamp == myIsTimestamp)
    return;
  myIsTimestamp = isTimestamp;
  emit prefsChanged();
}

void KxQLogUserPrefs::setIncludeGui(bool isInclude)
{
  if (isInclude == myIsIncludeGui)
    return;
  myIsIncludeGui = isInclude;
  emit prefsChanged();
}

void KxQLogUserPrefs::setTraceCommands(bool isTrace)
{
  if (isTrace == myIsTraceCommands)
    return;
  myIsTraceCommands = isTrace;
  emit prefsChanged();
}

void KxQLogUserPrefs::setLogInit(bool isInit)
{
  myIsLogInit = isInit;
}

void KxQLogUserPrefs::doSaveState(QSettings *settings)
{
  const char *typeName = (myType >= 0 && myType <= 4) ? TYPE_NAMES[myType] : "StdOut";
  const char *levelName = (myLevel >= 0 && myLevel <= 2) ? LEVEL_NAMES[myLevel] : "Normal";
  settings->setValue(QStringLiteral("/type"), QString::fromLatin1(typeName));
  settings->setValue(QStringLiteral("/level"), QString::fromLatin1(levelName));
  settings->setValue(QStringLiteral("/fileName"), myFileName);
  settings->setValue(QStringLiteral("/altFileName"), myAltFileName);
  settings->setValue(QStringLiteral("/isAppendDateTime"), myIsAppendDateTime);
  settings->setValue(QStringLiteral("/daysToSaveAppended"), myDaysToSaveAppended);
  settings->setValue(QStringLiteral("/isSaveBackup"), myIsSaveBackup);
  settings->setValue(QStringLiteral("/isTimestamp"), myIsTimestamp);
  settings->setValue(QStringLiteral("/isIncludeGui"), myIsIncludeGui);
  settings->setValue(QStringLiteral("/isTraceCmd"), myIsTraceCommands);
}

void KxQLogUserPrefs::doReadState(QSettings *settings)
{
  const QString typeText = settings->value(QStringLiteral("/type"), "None").toString();
  int type = KxLog::None;
  bool found = false;
  for (int i = 0; i <= 4; ++i)
  {
    if (typeText == QLatin1String(TYPE_NAMES[i]))
    {
      type = i;
      found = true;
    }
  }
  if (!found)
    qDebug("KxQLogUserPrefs::invalid type %s", qPrintable(typeText));
  setType(type);

  const QString levelText = settings->value(QStringLiteral("/level"), "Verbose").toString();
  int level = KxLog::Verbose;
  found = false;
  for (int i = 0; i <= 2; ++i)
  {
    if (levelText == QLatin1String(LEVEL_NAMES[i]))
    {
      level = i;
      found = true;
    }
  }
  if (!found)
    qDebug("KxQLogUserPrefs::invalid level %s", qPrintable(levelText));
  myLevel = level;

  myFileName = settings->value(QStringLiteral("/fileName"), QString()).toString();
  myAltFileName = settings->value(QStringLiteral("/altFileName"), QString()).toString();
  myIsAppendDateTime =
      settings->value(QStringLiteral("/isAppendDateTime"), myIsAppendDateTime).toBool();
  myDaysToSaveAppended =
      settings->value(QStringLiteral("/daysToSaveAppended"), myDaysToSaveAppended).toInt();
  myIsSaveBackup = settings->value(QStringLiteral("/isSaveBackup"), myIsSaveBackup).toBool();
  myIsTimestamp = settings->value(QStringLiteral("/isTimestamp"), myIsTimestamp).toBool();
  myIsIncludeGui = settings->value(QStringLiteral("/isIncludeGui"), myIsIncludeGui).toBool();
  myIsTraceCommands = settings->value(QStringLiteral("/isTraceCmd"), myIsTraceCommands).toBool();
}
