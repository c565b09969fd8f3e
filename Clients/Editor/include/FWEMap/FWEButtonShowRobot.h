#ifndef FWEBUTTONSHOWROBOT_H
#define FWEBUTTONSHOWROBOT_H

#include "KxQGui/KxQButtonWithPopup.h"

#include <QPointer>

class FWEPopupSubRobots;
class QEvent;

/// The Show Robot toggle of a map window's tool bar: on, the window shows
/// its robot live in the map. For a central server the button carries a
/// menu of its sub-robots: the user picks the robot to show, whose name
/// the button then reads.
class FWEButtonShowRobot : public KxQButtonWithPopup
{
  Q_OBJECT

public:
  enum
  {
    RESHOW_CODE = 38277
  };

  FWEButtonShowRobot(int robotId, int subRobotId, QObject *mapWindow, QWidget *parent);
  ~FWEButtonShowRobot() override;

  /// The robot shown when the button is on: the chosen sub-robot behind a
  /// central server, else the window's robot.
  virtual int shownRobotId();
  /// The enabled state found by the last updateEnabled.
  virtual bool isShowEnabled();
  virtual void replaceRobotId(int oldRobotId, int newRobotId, bool isReshow);
  int robotId() const { return myRobotId; }
  int subRobotId() const { return mySubRobotId; }
  FWEPopupSubRobots *subRobotsPopup() const;

signals:
  void toggled(bool isOn, int robotId);

public slots:
  void handlePopupActivated(int id) override;
  virtual void handleToggled(bool isOn);
  virtual void handleSubRobotIdChanged(int robotId);
  virtual void updateEnabled();

protected slots:
  virtual void handleRobotConnectionChanged(int robotId, bool isConnected);
  virtual void handleRobotToolkitInitialized(int robotId, const QString &robotName);
  virtual void handleRobotToolkitShutdown(int robotId, const QString &robotName);

protected:
  void customEvent(QEvent *event) override;

private:
  void setUpPopup(int robotId, int subRobotId);
  void applyConnectionState();
  void updateText();
  void updateToolTip();

  QPointer<QObject> myMapWindowPtr;
  int myRobotId;
  QPointer<FWEPopupSubRobots> myPopup;
  int mySubRobotId;
  bool myIsShowEnabled;
};

#endif // FWEBUTTONSHOWROBOT_H
