#ifndef KXQDATASTOREDATA_H
#define KXQDATASTOREDATA_H

#include "KxQRobot/KxQAbstractConfigArgData.h"

/// A robot server's data store as a parameter tree: categories, groups
/// (sections) and items (parameters with their current values). Views
/// register as listeners of the items on screen; only those are polled.
class KxQDataStoreData : public KxQAbstractConfigArgData
{
  Q_OBJECT

public:
  KxQDataStoreData(int robotId, QObject *producer, const QString &objectName);
  ~KxQDataStoreData() override;

  /// The first initialisation shows a group of one item as that item.
  void setInitialized(bool value) override;
  bool updateExisting(const KxConfigArg &arg) override;

  /// Updates the item of the same name and type; false when there is none.
  virtual bool updateExistingArg(const KxConfigArg &arg);
  virtual void logServerInfo();
  /// The text of a text item; "None" when there is none.
  virtual QString itemText(const QString &itemName);
};

#endif // KXQDATASTOREDATA_H
