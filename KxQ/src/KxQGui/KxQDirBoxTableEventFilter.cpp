#include "KxQGui/KxQDirBoxTableEventFilter.h"

#include "KxQGui/KxQDirBox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTableWidget>
#include <QToolButton>

KxQDirBoxTableEventFilter::KxQDirBoxTableEventFilter(KxQDirBox *box, QTableWidget *table)
    : QObject(box), myBox(box), myTable(table)
{
}

KxQDirBoxTableEventFilter::~KxQDirBoxTableEventFilter() = default;

bool KxQDirBoxTableEventFilter::eventFilter(QObject *watched, QEvent *event)
{
  if (event == nullptr || event->type() != QEvent::KeyPress || myBox == nullptr ||
      myTable == nullptr)
    return QObject::eventFilter(watched, event);
  const int key = static_cast<QKeyEvent *>(event)->key();
  if (key == Qt::Key_Return || key == Qt::Key_Enter)
  {
    if (myTable->currentRow() < 0)
      return false;
    myBox->activateTableRow(myTable->currentRow());
    return true;
  }
  if (key == Qt::Key_Delete && myBox->myDeleteButton != nullptr)
  {
    myBox->handleTableSelectionChanged();
    if (myBox->myDeleteButton->isEnabled())
      emit myBox->deleteButtonClicked();
    else
      QApplication::beep();
    return true;
  }
  return false;
}
