#ifndef KXQDIGITALIODATA_H
#define KXQDIGITALIODATA_H

#include "KxQCore/KxQDataSubject.h"

#include <QList>
#include <QStringList>

class KxQDigitalIOItem;

/// A robot's custom digital inputs or outputs as a flat model: one row per
/// input or output, in the server's order, with its name and state. Names
/// and states are posted from the connection's thread and applied here.
class KxQDigitalIOData : public KxQDataSubject
{
  Q_OBJECT

public:
  enum Roles
  {
    NameRole = 257,
    IsOnRole = 258,
    LastRoleValue = 259
  };
  Q_ENUM(Roles)

  KxQDigitalIOData(int robotId, QObject *producer);
  ~KxQDigitalIOData() override;

  int robotId() const override;

  QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex &child) const override;
  Q_INVOKABLE int rowCount(const QModelIndex &parent = QModelIndex()) const override;
  int columnCount(const QModelIndex &parent = QModelIndex()) const override;
  Q_INVOKABLE QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
  void clearProducer() override;

  Q_INVOKABLE bool isOn(const QString &name);
  Q_INVOKABLE virtual QModelIndex modelIndex(int listIndex);
  Q_INVOKABLE virtual int listIndex(const QModelIndex &modelIndex);
  /// Any thread.
  virtual void postNameList(const QStringList &names);
  /// Any thread.
  virtual void postOnList(const QList<bool> &states);
  /// Replaces every row; all states start off.
  virtual bool setNameList(const QStringList &names);
  /// Refused (false, nothing changes) unless there is one state per row.
  virtual bool setOnList(const QList<bool> &states);
  virtual void clearItems();
  virtual KxQDigitalIOItem *findItem(const QString &name);
  virtual void setNamesHidden(bool isHidden);

protected:
  void customEvent(QEvent *event) override;

private:
  int myRobotId;
  QList<KxQDigitalIOItem *> myItemList;
  bool myIsNamesHidden;
};

#endif // KXQDIGITALIODATA_H
