#ifndef KXQROBOTTASKDATA_H
#define KXQROBOTTASKDATA_H

#include "KxQCore/KxQDataSubject.h"
#include "KxQTaskModel/KxQTaskModelInterface.h"

#include <atomic>

class KxQTaskModel;

/// The tasks a robot offers. A data subject whose rows mirror one inner
/// task model row for row; every change of that model is passed on.
/// Nothing can be edited through it.
class KxQRobotTaskData : public KxQDataSubject, public KxQTaskModelInterface
{
  Q_OBJECT
  Q_INTERFACES(KxQTaskModelInterface)

public:
  KxQRobotTaskData(int robotId, QObject *producer);
  ~KxQRobotTaskData() override;

  int robotId() const override;
  QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex &child) const override;
  int rowCount(const QModelIndex &parent = QModelIndex()) const override;
  int columnCount(const QModelIndex &parent = QModelIndex()) const override;
  QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
  bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
  void clearProducer() override;
  void destroyLater() override;

  bool visit(KxQTaskModelAbstractVisitor *visitor, const QModelIndex &parent = QModelIndex(),
             bool onSourceModel = false) override;
  KxQTaskData *taskForIndex(const QModelIndex &index) const override;
  QModelIndex indexForListType(int type) const override;
  bool appendTask(KxQTaskData *task, const QModelIndex &parent = QModelIndex()) override;
  bool insertTask(KxQTaskData *task, int row, const QModelIndex &parent) override;
  bool replaceTask(KxQTaskData *task, int row, const QModelIndex &parent) override;
  void clearTasks() override;

  virtual QModelIndex toInnerIndex(const QModelIndex &index) const;
  virtual QModelIndex fromInnerIndex(const QModelIndex &innerIndex) const;
  virtual bool removeTask(int row, const QModelIndex &parent = QModelIndex());
  virtual void notifyAllChanged();
  /// The depth-first walk, loop-guarded by the visitor.
  virtual bool visitRows(QAbstractItemModel *model, KxQTaskModelAbstractVisitor *visitor,
                         const QModelIndex &parent);
  virtual void connectTaskModel();

  static int objectCount();

protected slots:
  void onColumnsAboutToBeInserted(const QModelIndex &parent, int first, int last);
  void onColumnsAboutToBeMoved(const QModelIndex &sourceParent, int sourceStart, int sourceEnd,
                               const QModelIndex &destinationParent, int destinationColumn);
  void onColumnsAboutToBeRemoved(const QModelIndex &parent, int first, int last);
  void onColumnsInserted();
  void onColumnsMoved();
  void onColumnsRemoved();
  void onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);
  void onRowsAboutToBeInserted(const QModelIndex &parent, int first, int last);
  void onRowsAboutToBeMoved(const QModelIndex &sourceParent, int sourceStart, int sourceEnd,
                            const QModelIndex &destinationParent, int destinationRow);
  void onRowsAboutToBeRemoved(const QModelIndex &parent, int first, int last);
  void onRowsInserted();
  void onRowsMoved();
  void onRowsRemoved();
  void onModelAboutToBeReset();
  void onModelReset();

private:
  int myRobotId;
  KxQTaskModel *myTaskModel;
  static std::atomic<int> ourObjectCount;
};

#endif // KXQROBOTTASKDATA_H
