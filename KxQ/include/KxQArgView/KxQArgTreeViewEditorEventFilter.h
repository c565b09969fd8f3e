#ifndef KXQARGTREEVIEWEDITOREVENTFILTER_H
#define KXQARGTREEVIEWEDITOREVENTFILTER_H

#include <QModelIndex>
#include <QObject>

class QKeyEvent;
class QShowEvent;

/// Decides whether arrow and page keys move through the tree or change the
/// open editor's value: Space hands them to the editor until Escape, keypad
/// Enter, a row change or the editor's close.
class KxQArgTreeViewEditorEventFilter : public QObject
{
  Q_OBJECT

public:
  explicit KxQArgTreeViewEditorEventFilter(QObject* parent = nullptr);

  bool eventFilter(QObject* watched, QEvent* event) override;
  virtual void setSpaceEditing(bool isOn) { mySpaceEditing = isOn; }
  bool isSpaceEditing() const { return mySpaceEditing; }

protected slots:
  virtual void onCurrentChanged(const QModelIndex& current, const QModelIndex& previous);

protected:
  virtual bool handleKeyEvent(QObject* watched, QKeyEvent* event);
  virtual bool handleShowEvent(QObject* watched, QShowEvent* event);

private:
  bool mySpaceEditing;
};

#endif // KXQARGTREEVIEWEDITOREVENTFILTER_H
