#ifndef FWEMAPTASKPANE_H
#define FWEMAPTASKPANE_H

#include <QList>
#include <QPersistentModelIndex>

/// What a map window asks of its task pane, the Route Builder, which sits
/// in the task folder above the map's and is made by the task-pane kind of
/// the window kinds (FWEWindowKinds::taskPaneCreator).
class FWEMapTaskPane
{
public:
  virtual ~FWEMapTaskPane() = default;
  virtual void updateTaskViews() = 0;
  /// Deletes task-model rows of a list type through the task actions of
  /// the first editable tab showing that list; without such a tab they stay.
  virtual void removeTaskRows(int listType, const QList<QPersistentModelIndex> &rows) = 0;
};

#endif // FWEMAPTASKPANE_H
