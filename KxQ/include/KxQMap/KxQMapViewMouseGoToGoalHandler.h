#ifndef KXQMAPVIEWMOUSEGOTOGOALHANDLER_H
#define KXQMAPVIEWMOUSEGOTOGOALHANDLER_H

#include "KxQCore/KxQHasModifiableRobotId.h"
#include "KxQMap/KxQMapCoordItem.h"
#include "KxQMap/KxQMapViewMouseHandler.h"

#include <QPointer>
#include <QString>

class KxQRobotCommander;

/// Sends the robot to the goal the user double-clicks; with a route chosen
/// and the goal selected, to that goal within the route. The goal under
/// the mouse becomes the view's focus item.
class KxQMapViewMouseGoToGoalHandler : public KxQMapViewMouseHandler, public KxQHasModifiableRobotId
{
  Q_OBJECT

public:
  KxQMapViewMouseGoToGoalHandler(int robotId, KxQMapView *view, int button, int modifiers,
                                 QObject *parent = nullptr, const char *name = nullptr,
                                 bool isListenToCurrentRobot = false);
  ~KxQMapViewMouseGoToGoalHandler() override;

  int robotId() const override { return myRobotId; }
  void disconnectFromView(KxQMapView *view) override;

  bool isEnabled() const { return myIsEnabled; }
  const QString &routeName() const { return myRouteName; }
  KxQMapCoordItem *goalItem() const { return myGoalItemPtr.data(); }

public slots:
  void setRobotId(int robotId) override;
  void handleMouseMoved(const QPoint &pt, int state, int buttons) override;
  void handleMouseDoubleClicked(const QPoint &pt, int state, int button) override;
  virtual void handleFindRoute(QString routeName);

protected slots:
  virtual void handleCommandEnabledChanged(int robotId, int commandId, bool isEnabled);

private:
  /// The item when it draws a goal (its type or its parent type).
  KxQMapCoordItem *asGoal(KxQMapItem *item);
  /// The view, null once it is gone.
  KxQMapView *view();

  int myButton;
  int myModifiers;
  int myRobotId;
  bool myIsEnabled;
  KxQMapView *myMapView;
  QPointer<QObject> myMapViewObjectPtr;
  QPointer<KxQMapCoordItem> myGoalItemPtr;
  QString myRouteName;
  QPointer<KxQRobotCommander> myCommanderPtr;
};

#endif // KXQMAPVIEWMOUSEGOTOGOALHANDLER_H
