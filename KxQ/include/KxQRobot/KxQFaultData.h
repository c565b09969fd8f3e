#ifndef KXQFAULTDATA_H
#define KXQFAULTDATA_H

#include "KxQRobot/KxQDescriptiveData.h"

class KxQFaultItem;

/// A robot's current faults, ranked, with the count of important ones.
class KxQFaultData : public KxQDescriptiveData
{
  Q_OBJECT
  Q_PROPERTY(int myImportantFaultCount READ importantFaultCount NOTIFY importantFaultCountChanged)

public:
  enum Roles
  {
    ShortDescRole = 257,
    LongDescRole = 258,
    FaultFlagsRole = 259,
    FaultFlagsStringRole = 260,
    RecoverableRole = 261,
    AcknowledgeableRole = 262,
    LastRoleValue = 263
  };
  Q_ENUM(Roles)

  KxQFaultData(int robotId, QObject *producer);
  ~KxQFaultData() override;

  Q_INVOKABLE QVariant data(const QModelIndex &index, int role = 0) const override;
  bool updateItems(const QList<KxQDescriptiveItem *> &items) override;
  void clearItems() override;
  void clearProducer() override;

  virtual int importantFaultCount() const;
  Q_INVOKABLE virtual KxQFaultItem *faultAt(int row) const;
  Q_INVOKABLE virtual KxQFaultItem *findFault(const QString &faultName) const;
  /// The first driving fault, else the first critical, else the first
  /// application fault; null without one.
  Q_INVOKABLE virtual KxQFaultItem *findImportantFault() const;
  Q_INVOKABLE virtual int importantFaultRow() const;
  Q_INVOKABLE virtual QVariant importantFaultData(int role = 0) const;

signals:
  void importantFaultCountChanged();

private:
  int myImportantFaultCount;
};

#endif // KXQFAULTDATA_H
