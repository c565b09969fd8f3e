#ifndef KXQROBOTSERVERUSERPREFS_H
#define KXQROBOTSERVERUSERPREFS_H

#include "KxQCore/KxQStringHistoryUserPrefs.h"
#include "KxQRobot/KxQRobotServerInfo.h"

/// The robot servers the user connected to (group "/Robots"; current server
/// and history as host texts), with auto-connect, connection time-outs and
/// how user details are handled. Earlier settings of the group "/Robot" are
/// imported once.
class KxQRobotServerUserPrefs : public KxQStringHistoryUserPrefs
{
  Q_OBJECT

public:
  /// The robot server's default port: a host text without a port means it.
  static constexpr int DEFAULT_PORT = KxQRobotServerInfo::DEFAULT_PORT;

  explicit KxQRobotServerUserPrefs(bool isRead = true, QObject *parent = nullptr,
                                   const char *name = nullptr);
  ~KxQRobotServerUserPrefs() override;

  /// "host" for the default port, else "host:port" (the server's full
  /// host name).
  static QString hostText(const QString &host, int port);

  bool setPrefs(const KxQUserPrefs *other) override;
  KxQUserPrefs *clone() override;
  KxQUserPrefs *createDefault() override;
  void doSaveState(QSettings *settings) override;
  void doReadState(QSettings *settings) override;
  bool containsState(QSettings *settings) override;
  QString legacyGroupName() override;
  void doReadLegacyState(QSettings *settings) override;

  virtual bool isAutoConnect();
  virtual int getNormalConnTimeout();
  virtual int getLongConnTimeout();
  virtual bool isShowAndLogPassword();
  virtual bool isStorePassword();
  virtual bool isDelaySubRobotChanges();

public slots:
  virtual void setAutoConnect(bool isAuto);
  virtual void setAutoConnectThisSession(bool isAuto);
  virtual void setShowAndLogPassword(bool isShow);
  virtual void setStorePassword(bool isStore);

private:
  bool myIsAutoConnect;
  bool myIsAutoConnectThisSession;
  int myNormalConnTimeout;
  int myLongConnTimeout;
  bool myIsShowAndLogPassword;
  bool myIsStorePassword;
  bool myIsDelaySubRobotChanges;
};

#endif // KXQROBOTSERVERUSERPREFS_H
