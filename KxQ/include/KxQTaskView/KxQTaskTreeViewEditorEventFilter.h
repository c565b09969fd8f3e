#ifndef KXQTASKTREEVIEWEDITOREVENTFILTER_H
#define KXQTASKTREEVIEWEDITOREVENTFILTER_H

#include <QModelIndex>
#include <QObject>

class QKeyEvent;
class QShowEvent;

/// For in-place editors of a task tree: the first Space starts editing,
/// paging keys stay with the tree until then, and a shown editor puts its
/// cursor at the end without a selection.
class KxQTaskTreeViewEditorEventFilter : public QObject
{
  Q_OBJECT

public:
  explicit KxQTaskTreeViewEditorEventFilter(QObject *parent = nullptr);

  virtual void setEditingActive(bool isActive);
  bool isEditingActive() const;
  bool eventFilter(QObject *object, QEvent *event) override;

public slots:
  virtual void onCurrentChanged(const QModelIndex &current, const QModelIndex &previous);

protected:
  virtual bool handleKeyEvent(QObject *editor, QKeyEvent *event);
  virtual bool handleShowEvent(QObject *editor, QShowEvent *event);

private:
  bool myIsEditingActive;
};

#endif // KXQTASKTREEVIEWEDITOREVENTFILTER_H
