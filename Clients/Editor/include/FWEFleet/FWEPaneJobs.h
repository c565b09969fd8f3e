#ifndef FWEPANEJOBS_H
#define FWEPANEJOBS_H

#include "FWEWidgets/FWEMainSplitterPane.h"
#include "FWEFleet/FWEPaneJobsAddDialog.h"
#include "KxQRobot/KxQQueueData.h"

#include <QItemSelection>
#include <QMap>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QSet>
#include <QWidget>

class FWEFilterEditorBase;
class FWEJobGoalColumnDelegate;
class FWEJobIconColumnDelegate;
class FWEJobPriorityColumnDelegate;
class FWEJobsDashboardWidget;
class FWEPaneJobsAddDialog;
class FWEPaneJobsUserPrefs;
class KxQAction;
class KxQDataStoreData;
class KxQJobTreeHeaderView;
class KxQJobTreeProxyModel;
class KxQMapData;
class KxQQueueData;
class KxQQueueDataItemBase;
class KxQQueueDataJob;
class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTreeView;

/// The jobs table of a fleet's queue: sorted and filtered per column, with
/// the actions that add, cancel and change jobs through the queue model.
class FWEPaneJobsWidget : public QWidget
{
  Q_OBJECT

public:
  FWEPaneJobsWidget(FWEPaneJobsUserPrefs *prefs, QWidget *parent);
  ~FWEPaneJobsWidget() override;

  QTreeView *treeView() const { return myTreeView; }
  KxQJobTreeProxyModel *proxyModel() const { return myProxyModel; }
  KxQQueueData *queueData() const { return myQueueDataPtr.data(); }
  QPushButton *addButton() const { return myAddButton; }
  QPushButton *cancelButton() const { return myCancelButton; }
  QLabel *filterLabel() const { return myFilterLabel; }
  QWidget *filterContainer() const { return myFilterContainer; }
  QMenu *treePopupMenu() const { return myTreePopupMenu; }
  KxQAction *cancelJobsAction() const { return myCancelJobsAction; }
  KxQAction *addJobAction() const { return myAddJobAction; }
  FWEPaneJobsAddDialog *addDialog() const { return myAddDialog; }
  FWEJobPriorityColumnDelegate *priorityDelegate() const { return myPriorityDelegate; }
  FWEJobGoalColumnDelegate *goalDelegate() const { return myGoalDelegate; }
  FWEJobIconColumnDelegate *iconDelegate() const { return myIconDelegate; }
  QMap<int, FWEFilterEditorBase *> filterEditors() const { return myFilterEditors; }
  /// The jobs the cancel operations act on, in selection order.
  virtual QList<KxQQueueDataJob *> selectedJobs();
  virtual KxQQueueDataItemBase *selectedItem();
  virtual void updateTreePopupMenu(const QPoint &pos);
  virtual void updateCancelAction();
  virtual void createFilterEditors();
  virtual void cancelSelectedJobs();
  virtual void resetFiltering();

signals:
  void selectedRobotChanged(const QString &robotName);
  void selectedGoalChanged(const QString &goalName);
  void selectedJobSegmentChanged(const QModelIndex &index);
  void selectedJobIdChanged(const QString &jobId);
  void viewOnGoal(const QString &goalName);
  void viewOnRobot(const QString &robotName);

public slots:
  virtual void setRobotId(int robotId);
  virtual void setSelectedRobot(const QString &robotName);

protected slots:
  void onExpandClicked();
  void onCollapseClicked();
  void onAddClicked();
  void onCancelClicked();
  void onHeaderSectionClicked(int logicalIndex);
  void onHeaderSectionResized();
  void onTreeCustomContextMenuRequested(const QPoint &pos);
  void onHeaderCustomContextMenuRequested(const QPoint &pos);
  void onSelectionChanged(const QItemSelection &selected, const QItemSelection &deselected);
  void onAddJobEnabledChanged(bool isEnabled);
  void onCancelJobsEnabledChanged(bool isEnabled);
  void onAddJobAction();
  void onGoalModifyAction();
  void onPriorityModifyAction();
  void onCancelJobsAction();
  void onFindGoalOnMapAction();
  void onFindRobotOnMapAction();
  void onFilterChanged();
  void onResetFilteringAction();
  void onMapDataLoaded();
  void onAddJobSubmitted();
  void onQueueDataDestroyed(QObject *obj);

protected:
  void keyPressEvent(QKeyEvent *e) override;
  virtual void init();
  virtual void updateSourceModel();
  virtual void createActions();
  virtual void createPopupMenus();
  virtual void createJobTree();
  virtual void updateActions();
  virtual void restoreSortState();
  virtual void saveSortState();
  virtual void updateFilterLabel();
  virtual void showAddDialog();
  void modifySelected(int column);
  /// Sets the expanded jobs aside before the rows are filtered anew.
  void onFilterAboutToChange();

private:
  QPointer<FWEPaneJobsUserPrefs> myUserPrefsPtr;
  bool myIsInitialized;
  int myRobotId;
  QPointer<KxQMapData> myMapDataPtr;
  QPointer<KxQQueueData> myQueueDataPtr;
  QPointer<KxQDataStoreData> myDataStoreDataPtr;
  QTreeView *myTreeView;
  QWidget *myFilterContainer;
  QLabel *myFilterIconLabel;
  QLabel *myFilterLabel;
  QPushButton *myAddButton;
  QPushButton *myCancelButton;
  KxQJobTreeHeaderView *myHeaderView;
  KxQJobTreeProxyModel *myProxyModel;
  FWEJobIconColumnDelegate *myIconDelegate;
  FWEJobPriorityColumnDelegate *myPriorityDelegate;
  FWEJobGoalColumnDelegate *myGoalDelegate;
  QMap<int, FWEFilterEditorBase *> myFilterEditors;
  QMenu *myTreePopupMenu;
  QMenu *myCancelPopupMenu;
  QAction *myExpandAllAction;
  QAction *myCollapseAllAction;
  KxQAction *myAddJobAction;
  KxQAction *myModifyGoalAction;
  KxQAction *myModifyPriorityAction;
  KxQAction *myCancelJobsAction;
  QAction *myFindGoalOnMapAction;
  QAction *myFindRobotOnMapAction;
  QAction *myClearAllFiltersAction;
  QString mySelectedRobotName;
  QString mySelectedGoalName;
  QPersistentModelIndex mySelectedJobSegmentIndex;
  QPointer<FWEPaneJobsAddDialog> myAddDialog;
  /// Jobs expanded before a filter change, expanded again after it.
  QSet<QString> myParkedExpandedJobIds;
  bool myIsExpansionParked = false;
};

