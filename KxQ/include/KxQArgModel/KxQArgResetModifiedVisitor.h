#ifndef KXQARGRESETMODIFIEDVISITOR_H
#define KXQARGRESETMODIFIEDVISITOR_H

#include "KxQArgModel/KxQArgModelAbstractVisitor.h"

/// Clears the modified mark of every parameter.
class KxQArgResetModifiedVisitor : public KxQArgModelAbstractVisitor
{
public:
  bool isModelChanged() override;
  bool visitArgData(const QModelIndex &index) override;

private:
  bool myIsChanged = false;
};

#endif // KXQARGRESETMODIFIEDVISITOR_H
