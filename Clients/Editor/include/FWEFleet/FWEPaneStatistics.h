#ifndef FWEPANESTATISTICS_H
#define FWEPANESTATISTICS_H

#include "FWEWidgets/FWEMainSplitterPane.h"
#include "KxQArgModel/KxQArgSearchProxyModel.h"
#include "KxQCore/KxQUserPrefs.h"

#include <QPointer>
#include <QWidget>

class KxQArgSearchProxyModel;
class KxQArgTreeView;
class KxQLineEdit;

/// The statistics pane keeps no values; its group is "Fleet/PaneStatistics".
class FWEPaneStatisticsUserPrefs : public KxQUserPrefs
{
  Q_OBJECT

public:
  FWEPaneStatisticsUserPrefs(bool isRead, QObject *parent = nullptr, const char *name = nullptr);
  ~FWEPaneStatisticsUserPrefs() override;

  bool setPrefs(const KxQUserPrefs *other) override;
  KxQUserPrefs *clone() override;
  KxQUserPrefs *createDefault() override;
  void doSaveState(QSettings *settings) override;
  void doReadState(QSettings *settings) override;

public slots:
  QString settingsGroup() override;
};

/// The "Queuing Statistics" section of a fleet's data store, with a find
/// field over it.
class FWEPaneStatisticsWidget : public QWidget
{
  Q_OBJECT

public:
  FWEPaneStatisticsWidget(QObject *owner, QWidget *parent);
  ~FWEPaneStatisticsWidget() override;

  KxQArgTreeView *treeView() const { return myDataStoreTreeView; }
  KxQArgSearchProxyModel *searchProxyModel() const { return mySearchProxyModel.data(); }
  KxQLineEdit *findLineEdit() const { return myFindLineEdit; }

signals:
  void findText(const QString &subString, int flags, bool isFalseForFleet);

public slots:
  virtual void setRobotId(int robotId);
  virtual void handleFindText(const QString &subString, int flags, bool isExpertParamsChecked);

protected slots:
  void handleSearchTextChanged(const QString &text);

protected:
  virtual void createWidgets();
  virtual void expandTopLevel();

private:
  QWidget *myContainer;
  KxQLineEdit *myFindLineEdit;
  KxQArgTreeView *myDataStoreTreeView;
  QPointer<KxQArgSearchProxyModel> mySearchProxyModel;
};

/// The fleet window's statistics page.
class FWEPaneStatistics : public FWEMainSplitterPane
{
  Q_OBJECT

public:
  FWEPaneStatistics(QWidget *fleetWindow, QWidget *parent);
  ~FWEPaneStatistics() override;

  virtual FWEPaneStatisticsUserPrefs *userPrefs();
  FWEPaneStatisticsWidget *statisticsWidget() const { return myStatisticsWidget; }
  int robotId() override { return myPaneRobotId; }

public slots:
  void setInitialFocus() override;
  virtual void setRobotId(int robotId);

private:
  QPointer<FWEPaneStatisticsUserPrefs> myUserPrefsPtr;
  FWEPaneStatisticsWidget *myStatisticsWidget;
  int myPaneRobotId;
};

#endif // FWEPANESTATISTICS_H
