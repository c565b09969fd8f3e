#ifndef KXQCLIENTROBOTUSERPREFS_H
#define KXQCLIENTROBOTUSERPREFS_H

#include "KxQCore/KxQUserPrefs.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <mutex>

class QEvent;

/// The user's preferences for robot connections (group "/Client"): request
/// intervals per data kind, TCP only, time-outs, the thresholds of the
/// communication monitor and the fleet-size timing factors.
class KxQClientRobotUserPrefs : public KxQUserPrefs
{
  Q_OBJECT

public:
  enum SignalCode
  {
    SIGNAL_PREFS_CHANGED = 87011,
    SIGNAL_REQUEST_INTERVAL_CHANGED = 87012
  };

  explicit KxQClientRobotUserPrefs(bool isRead = true, QObject *parent = nullptr,
                                   const char *name = nullptr);
  ~KxQClientRobotUserPrefs() override;

  /// The process-wide preferences, read from the settings on first use.
  static KxQClientRobotUserPrefs *getIt();
  /// The built-in interval of a data kind; -1 when it has none.
  static int builtInRequestInterval(const QString &type);

  bool setPrefs(const KxQUserPrefs *other) override;
  KxQUserPrefs *clone() override;
  KxQUserPrefs *createDefault() override;
  QString settingsGroup() override;
  void doSaveState(QSettings *settings) override;
  void doReadState(QSettings *settings) override;

  virtual int getRequestInterval(const QString &type);
  virtual bool isTcpOnly();
  virtual int getConnectTimeout();
  virtual QStringList getRequestIntervalTypes();
  virtual int getDegradedHeartbeatThreshold();
  virtual int getFailedHeartbeatThreshold();
  virtual int getDegradedAckThreshold();
  virtual int getFailedAckThreshold();
  virtual double getUdpAckRatio();
  virtual int getBackupTimeout();
  virtual int getMissedVideoThreshold();
  virtual int getModerateFleetSize();
  virtual int getLargeFleetSize();
  virtual float getModerateFleetTimingMod();
  virtual float getLargeFleetTimingMod();

public slots:
  virtual void setRequestInterval(const QString &type, int interval);
  virtual void setDefaultRequestInterval(const QString &type, int interval);
  virtual void setTcpOnly(bool isTcpOnly);
  virtual void setConnectTimeout(int secs);
  virtual bool isCommMonitoring();
  virtual void setCommMonitoring(bool isOn);
  virtual void setDegradedHeartbeatThreshold(int msecs);
  virtual void setFailedHeartbeatThreshold(int msecs);
  virtual void setDegradedAckThreshold(int msecs);
  virtual void setFailedAckThreshold(int msecs);
  virtual void setUdpAckRatio(double r);
  virtual void setBackupTimeout(int min);

public:
  virtual void readIntervals(const QStringList &types, QSettings *settings);

signals:
  void requestIntervalChanged(const QString &type, int interval);

protected:
  void customEvent(QEvent *event) override;

private:
  struct Record
  {
    QMap<QByteArray, int> myIntervals;
    QMap<QByteArray, int> myDefaultIntervals;
    bool myIsTcpOnly = false;
    int myConnectTimeout = 10;
    bool myIsCommMonitoring = true;
    int myDegradedHeartbeat = 1500;
    int myFailedHeartbeat = 10000;
    int myDegradedAck = 1500;
    int myFailedAck = 10000;
    double myUdpAckRatio = 0.8;
    int myMissedVideoThreshold = 6;
    int myBackupTimeout = 10;
    int myModerateFleetSize = 25;
    int myLargeFleetSize = 50;
    float myModerateFleetTimingMod = 1.5f;
    float myLargeFleetTimingMod = 2.0f;
  };

  /// Stores a scalar and emits prefsChanged when it differs.
  template <typename T>
  void setScalar(T Record::*field, T value);
  template <typename T>
  T getScalar(T Record::*field);
  void postIntervalChanged(const QByteArray &type, int interval);

  // The producers read the preferences from the network thread too.
  std::recursive_mutex myMutex;
  Record myRecord;
};

#endif // KXQCLIENTROBOTUSERPREFS_H
