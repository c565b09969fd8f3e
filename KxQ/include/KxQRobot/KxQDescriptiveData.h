#ifndef KXQDESCRIPTIVEDATA_H
#define KXQDESCRIPTIVEDATA_H

#include "KxQCore/KxQCustomEvent.h"
#include "KxQCore/KxQDataSubject.h"

#include <QList>

class KxQDescriptiveItem;

/// Carries copies of a new item list to the list model's thread.
class KxQDescriptiveItemUpdateEvent : public KxQCustomEvent
{
public:
  enum
  {
    EVENT_TYPE = 16055
  };

  explicit KxQDescriptiveItemUpdateEvent(const QList<KxQDescriptiveItem *> &items);
  ~KxQDescriptiveItemUpdateEvent() override;

  QList<KxQDescriptiveItem *> myItems;
};

/// A flat list model of descriptive items, replaced as a whole: a new list
/// is posted from any thread and merged on the model's thread, item by item
/// name (letter case not counting): items gone are removed, new ones
/// inserted, and kept ones whose texts or flags changed are updated in
/// place.
class KxQDescriptiveData : public KxQDataSubject
{
  Q_OBJECT

public:
  explicit KxQDescriptiveData(int robotId);
  ~KxQDescriptiveData() override = 0;

  int robotId() const override;

  Q_INVOKABLE QModelIndex index(int row, int column,
                                const QModelIndex &parent = QModelIndex()) const override;
  Q_INVOKABLE QModelIndex parent(const QModelIndex &child) const override;
  Q_INVOKABLE int rowCount(const QModelIndex &parent = QModelIndex()) const override;
  Q_INVOKABLE int columnCount(const QModelIndex &parent = QModelIndex()) const override;

  /// Any thread: posts copies of the items; the caller keeps its own.
  virtual void postItems(const QList<KxQDescriptiveItem *> &items);
  /// Model thread: merges the list in (items are only read).
  virtual bool updateItems(const QList<KxQDescriptiveItem *> &items);
  virtual void clearItems();
  virtual KxQDescriptiveItem *findItem(const QString &itemName) const;
  virtual QModelIndex indexOfItem(KxQDescriptiveItem *item) const;
  KxQDescriptiveItem *itemAt(int row) const;
  void clearProducer() override;

protected:
  void customEvent(QEvent *event) override;

  QList<KxQDescriptiveItem *> myItems;

private:
  int myRobotId;
};

#endif // KXQDESCRIPTIVEDATA_H
