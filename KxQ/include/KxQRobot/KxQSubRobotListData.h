#ifndef KXQSUBROBOTLISTDATA_H
#define KXQSUBROBOTLISTDATA_H

#include "KxQCore/KxQDataSubject.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQRobot/KxQHasRobotServerInfo.h"
#include "KxQRobot/KxQRobotServerInfo.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>

#include <vector>

class KxQMainStatus;

/// The robots a fleet server relays, one row per robot server: two name
/// columns and the robot's main status and sub status. The producer reports
/// robots joining and leaving from its thread; once the list is
/// initialised, rows come and go on the GUI thread in the order reported.
class KxQSubRobotListData : public KxQDataSubject, public KxQHasRobotServerInfo
{
  Q_OBJECT
  Q_INTERFACES(KxQHasRobotServerInfo)

public:
  enum SignalCode
  {
    SIGNAL_SUB_ROBOT_ADDED = 80178,
    SIGNAL_ABOUT_TO_REMOVE_SUB_ROBOT = 80179,
    /// A row replaced before initialisation: its cells are signalled here.
    SIGNAL_SUB_ROBOT_CHANGED = 80180,
    /// Emptying asked from another thread.
    SIGNAL_EMPTY = 80181,
    /// The producer refused the server's list.
    SIGNAL_LIST_REFUSED = 80182
  };

  enum
  {
    COLUMN_COUNT = 4
  };

  KxQSubRobotListData(int centralServerId, QObject *producer);
  ~KxQSubRobotListData() override;

  /// The same column number for 0..3, -1 otherwise.
  static int toSettingsColumn(int column);
  static int fromSettingsColumn(int column);

  int robotId() const override;
  void setProducer(QObject *producer) override;
  void destroyLater() override;

  QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex &index) const override;
  int rowCount(const QModelIndex &parent = QModelIndex()) const override;
  int columnCount(const QModelIndex &parent = QModelIndex()) const override;
  QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

  int robotServerInfoCount() override;
  KxQRobotServerInfo robotServerInfo(int index) override;

  virtual void setFirstColumnEmpty(bool isEmpty);
  virtual int findIndex(const QString &host, int port);
  virtual int findIndex(const QString &robotName);
  virtual int findIndex(const KxQRobotServerInfo &info);
  /// A robot joins (any thread).
  virtual void append(const KxQRobotServerInfo &info);
  /// A robot leaves (any thread).
  virtual void remove(const KxQRobotServerInfo &info);
  /// Keeps later joins and leaves back until releaseHeldEvents.
  virtual void holdEvents();
  virtual void releaseHeldEvents();
  /// The rows whose robot's main status is this one.
  virtual int statusCount(int status);
  /// The producer refused the server's list (any thread): text tells the
  /// user why. On the list's own thread every robot listed leaves
  /// (aboutToRemoveSubRobot), the rows go at once, and listRefused follows.
  virtual void setRefusal(const QString &text);
  /// Why the server's list was refused, empty when it was not.
  QString refusal();

signals:
  void subRobotAdded(QString fullServerHostName, QString robotName);
  void aboutToRemoveSubRobot(QString fullServerHostName, QString robotName);
  void listRefused(QString text);

public slots:
  virtual void onRobotToolkitInitialized(int robotId, QString robotName);
  virtual void onMainStatusChanged();
  virtual void onMainSubStatusChanged();

protected:
  void customEvent(QEvent *event) override;

  virtual void doRemoveRobot(const QString &fullServerHostName, const QString &robotName);
  virtual void log();
  virtual void postOrHoldEvent(QEvent *event);
  virtual QVariant displayData(const KxQRobotServerInfo &info, const QModelIndex &index) const;
  /// robotId: the robot's toolkit when known, else it is looked up by name.
  virtual void attachMainStatus(const QString &robotName, int robotId = KxQ::NULL_ROBOT_ID);
  virtual void detachMainStatus(const QString &robotName);
  virtual void updateMainStatusRow(KxQMainStatus *mainStatus);

private:
  /// Drops the held events, the main statuses and every row (GUI thread).
  void emptyRows();
  /// Drops the main statuses and every row in one removal (GUI thread).
  void clearRows();
  /// Every robot of a refused list leaves, its rows at once (GUI thread).
  void removeRefusedRows();
  int findIndexLocked(const QString &robotName) const;
  // The rows change through these, under the list's lock, so that the
  // first row of each name stays known.
  void appendRowLocked(const KxQRobotServerInfo &info);
  void eraseRowLocked(int row);
  QString prefix() const;

  int myCentralServerId;
  std::vector<KxQRobotServerInfo> mySubRobotList;
  /// The first row of each display name: a walk of the rows for each
  /// robot's status change cost the square of the fleet's size.
  QHash<QString, int> myFirstRowByName;
  /// Each row's display name, made once.
  std::vector<QString> myRowNames;
  bool myIsFirstColumnEmpty;
  bool myIsHoldEvents;
  QList<QEvent *> myHeldEvents;
  QString myRefusal;
  QHash<QString, QPointer<KxQMainStatus>> myMainStatuses;
};

#endif // KXQSUBROBOTLISTDATA_H
