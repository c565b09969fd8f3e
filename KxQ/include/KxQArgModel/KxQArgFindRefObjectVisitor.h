#ifndef KXQARGFINDREFOBJECTVISITOR_H
#define KXQARGFINDREFOBJECTVISITOR_H

#include "KxQArgModel/KxQArgModelAbstractVisitor.h"

#include <QObject>
#include <QPointer>

/// Finds the parameter whose reference object is the given object.
class KxQArgFindRefObjectVisitor : public KxQArgModelAbstractVisitor
{
public:
  explicit KxQArgFindRefObjectVisitor(QObject *object);

  bool isModelChanged() override;
  bool visitArgData(const QModelIndex &index) override;

  KxConfigArg *getFoundArg() const;

private:
  QPointer<QObject> myObject;
  KxConfigArg *myFoundArg = nullptr;
};

#endif // KXQARGFINDREFOBJECTVISITOR_H
