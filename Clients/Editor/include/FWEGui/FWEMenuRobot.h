#ifndef FWEMENUROBOT_H
#define FWEMENUROBOT_H

#include "KxQCore/KxQHasModifiableRobotId.h"
#include "KxQGui/KxQPopupMenu.h"

#include <QPointer>

class FWEActionsRobotTools;
class FWEEditWindow;

/// The Robot menu: the commands and tools of the robot the active edit
/// window is bound to, rebuilt whenever that robot changes; disabled while
/// no robot is bound or the robot offers nothing.
class FWEMenuRobot : public KxQPopupMenu, public KxQHasModifiableRobotId
{
  Q_OBJECT

public:
  FWEMenuRobot(QWidget *parent, const char *name);
  ~FWEMenuRobot() override;

  int robotId() const override { return myRobotId; }
  void rebuild();

public slots:
  void setRobotId(int robotId) override;
  virtual void handleEditWindowActivated(QWidget *window);
  virtual void handleSelectedRobotChanged(const QString &robotName);

protected:
  virtual void addMonitorAndDebugMenus(FWEActionsRobotTools *toolActions);

private:
  QPointer<FWEEditWindow> myEditWindowPtr;
  int myRobotId = 0;
};

#endif // FWEMENUROBOT_H
