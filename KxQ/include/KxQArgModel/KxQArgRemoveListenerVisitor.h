#ifndef KXQARGREMOVELISTENERVISITOR_H
#define KXQARGREMOVELISTENERVISITOR_H

#include "KxQArgModel/KxQArgModelAbstractVisitor.h"

class QObject;

/// Unregisters one listener from every row.
class KxQArgRemoveListenerVisitor : public KxQArgModelAbstractVisitor
{
public:
  explicit KxQArgRemoveListenerVisitor(QObject *listener);

  bool isModelChanged() override;
  bool visitArgData(const QModelIndex &index) override;

private:
  QObject *myListener;
};

#endif // KXQARGREMOVELISTENERVISITOR_H
