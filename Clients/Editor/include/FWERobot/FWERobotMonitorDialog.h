#ifndef FWEROBOTMONITORDIALOG_H
#define FWEROBOTMONITORDIALOG_H

#include "FWECore/FWEDialogUserPrefs.h"
#include "KxQGui/KxQDialogWithRobotId.h"

#include <QHash>
#include <QPointer>

class QSplitter;
class QStackedWidget;

/// The monitor windows' preferences: the dialog's geometry plus the pane
/// sizes of the monitor's splitter.
class FWERobotMonitorDialogUserPrefs : public FWEDialogUserPrefs
{
  Q_OBJECT

public:
  FWERobotMonitorDialogUserPrefs(const QString &subGroup, bool isRead, QObject *parent = nullptr,
                                 const char *name = nullptr);
  ~FWERobotMonitorDialogUserPrefs() override;

  bool setPrefs(const KxQUserPrefs *other) override;
  KxQUserPrefs *clone() override;
  KxQUserPrefs *createDefault() override;
  virtual void saveSplitterSizes(QSplitter *splitter);
  virtual void restoreSplitterSizes(QSplitter *splitter);
  QHash<int, int> splitterSizes() const { return mySplitterSizes; }

protected:
  void doSaveState(QSettings *settings) override;
  void doReadState(QSettings *settings) override;

private:
  QHash<int, int> mySplitterSizes;
};

/// A small window that watches one robot through its compact monitor: its
/// audio, its camera videos or its current tasks, as it was opened for.
class FWERobotMonitorDialog : public KxQDialogWithRobotId
{
  Q_OBJECT

public:
  FWERobotMonitorDialog(const QString &title, QWidget *parent,
                        FWERobotMonitorDialogUserPrefs *userPrefs, int showFlags,
                        const char *name = nullptr);
  ~FWERobotMonitorDialog() override;

  /// Makes the audio, video or tasks monitor window of a robot tool dialog
  /// type; null without a main window.
  static QWidget *create(int dialogType, QWidget *parent);

  QStackedWidget *widgetStack() const { return myWidgetStack; }
  int showFlags() const { return myShowFlags; }

public slots:
  void setRobotId(int robotId) override;
  virtual void setListening(bool isListening);
  void accept() override;

protected:
  virtual void loadDialogState();
  virtual void saveDialogState();
  virtual void updateRobot();

private:
  QStackedWidget *myWidgetStack = nullptr;
  int myShowFlags;
  QPointer<FWERobotMonitorDialogUserPrefs> myUserPrefsPtr;
};

#endif // FWEROBOTMONITORDIALOG_H
