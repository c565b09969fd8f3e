#ifndef FWEPANETASKS_H
#define FWEPANETASKS_H

#include "FWEMap/FWEMapTaskPane.h"
#include "FWEWidgets/FWEMainSplitterPane.h"

#include <QModelIndex>
#include <QModelIndexList>
#include <QPointer>

class FWEActionsTasks;
class FWEEditMapWindow;
class FWETabWidget;
class FWETaskTreeView;
class FWETaskUndoProxyModel;
class FWEUndoStack;
class KxQButtonWithPopup;
class KxQMapData;
class KxQTaskData;
class QMenu;
class QToolButton;

/// The Route Builder of a map window: the map's source lists (robot tasks,
/// goals, macros) beside its editable lists (routes, goals, macros, special
/// lists), an arrow that copies source tasks into the selected editable
/// item, New for routes, macros and templates, and goal picking on the map.
class FWEPaneTasks : public FWEMainSplitterPane, public FWEMapTaskPane
{
  Q_OBJECT

public:
  FWEPaneTasks(FWEEditMapWindow *mapWindow, FWEUndoStack *undoStack,
               FWETaskUndoProxyModel *undoProxyModel, QWidget *parent = nullptr,
               const char *name = nullptr);
  ~FWEPaneTasks() override;

  FWEEditMapWindow *mapWindow() const;
  /// Copies one task into the item selected in the current editable tab.
  bool addTaskToTarget(KxQTaskData *task);
  bool isTargetInsertable();
  /// The task actions of the first editable tab showing the list type.
  FWEActionsTasks *findTaskActions(int listType);
  void updateTaskViews() override;
  void removeTaskRows(int listType, const QList<QPersistentModelIndex> &rows) override;
  void updateQuickPickButton();
  void updateSourceAddable(const QModelIndexList &targetRows, FWETaskTreeView *targetView,
                           FWETaskTreeView *sourceView);

  FWETabWidget *sourceTab() const { return mySourceTab; }
  FWETabWidget *targetTab() const { return myTargetTab; }
  QToolButton *arrowButton() const { return myArrowButton; }
  KxQButtonWithPopup *newButton() const { return myNewButton; }
  QMenu *newMenu() const { return myNewMenu; }
  QToolButton *quickPickButton() const { return myQuickPickButton; }
  /// The first view of a tab widget that shows the list type, or null.
  FWETaskTreeView *findView(bool isSource, int listType) const;

public slots:
  void setInitialFocus() override;
  virtual void onTaskNameError(QString errorMessage);
  virtual void handleMapDataSet();
  virtual void handleMapDataInit();
  virtual void handleSupportedFeaturesChanged();
  virtual void handleSourceCurrentChanged(int index);
  virtual void handleTargetCurrentChanged(int index);
  virtual void handleSourceSubjectChanged();
  virtual void handleTargetTaskListChanged(QString taskListName, QString taskName, int taskIndex);
  virtual void handleArrowClicked();
  virtual void handleNewClicked(bool isTemplate = false);
  virtual void handleNewTemplateClicked();
  virtual void handleQuickPickToggled(bool isOn);
  virtual void handleTaskSelectionChanged();
  virtual void handleCanDrawChanged(bool isEnabled);
  virtual void handleSwitchTo(QModelIndex taskRootIndex, QString taskName, QModelIndex childIndex,
                              QModelIndex grandchildIndex);
  /// Adds a goal picked on the map to the selected route or macro.
  virtual void handleGoalPicked(QString goalName);
  virtual void handleGoalPickModeChanged(bool isActive);
  virtual void handleTaskModelDestroyed(QObject *obj);

signals:
  void targetInsertableChanged(bool isInsertable);

protected:
  void hideEvent(QHideEvent *event) override;
  void showEvent(QShowEvent *event) override;

private:
  /// Widens the splitter section that holds the pane to the pane's own
  /// width when the map beside it keeps the width it asks for.
  void takeRoomFromMap();
  void addTaskTab(FWETabWidget *tabParent, int listType, bool isSource, int dragDepth,
                  int visibilityFlags);
  FWETaskTreeView *currentView(FWETabWidget *tabs) const;
  QList<FWETaskTreeView *> views(FWETabWidget *tabs) const;
  void connectTaskLists(KxQMapData *data, bool isConnect);
  bool isWindowEditable() const;

  QPointer<FWEEditMapWindow> myMapWindow;
  QPointer<KxQMapData> myMapDataPtr;
  QPointer<KxQMapData> myConnectedMapData;
  QPointer<FWEUndoStack> myUndoStackPtr;
  FWETabWidget *mySourceTab;
  FWETabWidget *myTargetTab;
  QToolButton *myArrowButton;
  KxQButtonWithPopup *myNewButton;
  QMenu *myNewMenu;
  QToolButton *myQuickPickButton;
  QPointer<FWETaskUndoProxyModel> myUndoProxyModel;
  bool myIsTargetInsertable;
  bool myIsShownOnce = false;
};

#endif // FWEPANETASKS_H
