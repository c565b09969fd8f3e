#include "KxQArgView/KxQArgTreeViewEditorEventFilter.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQDoubleSpinBox.h"
#include "KxQGui/KxQSpinBox.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QShowEvent>

namespace
{
const char* const UNIT = "KxQArgView/KxQArgTreeViewEditorEventFilter";
}

KxQArgTreeViewEditorEventFilter::KxQArgTreeViewEditorEventFilter(QObject* parent)
  : QObject(parent), mySpaceEditing(false)
{
}

bool KxQArgTreeViewEditorEventFilter::eventFilter(QObject* watched, QEvent* event)
{
  if (event == nullptr)
    return false;
  switch (event->type())
  {
  case QEvent::KeyPress:
  case QEvent::KeyRelease:
  {
    QKeyEvent* keyEvent = dynamic_cast<QKeyEvent*>(event);
    if (!KXQ_ASSERT(keyEvent != nullptr, UNIT))
      return false;
    return handleKeyEvent(watched, keyEvent);
  }
  case QEvent::Show:
  {
    QShowEvent* showEvent = dynamic_cast<QShowEvent*>(event);
    if (!KXQ_ASSERT(showEvent != nullptr, UNIT))
      return false;
    return handleShowEvent(watched, showEvent);
  }
  default:
    return QObject::eventFilter(watched, event);
  }
}

void KxQArgTreeViewEditorEventFilter::onCurrentChanged(const QModelIndex&, const QModelIndex&)
{
  mySpaceEditing = false;
}

bool KxQArgTreeViewEditorEventFilter::handleKeyEvent(QObject* watched, QKeyEvent* event)
{
  const int key = event->key();
  if (mySpaceEditing)
  {
    if (key == Qt::Key_Escape || key == Qt::Key_Enter)
      mySpaceEditing = false;
    return false;
  }
  if (key == Qt::Key_Space)
  {
    if (qobject_cast<QComboBox*>(watched) != nullptr)
      return false;
    mySpaceEditing = true;
    if (qobject_cast<QAbstractSpinBox*>(watched) != nullptr)
    {
      event->ignore();
      return true;
    }
    return false;
  }
  if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp ||
      key == Qt::Key_PageDown)
  {
    event->ignore();
    return true;
  }
  return false;
}

bool KxQArgTreeViewEditorEventFilter::handleShowEvent(QObject* watched, QShowEvent*)
{
  if (QLineEdit* lineEdit = qobject_cast<QLineEdit*>(watched))
  {
    lineEdit->deselect();
    lineEdit->end(false);
  }
  else if (KxQSpinBox* spinBox = qobject_cast<KxQSpinBox*>(watched))
  {
    spinBox->moveCursorToEnd();
  }
  else if (KxQDoubleSpinBox* doubleBox = qobject_cast<KxQDoubleSpinBox*>(watched))
  {
    doubleBox->moveCursorToEnd();
  }
  return false;
}
