#ifndef KXQQUEUEGOALSSTATUS_H
#define KXQQUEUEGOALSSTATUS_H

#include "KxQCore/KxQHasRobotId.h"

#include <QAbstractItemModel>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>

class KxQMapData;
class KxQQueueData;

/// The job queue seen per goal: for every goal a segment stops at, its
/// segments with their states and one state for the goal. Follows the
/// queue model's row signals; a goal whose status changes has its map
/// object redrawn. Rows are goals in name order and are never removed.
class KxQQueueGoalsStatus : public QAbstractItemModel, public KxQHasRobotId
{
  Q_OBJECT

public:
  KxQQueueGoalsStatus(KxQQueueData *queueData, KxQMapData *mapData, QObject *parent = nullptr);
  ~KxQQueueGoalsStatus() override;

  QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex &child) const override;
  int rowCount(const QModelIndex &parent = QModelIndex()) const override;
  int columnCount(const QModelIndex &parent = QModelIndex()) const override;
  QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

  virtual KxQQueueData *queueData() const;
  /// The map whose goals are told of changes; null while there is none.
  KxQMapData *mapData() const;
  /// Takes the map (it may come after the queue); its goals that have a
  /// state are told at once.
  void setMapData(KxQMapData *mapData);
  /// The goal's state (the queue's segment states), -1 for none.
  virtual int goalState(const QString &goalName) const;
  /// The ids of the goal's segments, ascending.
  virtual QStringList segmentIdsForGoal(const QString &goalName) const;

  int robotId() const override;

protected slots:
  void handleQueueDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);
  void handleQueueRowsAboutToBeRemoved(const QModelIndex &parent, int start, int end);
  void handleQueueRowsInserted(const QModelIndex &parent, int start, int end);

protected:
  struct GoalStatus
  {
    QString goalName;
    int state = -1;
    QMap<QString, int> segmentStates;
    /// How many of the segments are in each state 1 to 10.
    int stateCounts[11] = {};
    /// Sets or changes a segment's state, keeping the counts.
    void setSegmentState(const QString &segmentId, int newState);
    /// Forgets a segment; false when it was not there.
    bool removeSegment(const QString &segmentId);
  };

  QString segmentIdForQueueDataRow(int row, const QModelIndex &parent) const;
  QString findGoalNameForQueueDataRow(int row, const QModelIndex &parent) const;
  int stateForQueueDataRow(int row, const QModelIndex &parent) const;
  void findAndRemoveSegmentFromGoal(int row, const QModelIndex &parent);
  void removeJobSegmentForGoal(const QString &goalName, const QString &segmentId);
  void removeJobSegmentForAllGoals(const QString &segmentId);
  void setJobSegmentForGoal(const QString &goalName, const QString &segmentId, int state);
  void updateJobSegmentForGoal(const QString &goalName, const QString &segmentId, int state);
  /// Recomputes the goal's state; true when it changed.
  bool updateGoalState(GoalStatus *status);
  void notifyGoal(const QString &goalName);

private:
  /// The goal's row, -1 when unknown.
  int rowOf(const QString &goalName) const;
  /// Reads a segment row's goal, id and state; false (with a warning) when
  /// any is missing.
  bool readSegmentRow(int row, const QModelIndex &parent, QString *goalName, QString *segmentId,
                      int *state) const;
  /// Records a goal-to-segment entry, leaving any other goal first.
  void recordSegment(const QString &goalName, const QString &segmentId);
  void emitRowChanged(int row);

  QPointer<KxQQueueData> myQueueDataPtr;
  QPointer<KxQMapData> myMapDataPtr;
  QMap<QString, GoalStatus> myGoals;
  QMap<QString, QString> mySegmentGoals;
};

#endif // KXQQUEUEGOALSSTATUS_H
