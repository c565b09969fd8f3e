#ifndef KXQTASKMODELVALIDNAMEVISITOR_H
#define KXQTASKMODELVALIDNAMEVISITOR_H

#include "KxQTaskModel/KxQTaskModelAbstractVisitor.h"

#include "KxQTaskModel/KxQTaskData.h"

#include <QString>

/// Whether a name is free in a task model; where it is used when not.
class KxQTaskModelValidNameVisitor : public KxQTaskModelAbstractVisitor
{
public:
  explicit KxQTaskModelValidNameVisitor(const QString &name);

  bool isModelChanged() override;
  bool visitTask(const QModelIndex &index) override;
  KxQTaskData::TaskNameStatus status() const;
  QString taskLocation() const;

private:
  QString myName;
  QString myTaskLocation;
  KxQTaskData::TaskNameStatus myStatus;
};

#endif // KXQTASKMODELVALIDNAMEVISITOR_H
