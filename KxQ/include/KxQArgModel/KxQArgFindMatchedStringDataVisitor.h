#ifndef KXQARGFINDMATCHEDSTRINGDATAVISITOR_H
#define KXQARGFINDMATCHEDSTRINGDATAVISITOR_H

#include "KxQArgModel/KxQArgModelAbstractVisitor.h"
#include "KxQCore/KxQArgModelInterface.h"

/// Collects the search hits recorded in the parameters (the records stay
/// the parameters').
class KxQArgFindMatchedStringDataVisitor : public KxQArgModelAbstractVisitor
{
public:
  bool isModelChanged() override;
  bool visitArgData(const QModelIndex &index) override;

  virtual KxQArgModelInterface::KxQMatchedStringCollection &getMatchedStringDataList();
  /// Number of parameters with at least one hit.
  virtual int getMatchedArgCount();

private:
  KxQArgModelInterface::KxQMatchedStringCollection myMatches;
  int myMatchedArgCount = 0;
};

#endif // KXQARGFINDMATCHEDSTRINGDATAVISITOR_H
