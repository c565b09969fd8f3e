#ifndef FWECLIENTSUBROBOTTOOLKIT_H
#define FWECLIENTSUBROBOTTOOLKIT_H

#include "FWEClient/FWEClientRobotToolkit.h"

#include <QPointer>

/// The application's toolkit of a robot behind a central server: it
/// borrows the central server's map, server configuration and commander;
/// once the central server's toolkit is deleted those answers are 0 or null.
class FWEClientSubRobotToolkit : public FWEClientRobotToolkit
{
  Q_OBJECT

public:
  /// The toolkit registered for the id (null when it is of another class),
  /// else a new one; the new one is not registered.
  static FWEClientSubRobotToolkit *create(int robotId, const KxQUserInfo &userInfo,
                                          const KxQRobotServerInfo &serverInfo,
                                          KxQRobotToolkit *parent,
                                          const QStringList &list = QStringList());

  FWEClientSubRobotToolkit(int robotId, const KxQUserInfo &userInfo,
                           const KxQRobotServerInfo &serverInfo, KxQRobotToolkit *parent,
                           const QStringList &list = QStringList());
  ~FWEClientSubRobotToolkit() override;

  int parentRobotId() override;
  bool isSubRobot() override;
  KxQClientConfigData *getServerConfigData() override;
  KxQMapData *getMapData(QObject *receiver = nullptr, const char *slot = nullptr) override;
  KxQRobotCommander *getRobotCommander() override;

private:
  QPointer<KxQRobotToolkit> parentToolkit();

  QPointer<KxQRobotToolkit> myParent;
};

#endif // FWECLIENTSUBROBOTTOOLKIT_H
