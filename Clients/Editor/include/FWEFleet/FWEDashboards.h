#ifndef FWEDASHBOARDS_H
#define FWEDASHBOARDS_H

#include "FWECore/FWEDialogUserPrefs.h"
#include "KxQGui/KxQDialogWithRobotId.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

class KxQQueueData;
class KxQSubRobotListData;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;

/// Helpers of both dashboards: the icon, total and count labels.
class FWEDashboardHelper
{
  Q_DECLARE_TR_FUNCTIONS(FWEDashboardHelper)

public:
  static void setIconLabel(QLabel *icon, QLabel *count, const QString &file, const QSize &size,
                           const QString &toolTip);
  static void setTotalLabel(QLabel *icon, QLabel *count, const QString &text, const QSize &size,
                            const QString &toolTip);
  static void setCountLabel(QLabel *label, int n);
};

/// A row of icon and count pairs. Model signals only ask for a recount; the
/// counting itself runs once per turn of the event loop.
class FWEDashboardBase : public QWidget
{
  Q_OBJECT

public:
  FWEDashboardBase(QObject *prefs, QWidget *parent);
  ~FWEDashboardBase() override;

  int robotId() const { return myRobotId; }
  /// The count label of a pair by its object name's stem ("pending").
  QLabel *countLabel(const QString &stem) const;
  /// Counting passes so far (for the once-per-turn check).
  int countPasses() const { return myCountPasses; }

public slots:
  virtual void setRobotId(int robotId) = 0;
  virtual void updateCounts() = 0;

protected slots:
  /// Asks for a recount in the next turn of the event loop.
  void scheduleCounts();

protected:
  void addPair(QHBoxLayout *layout, const QString &stem, const QString &iconText,
               const QString &countText, bool isLast);
  void finishRow(QHBoxLayout *layout, const QString &totalStem);
  void runCounts();

  QPointer<QObject> myPrefsPtr;
  int myRobotId;
  bool myIsCountPending;
  int myCountPasses;
};

/// Jobs of a queue by state, and the total.
class FWEJobsDashboardWidget : public FWEDashboardBase
{
  Q_OBJECT

public:
  FWEJobsDashboardWidget(QObject *prefs, QWidget *parent);
  ~FWEJobsDashboardWidget() override;

public slots:
  void setRobotId(int robotId) override;
  void onQueueDataChanged();
  void onJobsInserted();
  void onJobsRemoved();
  virtual void setupIcons();
  void updateCounts() override;

private:
  QPointer<KxQQueueData> myQueueDataPtr;
};

/// Robots behind a central server by main status, and the total.
class FWERobotsDashboardWidget : public FWEDashboardBase
{
  Q_OBJECT

public:
  FWERobotsDashboardWidget(QObject *prefs, QWidget *parent);
  ~FWERobotsDashboardWidget() override;

public slots:
  void setRobotId(int robotId) override;
  void onRobotListDataChanged();
  void onRobotsInserted();
  void onRobotsRemoved();
  virtual void setupIcons();
  void updateCounts() override;

private:
  QPointer<KxQSubRobotListData> myRobotListDataPtr;
};

/// The dashboard dialog's geometry ("Dashboard").
class FWEDashboardDialogUserPrefs : public FWEDialogUserPrefs
{
  Q_OBJECT

public:
  FWEDashboardDialogUserPrefs(const QString &subGroup, bool isRead, QObject *parent = nullptr);
  ~FWEDashboardDialogUserPrefs() override;

  bool setPrefs(const KxQUserPrefs *other) override;
  KxQUserPrefs *clone() override;
  KxQUserPrefs *createDefault() override;
};

/// Both dashboards of the fleet of the current robot.
class FWEDashboardDialog : public KxQDialogWithRobotId
{
  Q_OBJECT

public:
  explicit FWEDashboardDialog(QWidget *parent = nullptr);
  ~FWEDashboardDialog() override;

  void setRobotId(int robotId) override;
  FWEJobsDashboardWidget *jobsDashboard() const { return myJobsDashboard; }
  FWERobotsDashboardWidget *robotsDashboard() const { return myRobotsDashboard; }

protected:
  virtual void restoreGeometry();
  virtual void saveGeometry();
  virtual void updateContents();

private:
  QWidget *myContainer;
  QVBoxLayout *myContainerLayout;
  QPointer<FWEDashboardDialogUserPrefs> myUserPrefsPtr;
  FWEJobsDashboardWidget *myJobsDashboard;
  FWERobotsDashboardWidget *myRobotsDashboard;
};

#endif // FWEDASHBOARDS_H
