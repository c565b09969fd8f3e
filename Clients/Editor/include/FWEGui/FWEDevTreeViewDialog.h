#ifndef FWEDEVTREEVIEWDIALOG_H
#define FWEDEVTREEVIEWDIALOG_H

#include <QDialog>

class FWEUndoProxyModel;
class KxQArgModel;
class KxQArgTreeProxyModel;
class KxQArgTreeView;

/// A developer's window for the parameter tree: two sample integers behind
/// the undo and tree proxies of the configuration windows, and a button
/// that clears their modified marks.
class FWEDevTreeViewDialog : public QDialog
{
  Q_OBJECT

public:
  explicit FWEDevTreeViewDialog(QWidget *parent = nullptr);
  ~FWEDevTreeViewDialog() override;

  virtual void buildContents();

  KxQArgModel *argModel() const { return myArgModel; }
  KxQArgTreeProxyModel *treeProxy() const { return myTreeProxy; }
  FWEUndoProxyModel *undoProxy() const { return myUndoProxy; }
  KxQArgTreeView *treeView() const { return myTreeView; }

protected slots:
  virtual void handleResetButtonClicked();
  virtual void handleHeaderSectionClicked(int logicalIndex);

private:
  KxQArgModel *myArgModel = nullptr;
  KxQArgTreeProxyModel *myTreeProxy = nullptr;
  FWEUndoProxyModel *myUndoProxy = nullptr;
  KxQArgTreeView *myTreeView = nullptr;
};

#endif // FWEDEVTREEVIEWDIALOG_H
