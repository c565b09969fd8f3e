#ifndef KXQARGFINDPARAMNAMEVISITOR_H
#define KXQARGFINDPARAMNAMEVISITOR_H

#include "KxQArgModel/KxQArgModelAbstractVisitor.h"

#include <QPersistentModelIndex>
#include <QString>

/// Finds the first parameter, in walk order, whose name is exactly the one
/// searched.
class KxQArgFindParamNameVisitor : public KxQArgModelAbstractVisitor
{
public:
  explicit KxQArgFindParamNameVisitor(const QString &name);

  bool isModelChanged() override;
  bool visitArgData(const QModelIndex &index) override;
  /// Only parameters of this core type match.
  virtual void setTypeFilter(int type);

  KxConfigArg *getFoundArg() const;
  QModelIndex getFoundIndex() const;

private:
  QString myName;
  KxConfigArg *myFoundArg = nullptr;
  QPersistentModelIndex myFoundIndex;
  int myTypeFilter = 0;
  bool myIsTypeFiltered = false;
};

#endif // KXQARGFINDPARAMNAMEVISITOR_H
