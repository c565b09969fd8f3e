#ifndef FWEMINIVIGILUX_H
#define FWEMINIVIGILUX_H

#include "KxQCore/KxQHasRobotId.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class FWERobotMonitorDialogUserPrefs;
class FWETaskMonitorBox;
class FWETaskMonitorRobot;
class KxQActionsCamera;
class KxQActionsJoystick;
class KxQActionsRobot;
class KxQAudioBox;
class KxQMainWindowUserPrefs;
class KxQToolRobotSay;
class KxQVideoControls;
class QResizeEvent;
class QSplitter;

/// The compact monitor of one robot: a column with its current tasks, the
/// video of each of its cameras with their controls, its audio box and its
/// say tool, as the option bits ask.
class FWEMiniVigilux : public QWidget, public KxQHasRobotId
{
  Q_OBJECT

public:
  enum Options
  {
    AUDIO_OPTION = 1,
    VIDEO_OPTION = 2,
    TASKS_OPTION = 4
  };

  FWEMiniVigilux(int robotId, KxQMainWindowUserPrefs *mainPrefs,
                 FWERobotMonitorDialogUserPrefs *monitorPrefs, QWidget *parent, int options,
                 const char *name = nullptr);
  ~FWEMiniVigilux() override;

  int robotId() const override;
  /// The number of camera videos shown.
  virtual int videoCount();
  virtual void adjustSplitterSizes();

  QSplitter *splitter() const { return mySplitter; }
  FWETaskMonitorBox *taskMonitorBox() const { return myTaskMonitorBox; }
  FWETaskMonitorRobot *taskMonitorRobot() const { return myTaskMonitorRobot; }
  QList<KxQVideoControls *> videoControls() const { return myVideoControls; }
  KxQAudioBox *audioBox() const { return myAudioBox; }
  KxQToolRobotSay *sayTool() const { return mySayTool; }
  int options() const { return myOptions; }
  /// The sizes the last adjustSplitterSizes computed.
  QList<int> computedSplitterSizes() const { return myComputedSizes; }

public slots:
  virtual void setInitialFocus();
  virtual void setEnabled(bool isEnabled);
  virtual void handleNewGoalAtRobotLocation(int robotId, QString goalName);
  virtual void handleControlsVisibleChanged(QString cameraName, bool isVisible);
  virtual void loadState();
  virtual void saveState();

protected:
  void resizeEvent(QResizeEvent *event) override;

private:
  int myRobotId;
  int myVideoCount = 0;
  KxQMainWindowUserPrefs *myMainWindowPrefs;
  QPointer<FWERobotMonitorDialogUserPrefs> myUserPrefsPtr;
  KxQActionsRobot *myRobotActions = nullptr;
  KxQActionsCamera *myCameraActions = nullptr;
  KxQActionsJoystick *myJoystickActions = nullptr;
  QSplitter *mySplitter = nullptr;
  bool myAreSizesAdjusted = false;
  int myLastWidth = 0;
  FWETaskMonitorBox *myTaskMonitorBox = nullptr;
  FWETaskMonitorRobot *myTaskMonitorRobot = nullptr;
  QList<KxQVideoControls *> myVideoControls;
  KxQAudioBox *myAudioBox = nullptr;
  KxQToolRobotSay *mySayTool = nullptr;
  int myOptions;
  QList<int> myComputedSizes;
};

#endif // FWEMINIVIGILUX_H
