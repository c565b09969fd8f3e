#ifndef KXQARGCHANGEPARAMREFVALUESVISITOR_H
#define KXQARGCHANGEPARAMREFVALUESVISITOR_H

#include "KxQArgModel/KxQArgModelAbstractVisitor.h"

#include <QString>

/// Renames references of one kind: a value equal to the old name becomes
/// the new name.
class KxQArgChangeParamRefValuesVisitor : public KxQArgModelAbstractVisitor
{
public:
  KxQArgChangeParamRefValuesVisitor(const QString &oldName, const QString &newName,
                                    int specialArgType);

  bool isModelChanged() override;
  bool visitArgData(const QModelIndex &index) override;

private:
  QString myOldName;
  QString myNewName;
  int mySpecialArgType;
  bool myIsChanged = false;
};

#endif // KXQARGCHANGEPARAMREFVALUESVISITOR_H
