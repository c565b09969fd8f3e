#ifndef KXQTASKMODELINTERFACE_H
#define KXQTASKMODELINTERFACE_H

#include <QModelIndex>
#include <QObject>
#include <QtPlugin>

class KxQTaskData;
class KxQTaskModelAbstractVisitor;

/// What every item model that shows tasks offers besides its item model:
/// the columns and roles all task views speak, the walk with a task
/// visitor, and adding, inserting, replacing and clearing tasks.
class KxQTaskModelInterface
{
  Q_GADGET

public:
  enum Columns
  {
    INVALID_COLUMN = -1,
    TASK_DISPLAY_COLUMN = 0,
    TASK_TASKNAME_COLUMN = 1,
    TASK_DESCRIPTION_COLUMN = 2,
    FIRST_COLUMN = 0,
    LAST_COLUMN = 2
  };
  Q_ENUM(Columns)

  enum Roles
  {
    ROBOT_ID_ROLE = 257,
    DELEGATE_TYPE_ROLE = 258,
    MAP_TOOLKIT_ID_ROLE = 259,
    TASK_LIST_TYPE_ROLE = 260,
    TASK_PARENTLIST_LIST_TYPE_ROLE = 261,
    TASK_POINTER_ROLE = 262,
    TASK_DEPTH_ROLE = 263,
    TASK_CLASS_LIST_ROLE = 264,
    TASK_CLASS_LIST_ENABLE_ROLE = 265,
    TASK_CLASS_LIST_DISABLE_ROLE = 266,
    TASK_PARAMETERS_ROLE = 267,
    TASK_CHANGE_PARAMETERS_ROLE = 268,
    TASK_HAS_PARAMETERS_ROLE = 269,
    TASK_HAS_GOAL_DATA_ROLE = 270,
    TASK_ENABLED_LISTS_ROLE = 271,
    TASK_DETAILED_DISPLAY_ROLE = 272,
    TASK_MODEL_ROLE = 273,
    MAP_DATA_ROLE = 274,
    IS_TASK_MACRO_ROLE = 275,
    IS_TASK_MACRO_TEMPLATE_ROLE = 276,
    IS_TASK_GOAL_ROLE = 277,
    IS_TASK_COORD_DATA_ROLE = 278,
    IS_TASK_CONTAINER_ROLE = 279,
    IS_TASK_ADDABLE_ROLE = 280,
    IS_TASK_NAME_EDITABLE_ROLE = 281,
    IS_TASK_DESCRIPTION_EDITABLE_ROLE = 282,
    IS_TASK_BEFORETHIS_GOAL_ROLE = 283,
    IS_TASK_AFTERTHIS_GOAL_ROLE = 284,
    IS_SOURCE_TREE_ROLE = 285,
    IS_MODEL_EDITABLE_ROLE = 286,
    IS_ROW_EDITABLE_ROLE = 287,
    IS_DISPLAY_VIEW_ITEM_EDITABLE = 288,
    IS_ROW_VISIBLE_ROLE = 289,
    IS_ROW_ACTIVE_ROLE = 290,
    IS_ROW_DRAG_TARGET_ROLE = 291,
    IS_TASK_LOOPING_ROLE = 292,
    TASK_SIMPLE_DESCRIPTION_ROLE = 293,
    LAST_ROLE = 293
  };
  Q_ENUM(Roles)

  virtual ~KxQTaskModelInterface() = default;

  /// Walks the rows below parent depth first; a proxy walks its source
  /// model from the root with onSourceModel. False when the visitor stopped.
  virtual bool visit(KxQTaskModelAbstractVisitor *visitor, const QModelIndex &parent,
                     bool onSourceModel) = 0;
  /// The task behind an index of this model; null for an invalid index.
  virtual KxQTaskData *taskForIndex(const QModelIndex &index) const = 0;
  /// The root row whose task's first own list has the type.
  virtual QModelIndex indexForListType(int type) const = 0;
  virtual bool appendTask(KxQTaskData *task, const QModelIndex &parent) = 0;
  virtual bool insertTask(KxQTaskData *task, int row, const QModelIndex &parent) = 0;
  virtual bool replaceTask(KxQTaskData *task, int row, const QModelIndex &parent) = 0;
  virtual void clearTasks() = 0;
  /// The flags of every row of a column, when they are the same for all
  /// (a view laying out 50,000 rows asks each for its flags); false when
  /// each row must be asked.
  virtual bool uniformRowFlags(int column, Qt::ItemFlags *flags) const
  {
    Q_UNUSED(column);
    Q_UNUSED(flags);
    return false;
  }
};

Q_DECLARE_INTERFACE(KxQTaskModelInterface, "KxQTaskModelInterface")

#endif // KXQTASKMODELINTERFACE_H
