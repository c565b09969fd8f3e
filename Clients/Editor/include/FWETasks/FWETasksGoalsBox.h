#ifndef FWETASKSGOALSBOX_H
#define FWETASKSGOALSBOX_H

#include <QModelIndex>
#include <QPointer>
#include <QWidget>

class FWETaskListBox;
class FWETaskTreeView;
class KxQButtonWithPopup;
class KxQMapData;
class KxQPushButton;
class KxQRobotCommander;
class KxQRouteListData;
class KxQTaskTreeViewRowVisibilityProxyFilter;
class KxQUserPrefs;
class QAction;
class QGridLayout;
class QMenu;

/// A robot's macros or routes, the goals of the selected one (or every goal
/// of the map) and the buttons that execute, patrol, resume or drive there.
class FWETasksGoalsBox : public QWidget
{
  Q_OBJECT

public:
  enum
  {
    PATROL_ONCE_MODE = 101,
    PATROL_LOOP_MODE = 102,
    STACKED_LAYOUT = 2
  };

  FWETasksGoalsBox(int robotId, int listType, QWidget *parent = nullptr, const char *name = nullptr,
                   Qt::WindowFlags flags = Qt::WindowFlags(), int layoutKind = STACKED_LAYOUT);
  ~FWETasksGoalsBox() override;

  virtual int robotId();
  virtual bool isPatrolLoopAvailable();

  int listType() const { return myListType; }
  KxQMapData *mapData() const;
  FWETaskListBox *taskListBox() const { return myTaskListBox; }
  FWETaskTreeView *taskTreeView() const { return myTaskTreeView; }
  KxQPushButton *executeButton() const { return myExecuteButton; }
  KxQButtonWithPopup *patrolButton() const { return myPatrolButton; }
  KxQPushButton *resumeButton() const { return myResumeButton; }
  KxQPushButton *goToButton() const { return myGoToButton; }
  QMenu *patrolMenu() const { return myPatrolMenu; }
  bool isPatrolLoop() const { return myIsPatrolLoop; }
  int routeGoalCommand() const { return myRouteGoalCommand; }
  QString highlightedName() const { return myHighlightedName; }

signals:
  void findRouteOnMap(QString routeName);
  void routeHighlighted(QString routeName);
  void findCoordOnMap(QString coordName);
  void coordHighlighted(QString coordName);

public slots:
  virtual void handleMapDataLoaded(QString mapId, bool isReload = false);
  virtual void handleMapDataInit();
  virtual void handleRobotRemovedFromMapData(QString mapId, int robotId);
  virtual void handleAboutToDeleteMapData(QString mapName);
  virtual void handleCommandEnabledChanged(int robotId, int commandId, bool isEnabled);
  virtual void setRobotId(int robotId);
  virtual void handleRouteListBoxInitialized();
  virtual void handleRouteHighlighted(int index);
  virtual void executeSelectedTask();
  virtual void handleGoalTypesFilterChanged();
  virtual void handleSelectedRouteTaskChanged();
  virtual void handleRouteTaskDoubleClicked(const QModelIndex &index);
  virtual void handleResumeClicked();
  virtual void handleGoToClicked();
  virtual void handlePatrolPopupActivated(QAction *action);
  virtual void handleRouteResumableChanged(QString routeName, bool isResumable);

protected:
  void setPatrolMode(int mode);
  void updateExecuteVisibility();
  void updatePatrolEnabling();
  void updateResumeEnabling();
  void setWhatsThisTexts();
  KxQRobotCommander *commander();

  int myRobotId;
  int myListType;
  int myLayoutKind;
  QPointer<KxQMapData> myMapDataPtr;
  QPointer<KxQRouteListData> myRouteList;
  QPointer<KxQRobotCommander> myCommander;
  KxQUserPrefs *myMainPrefs = nullptr;
  QGridLayout *myLayout = nullptr;
  FWETaskListBox *myTaskListBox = nullptr;
  KxQPushButton *myExecuteButton = nullptr;
  KxQButtonWithPopup *myPatrolButton = nullptr;
  QMenu *myPatrolMenu = nullptr;
  QAction *myPatrolOnceAction = nullptr;
  QAction *myPatrolLoopAction = nullptr;
  bool myIsPatrolLoop = true;
  int myRouteGoalCommand;
  KxQPushButton *myResumeButton = nullptr;
  FWETaskTreeView *myTaskTreeView = nullptr;
  KxQPushButton *myGoToButton = nullptr;
  QPointer<KxQTaskTreeViewRowVisibilityProxyFilter> myRowFilter;
  QString myHighlightedName;
  bool myIsRefresh = true;
  bool myIsLoopAvailable = true;
};

class FWEMacrosGoalsBox : public FWETasksGoalsBox
{
  Q_OBJECT

public:
  using FWETasksGoalsBox::FWETasksGoalsBox;
};

class FWERoutesGoalsBox : public FWETasksGoalsBox
{
  Q_OBJECT

public:
  using FWETasksGoalsBox::FWETasksGoalsBox;
};

#endif // FWETASKSGOALSBOX_H