/// The fleet window's jobs page: the jobs dashboard over the jobs table.
class FWEPaneJobs : public FWEMainSplitterPane
{
  Q_OBJECT

public:
  FWEPaneJobs(QWidget *fleetWindow, QWidget *parent);
  ~FWEPaneJobs() override;

  virtual FWEPaneJobsUserPrefs *userPrefs();
  FWEJobsDashboardWidget *jobsDashboard() const { return myJobsDashboard; }
  FWEPaneJobsWidget *jobsWidget() const { return myJobsWidget; }
  int robotId() override { return myPaneRobotId; }

signals:
  void selectedRobotChanged(const QString &robotName);
  void selectedGoalChanged(const QString &goalName);
  void selectedJobSegmentChanged(const QModelIndex &index);
  void selectedJobIdChanged(const QString &jobId);
  void viewOnGoal(const QString &goalName);
  void viewOnRobot(const QString &robotName);

public slots:
  void replaceRobotId(int oldRobotId, int newRobotId) override;
  void setInitialFocus() override;
  virtual void setRobotId(int robotId);
  virtual void setSelectedRobot(const QString &robotName);

private:
  QPointer<FWEPaneJobsUserPrefs> myUserPrefsPtr;
  FWEJobsDashboardWidget *myJobsDashboard;
  FWEPaneJobsWidget *myJobsWidget;
  int myPaneRobotId;
};

#endif // FWEPANEJOBS_H
