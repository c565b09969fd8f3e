#ifndef KXQCLIENTSUBROBOTCOMMANDER_H
#define KXQCLIENTSUBROBOTCOMMANDER_H

#include "KxQClient/KxQClientRobotCommander.h"

#include <QPointer>
#include <QStringList>

/// The commander of a robot behind a central server: a command its own
/// connection does not offer goes to the central server's commander (the
/// parent) when that offers it. A ratio drive is never passed on.
class KxQClientSubRobotCommander : public KxQClientRobotCommander
{
  Q_OBJECT

public:
  KxQClientSubRobotCommander(int robotId, const QString &name, KxClientBase *client,
                             QObject *parentCommander);
  ~KxQClientSubRobotCommander() override;

  bool isCommandAvailable(int commandId) override;
  bool isCommandEnabled(int commandId) override;
  bool isCommandValid(const QString &name) override;
  bool isParamRequired(const QString &name) override;
  QString commandDescription(const QString &name) override;
  /// Own custom commands, then the parent's; listed once, on first use.
  QStringList customCommands() override;
  int customCommandCount() override;

  bool sendCommand(const QString &requestName, const QString &argument) override;
  bool sendCommand(const QString &requestName) override;
  bool sendCommand(int commandId, double a, double b, double c, double d) override;
  bool sendCommand(int commandId, int a, int b, int c) override;
  bool sendCommand(int commandId, int a, int b) override;
  bool sendCommand(int commandId, int value) override;
  bool sendCommand(int commandId, const QString &text, int a, int b) override;
  bool sendCommand(int commandId, const QString &text, int a, const QString &text2) override;
  bool sendCommand(int commandId, const QString &text, int n) override;
  bool sendCommand(int commandId, const QString &jobId, bool hasPriorities,
                   const QStringList &goals, const QList<int> &types,
                   const QList<int> &priorities) override;
  bool sendCommand(int commandId, const QString &pickup, const QString &dropoff,
                   const QString &jobId, bool hasPickupPriority, bool hasDropoffPriority,
                   int pickupPriority, int dropoffPriority) override;
  bool sendCommand(int commandId, const QString &s1, const QString &s2, int a, int b) override;
  bool sendCommand(int commandId, const QString &s1, const QString &s2, int a) override;
  bool sendCommand(int commandId, int type, const QString &value, const QString &text2,
                   const QString &text3, int code) override;
  bool sendCommand(int commandId, int type, const QString &value, const QString &text2,
                   const QString &text3) override;
  bool sendCommand(int commandId, const QString &s1, const QString &s2) override;
  bool sendCommand(int commandId, const QString &text) override;
  bool sendCommand(int commandId) override;

private:
  /// Sends on the own connection when it offers the command, else through
  /// the parent when that offers it; false otherwise.
  template <class Send>
  bool route(int commandId, Send send);
  /// The same for a command the server defines by name.
  template <class Send>
  bool routeByName(const QString &name, Send send);

  QPointer<KxQRobotCommander> myParent;
  QStringList myCustomCommands;
};

#endif // KXQCLIENTSUBROBOTCOMMANDER_H
