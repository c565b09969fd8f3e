#ifndef KXQARGTREEVIEW_H
#define KXQARGTREEVIEW_H

#include "KxQGui/KxQTreeView.h"

#include <QAbstractItemDelegate>
#include <QItemSelection>
#include <QList>
#include <QPointer>

class KxQArgDescProxyDelegate;
class KxQArgModelAbstractVisitor;
class KxQArgModelInterface;
class KxQArgTreeViewEditorEventFilter;
class QAbstractProxyModel;

/// Tree view of a parameter model, usually behind proxies: a delegate per
/// column, the tree style sheet, a three-state sort cycle, and, when the
/// model asks for it (role 287), registration as listener of the
/// parameters whose rows are on screen.
class KxQArgTreeView : public KxQTreeView
{
  Q_OBJECT

public:
  /// Description widths up to this many pixels are not wrapped.
  static const int DESC_WRAP_THRESHOLD = 150;

  explicit KxQArgTreeView(QWidget *parent = nullptr);
  ~KxQArgTreeView() override;

  void setModel(QAbstractItemModel *model) override;
  virtual KxQArgModelInterface *argModel();
  virtual KxQArgTreeViewEditorEventFilter *editorEventFilter();
  virtual void collapseCurrentItem();
  virtual void expandCurrentItem();
  virtual void refreshListeners();
  virtual void visitRows(KxQArgModelAbstractVisitor *visitor, const QModelIndex &parent, int first,
                         int last);

  QModelIndex mapFromArgModel(const QModelIndex &argIndex);
  QModelIndex mapToArgModel(const QModelIndex &viewIndex);
  void setSortState(int column, int order, const QList<int> &sortableColumns);
  void resizeColumnsToContents();
  /// The same for a range of columns; leaves the updates as it found them.
  void resizeColumnsToContents(int firstColumn, int lastColumn);
  /// Sizing spread over several calls: begin expands every row once, the
  /// ranges sized until end measure without expanding again, end collapses.
  void beginColumnSizing();
  void endColumnSizing();
  /// Where the left button was last pressed; resets it to (0, 0).
  QPoint takeLastPressPos();
  bool isListenerTracking() const { return myIsListenerTracking; }
  KxQArgDescProxyDelegate *descDelegate() const { return myArgDescProxyDelegate; }
  int sortColumn() const { return mySortColumn; }
  int currentSortOrder() const { return myCurrentSortOrder; }

signals:
  void dialogSelectionChanged(QItemSelection selected, QItemSelection deselected);
  void paramDescColumnWidthChanged(int newWidth);

public slots:
  void onSectionResized(int logicalIndex, int oldSize, int newSize);
  void onScrollTo(QModelIndex index);

protected slots:
  void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
  void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;
  void onExpanded(QModelIndex index);
  void onCollapsed(QModelIndex index);
  void onRowsInserted(QModelIndex parent, int start, int end);
  void onRowsAboutToBeRemoved(QModelIndex parent, int start, int end);
  void onModelAboutToBeReset();
  void onModelReset();
  void onSectionClicked(int logicalIndex);

protected:
  void mousePressEvent(QMouseEvent *event) override;
  void closeEvent(QCloseEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void hideEvent(QHideEvent *event) override;

private:
  /// Registers (or unregisters) the view for the children of a row.
  void setChildListeners(const QModelIndex &index, bool isListening);
  void removeAllListeners();
  void refreshAllListeners();

  bool myIsListenerTracking;
  KxQArgDescProxyDelegate *myArgDescProxyDelegate;
  KxQArgTreeViewEditorEventFilter *myEditorEventFilter;
  QList<QAbstractProxyModel *> myProxyChain;
  KxQArgModelInterface *myArgModel;
  QPointer<QObject> myArgModelObject;
  QPoint myLastPressPos;
  int myInitialSortOrder;
  int myCurrentSortOrder;
  int mySortColumn;
  QList<int> mySortableColumns;
  bool myIsSizingExpanded = false;
};

#endif // KXQARGTREEVIEW_H
