#ifndef KXQARGMODELABSTRACTVISITOR_H
#define KXQARGMODELABSTRACTVISITOR_H

#include "KxQCore/KxQGlobal.h"

#include <QModelIndex>
#include <QtPlugin>

class KxConfigArg;

/// Base of every walk over a parameter model (KxQArgModelInterface::visit).
/// A false visitArgData stops the whole walk; afterVisit follows every
/// visited row, also the one that stopped it.
class KxQArgModelAbstractVisitor
{
public:
  virtual ~KxQArgModelAbstractVisitor() = default;
  /// True when the walk changed the model, which then refreshes its views.
  virtual bool isModelChanged() = 0;
  virtual bool isVisitable(const QModelIndex &) { return true; }
  virtual bool visitArgData(const QModelIndex &index) = 0;
  virtual void afterVisit(const QModelIndex &) {}
  /// The parameter an index holds; null for an invalid index.
  virtual KxConfigArg *argForIndex(const QModelIndex &index)
  {
    if (!KXQ_ASSERT(index.isValid(), "KxQArgModel/KxQArgModelAbstractVisitor"))
      return nullptr;
    return static_cast<KxConfigArg *>(index.internalPointer());
  }
};

Q_DECLARE_INTERFACE(KxQArgModelAbstractVisitor, "KxQArgModelAbstractVisitor")

#endif // KXQARGMODELABSTRACTVISITOR_H
