#ifndef FWETASKTREEVIEW_H
#define FWETASKTREEVIEW_H

#include "KxQTaskView/KxQTaskTreeView.h"

#include <QList>
#include <QPair>
#include <QPersistentModelIndex>
#include <QPoint>
#include <QPointer>
#include <QStringList>

class FWEActionsRobotTasks;
class FWEActionsTasks;
class FWEEditMapWindow;
class FWETaskTreeViewDragWidget;
class FWEUndoStack;
class KxQMapData;
class KxQPopupMenu;
class KxQTaskData;
class KxQTaskModel;

/// The application's view of one task list of a map. Besides what the base
/// shows it offers the list's task actions and robot task actions in its
/// context menu and keys, adds and moves tasks as one undo step each (with
/// class, parameter and loop checks), and drags tasks out and takes drops.
/// Sources: FWETaskTreeView.cpp (view, menu, keys), FWETaskTreeViewAdd.cpp
/// (adding tasks), FWETaskTreeViewDrag.cpp (drag and drop).
class FWETaskTreeView : public KxQTaskTreeView
{
  Q_OBJECT

public:
  /// The drag kinds: from a source list, from an editable one.
  enum
  {
    SOURCE_DRAG_KIND = 1,
    EDITABLE_DRAG_KIND = 2
  };

  FWETaskTreeView(const QModelIndex &rootIndex, FWEEditMapWindow *mapWindow, KxQMapData *mapData,
                  FWEUndoStack *undoStack, bool isSourceTree, QWidget *parent = nullptr);
  ~FWETaskTreeView() override;

  virtual FWEActionsTasks *taskActions();
  virtual FWEActionsRobotTasks *robotTaskActions();
  virtual int robotId();
  virtual void setRobotId(int robotId);
  virtual int mapToolkitId();
  virtual void setMapToolkitId(int mapToolkitId);
  virtual bool isSelectionEditable();
  virtual bool isFollowCurrent();
  virtual void setFollowCurrent(bool isFollow);
  virtual QList<KxQTaskData *> tasksForIndexes(const QModelIndexList &indexes);
  /// Adds (copies, or with isMove moves) tasks where a drop on target
  /// puts them, as one undo step; false when nothing was added.
  virtual bool addTasksToTarget(const QList<KxQTaskData *> &tasks, const QModelIndex &target,
                                const QString &text, bool isMove);

  /// The list the view shows (its root's list type) and its drag depth.
  int listType();
  int dragDepth();
  void setDragDepth(int depth);
  bool isListEditable() const;
  void setListEditable(bool isEditable);
  QModelIndex taskRootIndex() const { return myRootIndex; }
  FWEUndoStack *undoStack() const;
  KxQPopupMenu *contextMenu() const { return myContextMenu; }
  /// The map data whose lists the view shows (decoding drops needs it).
  KxQMapData *mapData();

  /// Where a task given the target row goes: the parent row and the
  /// insertion row (-1 appends).
  virtual QPair<QModelIndex, int> dropTarget(const QModelIndex &target);
  virtual bool isTaskAddable(const QModelIndex &target, KxQTaskData *task, bool showMessage);
  static QString classListText(const QStringList &classes);

  /// The list type of the shown list (its root row's).
  int taskListType() override;
  void setTaskModelSource(KxQHasTaskModel *holder) override;
  void setSelectionModel(QItemSelectionModel *selectionModel) override;

signals:
  void deleteSignal();

public slots:
  virtual void clear();
  void onRowsInserted(const QModelIndex &parent, int start, int end) override;
  virtual void handleDoubleClicked(const QModelIndex &index);
  virtual void handleSpacePressed(const QModelIndex &index);
  virtual void handleContextMenuRequested(const QPoint &position);
  void onExpanded(const QModelIndex &index) override;
  void onCollapsed(const QModelIndex &index) override;
  virtual void handleSelectionCurrentChanged(const QModelIndex &current, const QModelIndex &prev);
  void onNewDropIndicatorLine(int x1, int y1, int x2, int y2) override;

protected:
  virtual bool isTopLevelRow(const QModelIndex &index);
  virtual void resetDropState();
  virtual FWETaskTreeViewDragWidget *dragWidget();
  virtual void moveDragWidget(int x, int y);
  virtual bool mayNeedParameters(KxQTaskData *task);
  virtual bool isPlainTaskRow(const QModelIndex &index);
  virtual bool isMapObjectRow(const QModelIndex &index);
  virtual bool isHiddenOnRobot(const QModelIndex &index);
  virtual bool editParamsBeforeAdd(const QModelIndex &parent, KxQTaskData *task, bool *isMacroOpen);
  virtual void showLoopMessage(const QModelIndex &target, const QModelIndex &parent,
                               const QString &className);
  virtual bool updateDropIndicator(const QPoint &position);
  virtual void insertTask(KxQTaskData *task, const QModelIndex &parent, int row);
  virtual void createDraggable();

  bool eventFilter(QObject *watched, QEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  bool focusNextPrevChild(bool next) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void dragEnterEvent(QDragEnterEvent *event) override;
  void dragMoveEvent(QDragMoveEvent *event) override;
  void dragLeaveEvent(QDragLeaveEvent *event) override;
  void dropEvent(QDropEvent *event) override;

private:
  void buildActionSets();
  void setDragTarget(const QModelIndex &index);
  void syncVisibilityFlags(const QModelIndex &row);
  QModelIndex lastVisibleRow(const QModelIndex &row);
  KxQTaskData *ownerListTask(KxQTaskData *task, int *listIndex);
  void addMenuSeparator();

  QPersistentModelIndex myRootIndex;
  int myRootRow;
  QPointer<FWEEditMapWindow> myMapWindow;
  QPointer<FWEUndoStack> myUndoStackPtr;
  QPointer<KxQMapData> myMapDataPtr;
  int myRobotId;
  int myMapToolkitId;
  FWEActionsTasks *myTaskActions;
  FWEActionsRobotTasks *myRobotTaskActions;
  bool myIsFollowCurrent;
  bool myIsListEditable;
  KxQPopupMenu *myContextMenu;
  KxQTaskModel *myPrivateTaskModel;
  QList<QPersistentModelIndex> myDragRows;
  QPoint myPressPos;
  bool myIsDragStarted;
  int myDragKind;
  QPersistentModelIndex myDropIndicatorRow;
  FWETaskTreeViewDragWidget *myDragWidget;
};

#endif // FWETASKTREEVIEW_H
