#ifndef FWETASKMONITOR_H
#define FWETASKMONITOR_H

#include "KxQGui/KxQLabel.h"

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QWidget>

class FWEEditMapWindow;
class FWEPaneTasks;
class KxQGoalTaskData;
class KxQRobotData;
class KxQTaskData;
class QGridLayout;
class QToolButton;

/// A label that shows one task by its display text.
class FWETaskMonitor : public KxQLabel
{
  Q_OBJECT

public:
  FWETaskMonitor(FWEEditMapWindow *mapWindow, QWidget *parent = nullptr,
                 const char *name = nullptr);
  ~FWETaskMonitor() override;

  virtual KxQTaskData *task();
  virtual void setTask(KxQTaskData *task);
  bool isPressed() const { return myIsPressed; }

signals:
  void taskChanged();

public slots:
  virtual void handleTaskSubjectChanged();

protected:
  void mousePressEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;

  QPointer<FWEEditMapWindow> myMapWindow;
  QPointer<KxQTaskData> myTask;
  bool myIsPressed = false;
  QPoint myPressPos;
};

/// Follows the commands sent to one robot and shows, as a task, what the
/// robot was last told to do: drive to a goal or turn to a heading.
class FWETaskMonitorRobot : public FWETaskMonitor
{
  Q_OBJECT

public:
  FWETaskMonitorRobot(int robotId, FWEEditMapWindow *mapWindow, QWidget *parent = nullptr,
                      const char *name = nullptr);
  ~FWETaskMonitorRobot() override;

  virtual int robotId();
  KxQGoalTaskData *goToGoalTask() const { return myGoToGoalTask; }
  KxQTaskData *setHeadingTask() const { return mySetHeadingTask; }
  KxQTaskData *stopTask() const { return myStopTask; }
  bool isTurning() const { return myIsTurning; }
  bool isGoToPending() const { return myIsGoToPending; }
  int goalObjectId() const { return myGoalObjectId; }

public slots:
  virtual void setGoToGoalTask(QString goalName);
  virtual void handleGoToLocalOnlyGoalSent(QString goalName);
  virtual void handleRobotCommandSent(int command);
  virtual void handleGoToGoalSent(QString goalName);
  virtual void handleTurnSent();
  virtual void handleMoveSent();
  virtual void handleRobotSubjectChanged();
  virtual void handleMapObjectRemoved(QString type, int objectId);

protected:
  virtual void setGoToGoalName(const QString &goalName);

private:
  int myRobotId;
  QPointer<KxQRobotData> myRobotDataPtr;
  KxQGoalTaskData *myGoToGoalTask = nullptr;
  KxQTaskData *mySetHeadingTask = nullptr;
  KxQTaskData *myStopTask = nullptr;
  bool myIsTurning = false;
  bool myIsGoToPending = false;
  int myGoalObjectId = -1;
};

/// The "Current Tasks" box of a map window's mini robot view: a row per
/// robot with its current task and a button that adds it to the Route
/// Builder's selected list, and a button that makes a goal at the robot.
class FWETaskMonitorBox : public QWidget
{
  Q_OBJECT

public:
  FWETaskMonitorBox(FWEEditMapWindow *mapWindow, QWidget *parent = nullptr,
                    const char *name = nullptr);
  ~FWETaskMonitorBox() override;

  virtual FWETaskMonitorRobot *addRobotRow(int robotId);
  virtual void addMakeGoalButton(int robotId);
  virtual void finishLayout();

  const QList<FWETaskMonitorRobot *> &monitors() const { return myMonitors; }
  const QList<QToolButton *> &insertButtons() const { return myInsertButtons; }
  QToolButton *makeGoalButton() const { return myMakeGoalButton; }

public slots:
  virtual void handleTargetInsertableChanged(bool isInsertable);
  virtual void handleInsertButtonClicked();
  virtual void handleTaskChanged();
  virtual void handleMakeGoalButtonClicked();
  virtual void handlePaneVisibleChanged(int pane, bool isVisible);

private:
  QToolButton *makeIconButton(const QString &iconName);

  QPointer<FWEEditMapWindow> myMapWindow;
  QPointer<FWEPaneTasks> myTasksPanePtr;
  QPointer<QObject> myWindowObject;
  QPointer<QObject> myPaneObject;
  QGridLayout *myLayout = nullptr;
  QList<FWETaskMonitorRobot *> myMonitors;
  QList<QToolButton *> myInsertButtons;
  int myRobotId = 0;
  QToolButton *myMakeGoalButton = nullptr;
};

#endif // FWETASKMONITOR_H
