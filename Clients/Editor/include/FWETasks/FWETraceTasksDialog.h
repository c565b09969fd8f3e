#ifndef FWETRACETASKSDIALOG_H
#define FWETRACETASKSDIALOG_H

#include "FWETasks/FWETasksDialog.h"
#include "KxQRobot/KxQRobotTraceTasksData.h"

#include <QDateTime>
#include <QDialog>
#include <QPointer>

class QDialogButtonBox;
class QLabel;
class QPlainTextEdit;
class QVBoxLayout;

class FWETraceTasksDialogUserPrefs : public FWETasksDialogUserPrefs
{
  Q_OBJECT

public:
  explicit FWETraceTasksDialogUserPrefs(const QString &subGroup = QStringLiteral("TraceTasks"),
                                        bool isRead = true, QObject *parent = nullptr);
  bool setPrefs(const KxQUserPrefs *other) override;
  KxQUserPrefs *clone() override;
  KxQUserPrefs *createDefault() override;
};

/// The tasks a robot begins and ends, one line each, coloured by result.
class FWETraceTasksDialog : public QDialog, public KxQHasModifiableRobotId
{
  Q_OBJECT

public:
  enum
  {
    MAX_LINES = 10000,
    MAX_INDENT = 256
  };

  explicit FWETraceTasksDialog(QWidget *parent);
  ~FWETraceTasksDialog() override;

  int robotId() const override { return myRobotId; }
  QPlainTextEdit *textView() const { return myText; }
  /// The text of one report, without its colour.
  static QString lineText(const QDateTime &timeStamp, int taskDepth, const QString &taskItemName,
                          const QString &taskItemDetails, bool isStarted, int taskStatus,
                          const QString &executionInfo);

public slots:
  void setRobotId(int robotId) override;
  virtual void onTaskTrace(QDateTime timeStamp, bool isTaskExecution, int taskDepth,
                           QString taskItemName, QString taskItemDetails, bool isStarted,
                           KxQRobotTraceTasksData::ZormTaskReturnType taskStatus,
                           QString executionInfo);
  virtual void restoreGeometry();
  virtual void saveGeometry();
  virtual void updateTitle();
  virtual void handleRobotIdChanged();

private:
  int myRobotId = 0;
  QPointer<FWETraceTasksDialogUserPrefs> myUserPrefsPtr;
  QPointer<KxQRobotTraceTasksData> myTraceData;
  QVBoxLayout *myLayout = nullptr;
  QLabel *myLabel = nullptr;
  QPlainTextEdit *myText = nullptr;
  QDialogButtonBox *myButtonBox = nullptr;
};

#endif // FWETRACETASKSDIALOG_H
