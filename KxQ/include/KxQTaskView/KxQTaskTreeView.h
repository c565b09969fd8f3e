#ifndef KXQTASKTREEVIEW_H
#define KXQTASKTREEVIEW_H

#include "KxQGui/KxQTreeView.h"
#include "KxQTaskModel/KxQTaskData.h"

#include <QList>
#include <QPersistentModelIndex>
#include <QPointer>

class KxQHasTaskModel;
class KxQTaskDisplayProxyDelegate;
class KxQTaskGraftedTreeProxyModel;
class KxQTaskModelAbstractVisitor;
class KxQTaskModelInterface;
class KxQTaskTreeViewEditorEventFilter;
class KxQTaskVisibilityProxyFilter;
class QAbstractProxyModel;

/// Shows task models through any chain of proxies with at most one grafted
/// task tree proxy; finds the task model at the bottom of the chain, maps
/// indexes both ways, paints column 0 with the task display delegate and
/// turns rename conflicts into a ready error text.
class KxQTaskTreeView : public KxQTreeView
{
  Q_OBJECT

public:
  KxQTaskTreeView(bool isSourceTree, QWidget *parent = nullptr);
  ~KxQTaskTreeView() override;

  void setModel(QAbstractItemModel *model) override;

  virtual KxQTaskModelInterface *taskModel();
  virtual KxQTaskTreeViewEditorEventFilter *editorEventFilter();
  virtual QModelIndex moveCursorLeft();
  virtual QModelIndex moveCursorRight();
  virtual int taskListType();
  virtual int editableDepth();
  virtual void setEditableDepth(int depth);
  virtual void setParamsEditable(bool isEditable);
  virtual bool isParamsEditable();
  virtual void setTaskModelSource(KxQHasTaskModel *holder);
  virtual void visitRows(KxQTaskModelAbstractVisitor *visitor, const QModelIndex &parent, int first,
                         int last);

  bool isSourceTree() const;
  QModelIndex mapFromTaskModel(const QModelIndex &taskIndex);
  QModelIndex mapToTaskModel(const QModelIndex &viewIndex);
  /// Closes every row, with updates off: what expanding and collapsing
  /// everything once leaves.
  void resetExpansion();
  KxQTaskDisplayProxyDelegate *displayDelegate() const;
  /// The task the rows are to be added to (null: any row may be added).
  /// Each row is checked when it is asked for, not the whole list at once.
  void setAddableTarget(KxQTaskData *target);
  /// Whether the task of a row may be added to that target; the task keeps
  /// the answer (its addable flag).
  bool isRowAddable(const QModelIndex &viewIndex);

signals:
  void taskNameError(QString errorMessage);

public slots:
  virtual void onSectionResized(int logicalIndex, int oldSize, int newSize);
  virtual void onExpanded(const QModelIndex &index);
  virtual void onCollapsed(const QModelIndex &index);
  virtual void onRowsInserted(const QModelIndex &parent, int start, int end);
  virtual void onRowsAboutToBeRemoved(const QModelIndex &parent, int start, int end);
  virtual void onModelAboutToBeReset();
  virtual void onModelReset();
  virtual void onTaskNamed(KxQTaskData::TaskNameStatus status, QString taskName,
                           QString taskLocation);
  virtual void onNewDropIndicatorLine(int x1, int y1, int x2, int y2);
  virtual void handleTaskModelDestroyed(QObject *object);

private slots:
  /// A visibility filter below is about to hide rows under many parents:
  /// the open rows are kept by the filter's source rows meanwhile, so that
  /// the models above need not check them at each parent's rows.
  void setOpenRowsAside();
  void putOpenRowsBack();

protected slots:
  void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
  /// Row by row: the rows shown between two changed rows of one parent
  /// (their expanded children) keep their sizes.
  void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                   const QVector<int> &roles = QVector<int>()) override;

protected:
  const void *rowIdentity(const QModelIndex &index) const override;
  void closeEvent(QCloseEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void hideEvent(QHideEvent *event) override;

private:
  /// Follows the visibility filters of the model's proxy chain.
  void connectVisibilityFilters();
  /// The proxies between this view and filter, top first; false when the
  /// chain holds no such filter.
  bool proxiesAbove(KxQTaskVisibilityProxyFilter *filter,
                    QList<QAbstractProxyModel *> *proxies) const;

  bool myIsSourceTree;
  bool myIsRowHidingEnabled;
  KxQTaskTreeViewEditorEventFilter *myEditorEventFilter;
  int myEditableDepth;
  bool myIsParamsEditable;
  QList<QAbstractProxyModel *> myProxyModels;
  KxQTaskGraftedTreeProxyModel *myGraftedProxyModel;
  KxQTaskModelInterface *myTaskModel;
  /// The task model as an object, to know it when it is destroyed.
  QObject *myTaskModelObject;
  KxQTaskDisplayProxyDelegate *myDisplayDelegate;
  QPointer<KxQTaskData> myAddableTarget;
  QList<QPointer<KxQTaskVisibilityProxyFilter>> myVisibilityFilters;
  /// An open row set aside, as a row of the filter's source model, with
  /// the place of its parent row in the list (-1: the root).
  struct AsideRow
  {
    QPersistentModelIndex source;
    int parentSlot = -1;
    /// Closed while aside, to be opened again.
    bool isOpen = false;
  };
  QList<AsideRow> myAsideRows;
  QPointer<KxQTaskVisibilityProxyFilter> myAsideFilter;
  int myAsideDepth = 0;
};

#endif // KXQTASKTREEVIEW_H
