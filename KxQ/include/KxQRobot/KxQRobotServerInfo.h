#ifndef KXQROBOTSERVERINFO_H
#define KXQROBOTSERVERINFO_H

#include <QString>
#include <QStringList>

#include <string>

/// A robot server: host, TCP port (7272 unless the text names another) and
/// the name of the robot it serves. Shown and typed as "host" or
/// "host:port".
class KxQRobotServerInfo
{
public:
  static constexpr int DEFAULT_PORT = 7272;

  KxQRobotServerInfo();
  /// From the text form: host, then an optional colon and port.
  explicit KxQRobotServerInfo(const QString &fullHostName);
  KxQRobotServerInfo(const QString &host, int port, const QString &robotName);
  KxQRobotServerInfo(const KxQRobotServerInfo &other);
  KxQRobotServerInfo &operator=(const KxQRobotServerInfo &other);
  virtual ~KxQRobotServerInfo();

  virtual void set(const QString &host, int port, const QString &robotName);
  virtual void setServerHostName(const QString &host);
  virtual void setServerPort(int port);
  virtual void setRobotName(const QString &robotName);

  QString serverHostName() const;
  int serverPort() const;
  QString robotName() const;
  /// The host, with ":port" when the port is not 7272.
  QString fullServerHostName() const;
  /// The robot name, or the full host name when the robot has none.
  QString displayName() const;

  /// The host part of a text form ("" for a null text).
  static QString hostOfFullName(const QString &fullHostName);
  /// The port of a text form; 7272 when it names none or no number.
  static int portOfFullName(const QString &fullHostName);

private:
  std::string myServerHostName;
  int myServerPort;
  std::string myRobotName;
  /// "host:port", built on first use; emptied when host or port change.
  mutable std::string myFullHostName;
};

namespace KxQ
{
/// A QString from 8-bit (UTF-8) text, up to its first NUL character.
QString fromStdString(const std::string &text);
/// The non-empty, trimmed parts of a comma-separated list, in order.
QStringList splitCommaList(const QString &text);
} // namespace KxQ

#endif // KXQROBOTSERVERINFO_H
