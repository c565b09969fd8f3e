#ifndef KXQTREEVIEW_H
#define KXQTREEVIEW_H

#include <QTreeView>

/// The client's tree view: F1 or "?" shows the current row's what's-this text.
/// Expanding everything (expandAll, expandRecursively, the "*" key) is bounded:
/// a row that is the same as one on the path above it stays closed, so a
/// model that contains itself (a macro that runs itself) ends.
class KxQTreeView : public QTreeView
{
  Q_OBJECT

public:
  enum
  {
    /// Levels one expansion opens at most.
    MAX_EXPAND_DEPTH = 64,
    /// Rows one expansion opens at most.
    MAX_EXPANDED_ROWS = 100000
  };

  explicit KxQTreeView(QWidget *parent = nullptr);

  /// A robot's or a file's text as markup that shows it as it is.
  static QString plainTextToHtml(const QString &text);

public slots:
  /// Expands every row below the root once.
  void expandAll();
  /// Expands index and its rows down to depth levels (-1: all).
  void expandRecursively(const QModelIndex &index, int depth = -1);

protected:
  /// What makes a row the same as another one; null when nothing is known.
  virtual const void *rowIdentity(const QModelIndex &index) const;

  void keyPressEvent(QKeyEvent *event) override;
  bool viewportEvent(QEvent *event) override;

private:
  void expandBelow(const QModelIndex &top, int depth);
};

#endif // KXQTREEVIEW_H
