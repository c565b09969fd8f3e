#ifndef KXQCLIENTSUBROBOTTOOLKIT_H
#define KXQCLIENTSUBROBOTTOOLKIT_H

#include "KxQClient/KxQClientRobotToolkit.h"

#include <QPointer>

/// The toolkit of a robot reached through a central fleet server: a client
/// toolkit of its own (id, connection, data) that takes its connection id
/// from its parent, the central server's toolkit, forwards commands the
/// robot does not offer through the parent's commander, and follows the
/// parent's shutdown (suspending when the parent only restarts or
/// suspends). Once the parent is gone the parent's answers are 0 or null.
class KxQClientSubRobotToolkit : public KxQClientRobotToolkit
{
  Q_OBJECT

public:
  /// The sub-robot toolkit registered for the id, null when the id has a
  /// toolkit of another class; else a new one.
  static KxQClientSubRobotToolkit *create(int robotId, const KxQUserInfo &userInfo,
                                          const KxQRobotServerInfo &serverInfo,
                                          KxQRobotToolkit *parent,
                                          const QStringList &excludedDataNames = QStringList());

  KxQClientSubRobotToolkit(int robotId, const KxQUserInfo &userInfo,
                           const KxQRobotServerInfo &serverInfo, KxQRobotToolkit *parent,
                           const QStringList &excludedDataNames = QStringList());
  ~KxQClientSubRobotToolkit() override;

  int parentRobotId() override;
  int connectionId() override;
  bool isSubRobot() override;
  KxQRobotCommander *getRobotCommander() override;

protected slots:
  virtual void handleParentAboutToShutdown();

private:
  QPointer<KxQRobotToolkit> myParent;
};

#endif // KXQCLIENTSUBROBOTTOOLKIT_H
