#ifndef FWEWIDGETACTIONSHOWROBOT_H
#define FWEWIDGETACTIONSHOWROBOT_H

#include <QPointer>
#include <QWidgetAction>

class QEvent;

/// The action behind the Show Robot buttons of a map window: keeps every
/// button and its own checked state in step, follows robot id changes, and
/// shows or hides the robot in the window, first asking to save edits of
/// the local copy of the robot's map.
class FWEWidgetActionShowRobot : public QWidgetAction
{
  Q_OBJECT

public:
  enum
  {
    SET_CHECKED_CODE = 98374
  };

  FWEWidgetActionShowRobot(int robotId, QObject *mapWindow, QObject *parent);
  ~FWEWidgetActionShowRobot() override;

  int robotId() const { return myRobotId; }
  int shownRobotId() const { return myShownRobotId; }

  virtual void refreshEnabled();
  virtual void setButtonMinimumWidth(int width);
  virtual void postSetChecked(bool isChecked);

signals:
  void toggled(bool isOn, int robotId);

public slots:
  virtual void handleToggled(bool isOn, int robotId);
  virtual void handleToggled(bool isOn);
  virtual void handleChanged();
  virtual void handleRemoteRobotIdChanged(int oldRemoteId, int newRemoteId);
  virtual void replaceRobotId(int oldRobotId, int newRobotId);
  virtual bool showRobotInMap(int robotId);
  virtual bool hideRobotInMap(int robotId);
  virtual void updateEnabled(bool isTriggerOn);

protected:
  QWidget *createWidget(QWidget *parent) override;
  void customEvent(QEvent *event) override;

private:
  int myRobotId;
  int myShownRobotId;
  QPointer<QObject> myMapWindowPtr;
  bool myIsOn;
  bool myIsEnabled;
  bool myWasChecked;
};

#endif // FWEWIDGETACTIONSHOWROBOT_H
