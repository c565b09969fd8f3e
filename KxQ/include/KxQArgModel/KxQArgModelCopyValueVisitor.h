#ifndef KXQARGMODELCOPYVALUEVISITOR_H
#define KXQARGMODELCOPYVALUEVISITOR_H

#include "KxQArgModel/KxQArgModelAbstractVisitor.h"

class KxQArgModelInterface;

/// Takes each value from the parameter of the same name and path in
/// another model.
class KxQArgModelCopyValueVisitor : public KxQArgModelAbstractVisitor
{
public:
  explicit KxQArgModelCopyValueVisitor(KxQArgModelInterface *sourceArgModel);

  bool isModelChanged() override;
  bool visitArgData(const QModelIndex &index) override;

private:
  KxQArgModelInterface *mySourceArgModel;
  bool myIsChanged = false;
};

#endif // KXQARGMODELCOPYVALUEVISITOR_H
