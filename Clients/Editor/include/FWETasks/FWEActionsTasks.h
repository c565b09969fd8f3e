#ifndef FWEACTIONSTASKS_H
#define FWEACTIONSTASKS_H

#include "KxQGui/KxQActionSet.h"

#include <QList>
#include <QModelIndex>
#include <QModelIndexList>
#include <QPersistentModelIndex>
#include <QPointer>

class FWECommand;
class FWEEditMapWindow;
class FWETaskParamsEditDialog;
class FWEUndoStack;
class KxQAction;
class KxQMap;
class KxQMapData;
class KxQTaskListData;
class KxQTaskTreeView;
class QActionGroup;
class QEvent;

/// The edit actions on the rows of one task list of a map (routes, macros,
/// goals or special lists): new routes, macros and templates with unique
/// names, deleting with everything that refers to a task, duplicating,
/// renaming in place, the task edit dialog, the item dialog and switching
/// to the editable list that holds a task. Every change goes through the
/// map window's undo stack.
class FWEActionsTasks : public KxQActionSet
{
  Q_OBJECT

public:
  FWEActionsTasks(const QModelIndex &rootIndex, FWEEditMapWindow *mapWindow,
                  FWEUndoStack *undoStack, QObject *parent);
  ~FWEActionsTasks() override;

  KxQAction *newAction();
  KxQAction *editAction();
  KxQAction *descriptionAction();
  KxQAction *cutAction();
  KxQAction *duplicateAction();
  KxQAction *propertiesAction();
  KxQAction *renameAction();
  KxQAction *switchToEditAction();

  /// Starts a new route, macro or (isTemplate) macro template in the list;
  /// its undo macro stays open until the view sees the new row.
  void createNewTask(bool isTemplate);
  bool isNewMacroStarted() const;
  /// Posts the event that tells the set that its new row arrived.
  static void postTaskInsertEvent(QObject *receiver, const QModelIndex &parent, int row);
  /// Deletes one row of the task model (with its references or map
  /// object); false when nothing was deleted (declined or refused).
  bool removeTaskRow(const QModelIndex &taskIndex);
  /// Opens the task edit dialog on a task-model row; the dialog's result.
  int openEditDialog(const QModelIndex &taskIndex, bool isEditable, const QModelIndex &container);
  /// The dialog, once made.
  FWETaskParamsEditDialog *editDialog() const;
  /// The map data of the map toolkit id, or null.
  KxQMapData *mapData();
  int listType() const;
  int mapToolkitId() const;
  /// The row of the list in the map's task model.
  QModelIndex rootIndex();

  /// The commands that take the referencing rows away
  /// (FWECmdReferencedTasks::removeCommands).
  static QList<FWECommand *> removeReferencedTasks(const QModelIndexList &rows, KxQMap *map);

public slots:
  virtual void setMapToolkitId(int mapToolkitId);
  virtual void handleCut();
  virtual void handleDescription();
  virtual void handleDuplicate();
  virtual void handleEdit();
  virtual void handleNew();
  virtual void handleProperties();
  virtual void handleRename();
  virtual void handleSwitchToEdit();
  virtual void onDeleteSignal();

signals:
  void switchTo(QModelIndex taskRootIndex, QString taskName, QModelIndex childIndex,
                QModelIndex grandchildIndex);

protected:
  virtual void beginNewTaskMacro(const QString &name);
  virtual void deleteSelectedTasks();
  virtual void duplicateTasks(const QModelIndexList &rows);
  virtual QModelIndexList selectedRows();
  virtual void clearSelection();
  virtual bool canRemoveTask(const QModelIndex &index);
  virtual bool confirmReferencesRemoval(const QModelIndex &index, QList<FWECommand *> *commands);
  virtual bool deleteGoalMapItem(const QModelIndex &index);
  virtual bool deleteSpecialMapItem(const QModelIndex &index);
  virtual void deleteCoordObjects(const QModelIndexList &rows);
  virtual void switchToEdit();

  void customEvent(QEvent *event) override;

private slots:
  /// Ends a New whose row never showed (refused or filtered out).
  void endUnseenNewTask();

private:
  KxQAction *makeAction(KxQAction **slot, const QString &text, const char *objectName,
                        const char *member);
  KxQTaskListData *rootTaskList();
  QModelIndex toTaskModel(const QModelIndex &viewIndex);
  QModelIndex listRoot(int listType);
  void finishNewTask();

  KxQTaskTreeView *myTaskTreeView;
  QActionGroup *myActionGroup;
  int myNewTaskCounter;
  QPersistentModelIndex myRootIndex;
  int myListType;
  int myMapToolkitId;
  QPointer<FWEUndoStack> myUndoStackPtr;
  QPointer<FWEEditMapWindow> myMapWindowPtr;
  bool myIsNewMacroStarted;
  /// Counts New actions, so that a late end belongs to its own New.
  int myNewTaskSerial;
  QPointer<FWETaskParamsEditDialog> myEditDialog;
  KxQAction *myNewAction;
  KxQAction *myEditAction;
  KxQAction *myDescriptionAction;
  KxQAction *myCutAction;
  KxQAction *myDuplicateAction;
  KxQAction *myPropertiesAction;
  KxQAction *myRenameAction;
  KxQAction *mySwitchToEditAction;
};

#endif // FWEACTIONSTASKS_H
