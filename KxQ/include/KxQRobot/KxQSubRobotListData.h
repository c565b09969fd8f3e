#ifndef KXQSUBROBOTLISTDATA_H
#define KXQSUBROBOTLISTDATA_H

#include "KxQCore/KxQDataSubject.h"
#include "KxQRobot/KxQHasRobotServerInfo.h"
#include "KxQRobot/KxQRobotServerInfo.h"

#include <vector>

/// The robots a central fleet server relays, one row per robot server (two
/// name columns, state and substate). The producer reports robots joining
/// and leaving from any thread; once the list is initialised they become
/// row insertions and removals on the GUI thread.
class KxQSubRobotListData : public KxQDataSubject, public KxQHasRobotServerInfo
{
  Q_OBJECT

public:
  enum SignalCode
  {
    SIGNAL_SUB_ROBOT_ADDED = 80178,
    SIGNAL_ABOUT_TO_REMOVE_SUB_ROBOT = 80179
  };

  enum
  {
    COLUMN_COUNT = 4,
    /// The display name, in every column.
    DISPLAY_NAME_ROLE = 257
  };

  KxQSubRobotListData(int centralServerId, QObject* producer);
  ~KxQSubRobotListData() override;

  int robotId() const override;

  // The rows as a flat table.
  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

  int robotServerInfoCount() override;
  KxQRobotServerInfo robotServerInfo(int index) override;

  /// The first row of that host and port, of that display name, or of the
  /// display name of that server; -1 when none.
  virtual int findIndex(const QString& host, int port);
  virtual int findIndex(const QString& robotName);
  virtual int findIndex(const KxQRobotServerInfo& info);
  /// Adds a robot, or overwrites the row of its name; any thread.
  virtual void append(const KxQRobotServerInfo& info);
  /// Removes a robot by its host and port; any thread.
  virtual void remove(const KxQRobotServerInfo& info);
  /// Writes the rows to the log.
  virtual void log();

  /// Empties the list, whatever the producer.
  void setProducer(QObject* producer) override;
  void destroyLater() override;

signals:
  void subRobotAdded(QString fullServerHostName, QString robotName);
  void aboutToRemoveSubRobot(QString fullServerHostName, QString robotName);

protected:
  void customEvent(QEvent* event) override;
  virtual void doRemoveRobot(const QString& fullServerHostName, const QString& robotName);

private:
  /// Announces the removal of every row and drops them.
  void removeAll();
  const char* prefix() const;

  int myCentralServerId;
  std::vector<KxQRobotServerInfo> myRows;
};

#endif // KXQSUBROBOTLISTDATA_H
