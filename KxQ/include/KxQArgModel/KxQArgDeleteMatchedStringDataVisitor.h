#ifndef KXQARGDELETEMATCHEDSTRINGDATAVISITOR_H
#define KXQARGDELETEMATCHEDSTRINGDATAVISITOR_H

#include "KxQArgModel/KxQArgModelAbstractVisitor.h"

/// Deletes the search hits recorded in the parameters.
class KxQArgDeleteMatchedStringDataVisitor : public KxQArgModelAbstractVisitor
{
public:
  bool isModelChanged() override;
  bool visitArgData(const QModelIndex &index) override;
};

#endif // KXQARGDELETEMATCHEDSTRINGDATAVISITOR_H
