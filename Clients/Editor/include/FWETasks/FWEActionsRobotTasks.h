#ifndef FWEACTIONSROBOTTASKS_H
#define FWEACTIONSROBOTTASKS_H

#include "KxQGui/KxQActionSet.h"

#include <QModelIndex>
#include <QPersistentModelIndex>
#include <QPointer>

class FWEEditMapWindow;
class FWETaskParamsExecuteTemplateDialog;
class FWEUndoStack;
class KxQAction;
class KxQRobotCommander;
class KxQTaskTreeView;
class QActionGroup;

/// The robot actions on the rows of a task list: execute a macro, template
/// or route, patrol a route once or in a loop (also from a goal of it), go
/// to a goal and find a task's map object on the map. Commands go through
/// the commander of the map window's robot; nothing here edits the map.
class FWEActionsRobotTasks : public KxQActionSet
{
  Q_OBJECT

public:
  FWEActionsRobotTasks(const QModelIndex &rootIndex, int mapToolkitId, FWEEditMapWindow *mapWindow,
                       FWEUndoStack *undoStack, QObject *parent);
  ~FWEActionsRobotTasks() override;

  KxQAction *executeAction();
  KxQAction *findOnMapAction();
  KxQAction *goToAction();
  KxQAction *patrolLoopAction();
  KxQAction *patrolLoopFromHereAction();
  KxQAction *patrolOnceAction();
  KxQAction *patrolOnceFromHereAction();

  /// The robot the commands go to: the map window's, else the view's.
  int robotId();
  FWETaskParamsExecuteTemplateDialog *executeTemplateDialog() const;

public slots:
  virtual void setMapToolkitId(int mapToolkitId);
  virtual void doGoToIndexedRouteGoal(int robotId, QString routeName, QString goalName, int index);
  virtual void doGoToSelectedGoal(int robotId, QString goalName);
  virtual void handleExecute();
  virtual void handleGoTo();
  virtual void handleGoToGoal();
  virtual void handlePatrolLoop();
  virtual void handlePatrolLoopFromHere();
  virtual void handlePatrolOnce();
  virtual void handlePatrolOnceFromHere();
  virtual bool isPatrolLoopAvailable(KxQRobotCommander *commander);
  virtual void handleFindOnMap();

private:
  KxQAction *makeAction(KxQAction **slot, const QString &text, const char *objectName,
                        const char *member);
  QModelIndex firstSelectedIndex();
  void takeView();
  void patrol(bool isLoop);
  void patrolFromHere(bool isLoop);
  bool isRouteView();

  QActionGroup *myActionGroup;
  QPersistentModelIndex myRootIndex;
  int myMapToolkitId;
  QPointer<FWEUndoStack> myUndoStackPtr;
  QPointer<KxQTaskTreeView> myTaskTreeView;
  FWEEditMapWindow *myMapWindow;
  QPointer<FWETaskParamsExecuteTemplateDialog> myExecuteDialog;
  KxQAction *myExecuteAction;
  KxQAction *myFindOnMapAction;
  KxQAction *myGoToAction;
  KxQAction *myPatrolLoopAction;
  KxQAction *myPatrolLoopFromHereAction;
  KxQAction *myPatrolOnceAction;
  KxQAction *myPatrolOnceFromHereAction;
};

#endif // FWEACTIONSROBOTTASKS_H
