#ifndef KXQCLIENTDATASTORELISTENERVISITOR_H
#define KXQCLIENTDATASTORELISTENERVISITOR_H

#include "KxQArgModel/KxQArgModelAbstractVisitor.h"

#include <QPointer>
#include <QString>

class KxClientBase;
class KxQClientDataStoreProducer;
class KxQDataStoreData;

/// Starts the value request of every visited item that some view listens
/// to and stops it for the others.
class KxQClientDataStoreListenerVisitor : public KxQArgModelAbstractVisitor
{
public:
  KxQClientDataStoreListenerVisitor(const QString &logPrefix, KxQDataStoreData *data,
                                    KxQClientDataStoreProducer *producer, KxClientBase *client);
  ~KxQClientDataStoreListenerVisitor() override;

  bool isModelChanged() override;
  bool visitArgData(const QModelIndex &index) override;

private:
  QString myLogPrefix;
  QPointer<KxQDataStoreData> myDataStoreDataPtr;
  KxQClientDataStoreProducer *myDataStoreProducer;
  KxClientBase *myClientBase;
};

#endif // KXQCLIENTDATASTORELISTENERVISITOR_H
