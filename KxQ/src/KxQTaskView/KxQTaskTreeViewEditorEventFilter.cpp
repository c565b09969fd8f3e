#include "KxQTaskView/KxQTaskTreeViewEditorEventFilter.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQDoubleSpinBox.h"
#include "KxQGui/KxQSpinBox.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QShowEvent>

namespace
{
const char *UNIT = "KxQTaskView/KxQTaskTreeViewEditorEventFilter";

void cursorToEnd(QLineEdit *edit)
{
  if (edit == nullptr)
    return;
  edit->deselect();
  edit->setCursorPosition(edit->text().length());
}
} // namespace

KxQTaskTreeViewEditorEventFilter::KxQTaskTreeViewEditorEventFilter(QObject *parent)
    : QObject(parent), myIsEditingActive(false)
{
}

void KxQTaskTreeViewEditorEventFilter::setEditingActive(bool isActive)
{
  myIsEditingActive = isActive;
}

bool KxQTaskTreeViewEditorEventFilter::isEditingActive() const
{
  return myIsEditingActive;
}

void KxQTaskTreeViewEditorEventFilter::onCurrentChanged(const QModelIndex &, const QModelIndex &)
{
  myIsEditingActive = false;
}

bool KxQTaskTreeViewEditorEventFilter::eventFilter(QObject *object, QEvent *event)
{
  if (event == nullptr)
    return false;
  switch (event->type())
  {
  case QEvent::KeyPress:
  case QEvent::KeyRelease:
  {
    auto *keyEvent = dynamic_cast<QKeyEvent *>(event);
    if (!KXQ_ASSERT_TEXT(keyEvent != nullptr, "keyEvent != nullptr", UNIT))
      return false;
    return handleKeyEvent(object, keyEvent);
  }
  case QEvent::Show:
  {
    auto *showEvent = dynamic_cast<QShowEvent *>(event);
    if (!KXQ_ASSERT_TEXT(showEvent != nullptr, "showEvent != nullptr", UNIT))
      return false;
    return handleShowEvent(object, showEvent);
  }
  default:
    return QObject::eventFilter(object, event);
  }
}

bool KxQTaskTreeViewEditorEventFilter::handleKeyEvent(QObject *editor, QKeyEvent *event)
{
  if (event == nullptr)
    return false;
  const int key = event->key();
  if (!myIsEditingActive)
  {
    switch (key)
    {
    case Qt::Key_Space:
      if (qobject_cast<QComboBox *>(editor) != nullptr)
        return QObject::eventFilter(editor, event);
      myIsEditingActive = true;
      if (qobject_cast<QAbstractSpinBox *>(editor) != nullptr)
      {
        event->ignore();
        return true;
      }
      return QObject::eventFilter(editor, event);
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
      event->ignore();
      return true;
    default:
      return QObject::eventFilter(editor, event);
    }
  }
  if (key == Qt::Key_Escape || key == Qt::Key_Enter)
  {
    myIsEditingActive = false;
    return false;
  }
  return QObject::eventFilter(editor, event);
}

bool KxQTaskTreeViewEditorEventFilter::handleShowEvent(QObject *editor, QShowEvent *)
{
  if (auto *edit = qobject_cast<QLineEdit *>(editor))
    cursorToEnd(edit);
  else if (qobject_cast<KxQSpinBox *>(editor) != nullptr ||
           qobject_cast<KxQDoubleSpinBox *>(editor) != nullptr)
    cursorToEnd(editor->findChild<QLineEdit *>());
  return false;
}
