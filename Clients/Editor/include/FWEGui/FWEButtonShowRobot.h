#ifndef FWEBUTTONSHOWROBOT_H
#define FWEBUTTONSHOWROBOT_H

#include "KxQGui/KxQToolButton.h"

#include <QPointer>

/// The Show Robot toggle of a map window's tool bar: on, the window shows
/// its robot (or the chosen robot behind a central server) live in the map.
class FWEButtonShowRobot : public KxQToolButton
{
  Q_OBJECT

public:
  FWEButtonShowRobot(int robotId, int subRobotId, QObject* mapWindow, QWidget* parent);
  ~FWEButtonShowRobot() override;

  /// The enabled state found by the last updateEnabled.
  virtual bool isShowEnabled();
  virtual void replaceRobotId(int oldRobotId, int newRobotId, bool isChecked);
  int robotId() const { return myRobotId; }
  int subRobotId() const { return mySubRobotId; }

signals:
  void toggled(bool isOn, int robotId);

public slots:
  virtual void handleSubRobotIdChanged(int robotId);
  virtual void updateEnabled();

protected slots:
  virtual void handleButtonToggled(bool isOn);

private:
  int chosenRobotId() const;

  int myRobotId;
  int mySubRobotId;
  QPointer<QObject> myMapWindowPtr;
  bool myIsShowEnabled;
};

#endif // FWEBUTTONSHOWROBOT_H
