#ifndef FWESTATUSROBOTCONNECTION_H
#define FWESTATUSROBOTCONNECTION_H

#include <QLabel>
#include <QPixmap>
#include <QStringList>

/// Permanent status-bar icon shown while a robot is connected; its tool
/// tip names the connected robots.
class FWEStatusRobotConnection : public QLabel
{
  Q_OBJECT

public:
  explicit FWEStatusRobotConnection(QWidget *parent = nullptr);

  void updateConnections();
  QStringList robotNames() const { return myRobotNames; }

protected slots:
  virtual void handleRobotToolkitInitialized(int robotId, QString robotName);
  virtual void handleRobotToolkitShutdown(int robotId, QString robotName);
  virtual void handleRobotConnectionChanged(int robotId, bool isConnected);

private:
  void scheduleUpdate();

  QPixmap myConnectedPixmap;
  QStringList myRobotNames;
  bool myIsUpdatePending = false;
};

#endif // FWESTATUSROBOTCONNECTION_H
