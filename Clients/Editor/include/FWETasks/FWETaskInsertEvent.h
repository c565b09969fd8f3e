#ifndef FWETASKINSERTEVENT_H
#define FWETASKINSERTEVENT_H

#include <QEvent>
#include <QModelIndex>
#include <QPersistentModelIndex>

/// Tells a task action set that the row it waits for arrived: the parent
/// row and the row number in the view's model.
class FWETaskInsertEvent : public QEvent
{
public:
  enum
  {
    TYPE = QEvent::User
  };

  FWETaskInsertEvent(const QModelIndex &parentIndex, int row)
      : QEvent(static_cast<QEvent::Type>(TYPE)), myParentIndex(parentIndex), myRow(row)
  {
  }

  QModelIndex parentIndex() const { return myParentIndex; }
  int row() const { return myRow; }

private:
  QPersistentModelIndex myParentIndex;
  int myRow;
};

#endif // FWETASKINSERTEVENT_H
