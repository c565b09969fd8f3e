#ifndef KXQARGPARAMPRIORITYINRANGEVISITOR_H
#define KXQARGPARAMPRIORITYINRANGEVISITOR_H

#include "KxQArgModel/KxQArgModelAbstractVisitor.h"

/// Whether some parameter (not a separator or list) has a priority in
/// the range, bounds included.
class KxQArgParamPriorityInRangeVisitor : public KxQArgModelAbstractVisitor
{
public:
  KxQArgParamPriorityInRangeVisitor(int minPriority, int maxPriority);

  bool isModelChanged() override;
  bool visitArgData(const QModelIndex &index) override;
  virtual bool isFound();

private:
  int myMinPriority;
  int myMaxPriority;
  bool myIsFound = false;
};

#endif // KXQARGPARAMPRIORITYINRANGEVISITOR_H
