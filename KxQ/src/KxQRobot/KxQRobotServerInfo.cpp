#include "KxQRobot/KxQRobotServerInfo.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQRobot/KxQNullableString.h"

#include <cstring>

KxQNullableString::KxQNullableString() : myIsNull(true) {}

KxQNullableString::KxQNullableString(const QString &text) : myIsNull(text.isNull())
{
  KxQ::copyText(&myText, text);
}

QString KxQNullableString::toQString() const
{
  return myIsNull ? QString() : QString::fromStdString(myText);
}

bool KxQNullableString::operator<(const KxQNullableString &other) const
{
  if (myIsNull != other.myIsNull)
    return myIsNull;
  return myText < other.myText;
}

bool KxQNullableString::operator==(const KxQNullableString &other) const
{
  return myIsNull == other.myIsNull && myText == other.myText;
}

KxQRobotServerInfo::KxQRobotServerInfo() : myServerPort(DEFAULT_PORT) {}

KxQRobotServerInfo::KxQRobotServerInfo(const QString &fullHostName)
    : myServerPort(portOfFullName(fullHostName))
{
  KxQ::copyText(&myServerHostName, hostOfFullName(fullHostName));
}

KxQRobotServerInfo::KxQRobotServerInfo(const QString &host, int port, const QString &robotName)
    : myServerPort(port)
{
  KxQ::copyText(&myServerHostName, host);
  KxQ::copyText(&myRobotName, robotName);
}

KxQRobotServerInfo::KxQRobotServerInfo(const KxQRobotServerInfo &other) = default;

KxQRobotServerInfo &KxQRobotServerInfo::operator=(const KxQRobotServerInfo &other) = default;

KxQRobotServerInfo::~KxQRobotServerInfo() = default;

void KxQRobotServerInfo::set(const QString &host, int port, const QString &robotName)
{
  KxQ::copyText(&myServerHostName, host);
  myServerPort = port;
  KxQ::copyText(&myRobotName, robotName);
  myFullHostName.clear();
}

void KxQRobotServerInfo::setServerHostName(const QString &host)
{
  KxQ::copyText(&myServerHostName, host);
  myFullHostName.clear();
}

void KxQRobotServerInfo::setServerPort(int port)
{
  myServerPort = port;
  myFullHostName.clear();
}

void KxQRobotServerInfo::setRobotName(const QString &robotName)
{
  KxQ::copyText(&myRobotName, robotName);
}

QString KxQRobotServerInfo::serverHostName() const
{
  return QString::fromStdString(myServerHostName);
}

int KxQRobotServerInfo::serverPort() const
{
  return myServerPort;
}

QString KxQRobotServerInfo::robotName() const
{
  return QString::fromStdString(myRobotName);
}

QString KxQRobotServerInfo::fullServerHostName() const
{
  if (myServerPort == DEFAULT_PORT)
    return QString::fromStdString(myServerHostName);
  if (myFullHostName.empty())
    myFullHostName = myServerHostName + ":" + std::to_string(myServerPort);
  return QString::fromStdString(myFullHostName);
}

QString KxQRobotServerInfo::displayName() const
{
  return myRobotName.empty() ? fullServerHostName() : robotName();
}

QString KxQRobotServerInfo::hostOfFullName(const QString &fullHostName)
{
  const int colon = fullHostName.indexOf(QLatin1Char(':'));
  const QString host = colon < 0 ? fullHostName : fullHostName.left(colon);
  return host.isNull() ? QString("") : host;
}

int KxQRobotServerInfo::portOfFullName(const QString &fullHostName)
{
  const int colon = fullHostName.indexOf(QLatin1Char(':'));
  if (colon < 0)
    return DEFAULT_PORT;
  bool ok = false;
  const int port = fullHostName.mid(colon + 1).toInt(&ok, 10);
  return ok ? port : DEFAULT_PORT;
}

QString KxQ::fromStdString(const std::string &text)
{
  return QString::fromUtf8(text.c_str(), int(std::strlen(text.c_str())));
}

QStringList KxQ::splitCommaList(const QString &text)
{
  QStringList result;
  for (const QString &part : text.split(QLatin1Char(',')))
  {
    const QString trimmed = part.trimmed();
    if (!trimmed.isEmpty())
      result.append(trimmed);
  }
  return result;
}
