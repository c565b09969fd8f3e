#ifndef KXQTASKUPDATEIDSVISITOR_H
#define KXQTASKUPDATEIDSVISITOR_H

#include "KxQTaskModel/KxQTaskModelAbstractVisitor.h"

class QObject;

/// Hands a robot id, or map data, to every task.
class KxQTaskUpdateIdsVisitor : public KxQTaskModelAbstractVisitor
{
public:
  explicit KxQTaskUpdateIdsVisitor(int robotId);
  explicit KxQTaskUpdateIdsVisitor(QObject *mapData);

  bool isModelChanged() override;
  bool visitTask(const QModelIndex &index) override;

private:
  bool myIsChanged;
  QObject *myMapData;
  int myRobotId;
};

#endif // KXQTASKUPDATEIDSVISITOR_H
