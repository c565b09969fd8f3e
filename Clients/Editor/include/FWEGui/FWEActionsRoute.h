#ifndef FWEACTIONSROUTE_H
#define FWEACTIONSROUTE_H

#include "FWECore/FWEEditWindow.h"
#include "KxQGui/KxQActionSet.h"

#include <QPointer>
#include <QString>

class FWEEditMapWindow;
class KxQAction;
class KxQRobotToolkit;

/// Shows or hides a robot live in a map window, after checking that the
/// map is the robot's current map and is saved on the robot, and, behind
/// a central server, which robot is meant.
class FWEActionsRoute : public KxQActionSet
{
  Q_OBJECT

public:
  /// Bound to one map window for good.
  FWEActionsRoute(FWEEditMapWindow *mapWindow, QObject *parent);
  /// The main window's set: follows the active edit window.
  explicit FWEActionsRoute(QObject *parent);
  ~FWEActionsRoute() override;

  FWEEditMapWindow *mapWindow() const;
  QString subRobotName() const { return mySubRobotName; }

public slots:
  virtual void handleShowMiniVigilux(bool isOn);
  virtual void handleEditWindowActivated(QWidget *window);
  virtual void handleConnectionChanged(int robotId, bool isConnected);
  virtual void handleCanDrawChanged(bool canDraw);

public:
  virtual void updatePaneActions();
  virtual void updatePaneAction(int pane, KxQAction *action, bool isRoute);
  virtual int chooseSubRobot(KxQRobotToolkit *serverToolkit);

private:
  bool showRobotChecks(int *shownRobotId);

  /// The active map window (only map windows are kept).
  QPointer<FWEEditWindow> myEditWindowPtr;
  KxQAction *myRoutePaneAction = nullptr;
  KxQAction *myRobotPaneAction = nullptr;
  QString mySubRobotName;
};

#endif // FWEACTIONSROUTE_H
