#ifndef KXQARGTREEVIEWEDITOREVENTFILTER_H
#define KXQARGTREEVIEWEDITOREVENTFILTER_H

#include "KxQTaskView/KxQTaskTreeViewEditorEventFilter.h"

/// Decides whether arrow and page keys move through the parameter tree or
/// change the open editor's value: Space hands them to the editor until
/// Escape, keypad Enter, a row change or the editor's close. The task
/// trees' filter does exactly this.
class KxQArgTreeViewEditorEventFilter : public KxQTaskTreeViewEditorEventFilter
{
  Q_OBJECT

public:
  explicit KxQArgTreeViewEditorEventFilter(QObject *parent = nullptr)
      : KxQTaskTreeViewEditorEventFilter(parent)
  {
  }

  virtual void setSpaceEditing(bool isOn) { setEditingActive(isOn); }
  bool isSpaceEditing() const { return isEditingActive(); }
};

#endif // KXQARGTREEVIEWEDITOREVENTFILTER_H
