#include "KxQRobot/KxQRobotServerUserPrefs.h"

#include "KxQRobot/KxQRobotServerInfo.h"

#include <QCoreApplication>
#include <QSettings>
#include <QStringList>

namespace
{
const char *GROUP = "/Robots";
}

KxQRobotServerUserPrefs::KxQRobotServerUserPrefs(bool isRead, QObject *parent, const char *name)
    : KxQStringHistoryUserPrefs(QString::fromLatin1(GROUP), false, parent, name),
      myIsAutoConnect(false), myIsAutoConnectThisSession(false), myNormalConnTimeout(30000),
      myLongConnTimeout(300000), myIsShowAndLogPassword(false), myIsStorePassword(false),
      myIsDelaySubRobotChanges(false)
{
  if (isRead)
  {
    readState();
    if (QCoreApplication::instance() != nullptr)
      connect(QCoreApplication::instance(), SIGNAL(aboutToQuit()), this, SLOT(saveState()));
  }
}

KxQRobotServerUserPrefs::~KxQRobotServerUserPrefs() = default;

QString KxQRobotServerUserPrefs::hostText(const QString &host, int port)
{
  return KxQRobotServerInfo(host, port, QString()).fullServerHostName();
}

bool KxQRobotServerUserPrefs::setPrefs(const KxQUserPrefs *other)
{
  const KxQRobotServerUserPrefs *prefs = qobject_cast<const KxQRobotServerUserPrefs *>(other);
  if (prefs == nullptr)
    return false;
  myIsAutoConnect = prefs->myIsAutoConnect;
  myIsAutoConnectThisSession = prefs->myIsAutoConnectThisSession;
  myNormalConnTimeout = prefs->myNormalConnTimeout;
  myLongConnTimeout = prefs->myLongConnTimeout;
  myIsShowAndLogPassword = prefs->myIsShowAndLogPassword;
  myIsStorePassword = prefs->myIsStorePassword;
  myIsDelaySubRobotChanges = prefs->myIsDelaySubRobotChanges;
  return true;
}

KxQUserPrefs *KxQRobotServerUserPrefs::clone()
{
  KxQRobotServerUserPrefs *copy = new KxQRobotServerUserPrefs(false);
  copy->setPrefs(this);
  return copy;
}

KxQUserPrefs *KxQRobotServerUserPrefs::createDefault()
{
  return new KxQRobotServerUserPrefs(false);
}

bool KxQRobotServerUserPrefs::isAutoConnect()
{
  return myIsAutoConnect || myIsAutoConnectThisSession;
}

int KxQRobotServerUserPrefs::getNormalConnTimeout()
{
  return myNormalConnTimeout;
}

int KxQRobotServerUserPrefs::getLongConnTimeout()
{
  return myLongConnTimeout;
}

bool KxQRobotServerUserPrefs::isShowAndLogPassword()
{
  return myIsShowAndLogPassword;
}

bool KxQRobotServerUserPrefs::isStorePassword()
{
  return myIsStorePassword;
}

bool KxQRobotServerUserPrefs::isDelaySubRobotChanges()
{
  return myIsDelaySubRobotChanges;
}

void KxQRobotServerUserPrefs::setAutoConnect(bool isAuto)
{
  if (isAuto == myIsAutoConnect)
    return;
  myIsAutoConnect = isAuto;
  emit prefsChanged();
}

void KxQRobotServerUserPrefs::setAutoConnectThisSession(bool isAuto)
{
  myIsAutoConnectThisSession = isAuto;
}

void KxQRobotServerUserPrefs::setShowAndLogPassword(bool isShow)
{
  myIsShowAndLogPassword = isShow;
}

void KxQRobotServerUserPrefs::setStorePassword(bool isStore)
{
  myIsStorePassword = isStore;
}

bool KxQRobotServerUserPrefs::containsState(QSettings *settings)
{
  return settings->contains(QStringLiteral("/isAutoConnect"));
}

QString KxQRobotServerUserPrefs::legacyGroupName()
{
  return QStringLiteral("/Robot");
}

void KxQRobotServerUserPrefs::doReadState(QSettings *settings)
{
  KxQStringHistoryUserPrefs::doReadState(settings);
  setAutoConnect(settings->value(QStringLiteral("/isAutoConnect"), isAutoConnect()).toBool());
  settings->beginGroup(QStringLiteral("/Timeouts"));
  myNormalConnTimeout = settings->value(QStringLiteral("/normalConn"), myNormalConnTimeout).toInt();
  myLongConnTimeout = settings->value(QStringLiteral("/longConn"), myLongConnTimeout).toInt();
  settings->endGroup();
  myIsShowAndLogPassword =
      settings->value(QStringLiteral("/showAndLogUserDetails"), myIsShowAndLogPassword).toBool();
  myIsStorePassword =
      settings->value(QStringLiteral("/storeUserDetails"), myIsStorePassword).toBool();
  myIsDelaySubRobotChanges =
      settings->value(QStringLiteral("/delaySubRobotChanges"), myIsDelaySubRobotChanges).toBool();
}

void KxQRobotServerUserPrefs::doSaveState(QSettings *settings)
{
  KxQStringHistoryUserPrefs::doSaveState(settings);
  settings->setValue(QStringLiteral("/isAutoConnect"), myIsAutoConnect);
  settings->beginGroup(QStringLiteral("/Timeouts"));
  settings->setValue(QStringLiteral("/normalConn"), myNormalConnTimeout);
  settings->setValue(QStringLiteral("/longConn"), myLongConnTimeout);
  settings->endGroup();
  settings->setValue(QStringLiteral("/showAndLogUserDetails"), myIsShowAndLogPassword);
  settings->setValue(QStringLiteral("/storeUserDetails"), myIsStorePassword);
  settings->setValue(QStringLiteral("/delaySubRobotChanges"), myIsDelaySubRobotChanges);
}

void KxQRobotServerUserPrefs::doReadLegacyState(QSettings *settings)
{
  const QString current =
      hostText(settings->value(QStringLiteral("/serverName"), QString("")).toString(),
               settings->value(QStringLiteral("/port"), DEFAULT_PORT).toInt());
  setAutoConnect(settings->value(QStringLiteral("/isAutoConnect"), isAutoConnect()).toBool());
  QStringList history;
  settings->beginGroup(QStringLiteral("/History"));
  const int count = settings->value(QStringLiteral("/count"), 0).toInt();
  for (int i = 0; i < count; ++i)
    history.append(
        hostText(settings->value(QStringLiteral("/serverName_%1").arg(i), QString("")).toString(),
                 settings->value(QStringLiteral("/port_%1").arg(i), DEFAULT_PORT).toInt()));
  settings->endGroup();
  // Each setCurrent moves the previous current server to the front of the
  // history: going through the history from its end leaves it in order,
  // behind the current server.
  for (int i = history.size() - 1; i >= 0; --i)
    setCurrent(history.at(i));
  setCurrent(current);
}
