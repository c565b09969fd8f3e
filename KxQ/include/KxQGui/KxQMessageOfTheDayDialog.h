#ifndef KXQMESSAGEOFTHEDAYDIALOG_H
#define KXQMESSAGEOFTHEDAYDIALOG_H

#include "KxQCore/KxQHasModifiableRobotId.h"

#include <QDialog>

class KxQLabel;
class KxQPushButton;
class QTextEdit;

/// Reads and edits one robot's message of the day and saves it on the robot.
/// Asks before unsaved changes are lost; deletes itself when closed.
class KxQMessageOfTheDayDialog : public QDialog, public KxQHasModifiableRobotId
{
  Q_OBJECT

public:
  enum
  {
    SIGNAL_SET_ROBOT_ID = 79610
  };
  /// Answers of the unsaved-changes questions.
  enum Answer
  {
    ANSWER_YES = 0,
    ANSWER_NO = 1,
    ANSWER_CANCEL = 2
  };

  KxQMessageOfTheDayDialog(int robotId, const QString &caption, QWidget *parent = nullptr,
                           const char *name = nullptr, Qt::WindowFlags flags = Qt::WindowFlags(),
                           bool isFollowCurrentRobot = false);
  ~KxQMessageOfTheDayDialog() override;

  int robotId() const override;

  QTextEdit *editor() const { return myEditor; }
  KxQLabel *titleLabel() const { return myTitleLabel; }
  KxQLabel *lastUpdatedLabel() const { return myLastUpdatedLabel; }
  KxQLabel *statusLabel() const { return myStatusLabel; }
  KxQPushButton *okButton() const { return myOkButton; }
  KxQPushButton *cancelButton() const { return myCancelButton; }
  KxQPushButton *applyButton() const { return myApplyButton; }
  bool isModified() const { return myIsModified; }
  bool isSaveInProgress() const { return myIsSaveInProgress; }

public slots:
  void setRobotId(int robotId) override;

protected slots:
  virtual void handleOk();
  virtual void handleApply();
  void reject() override;
  void done(int r) override;
  virtual void handleCommandComplete(int commandId, bool isSuccess);
  virtual void handleTextChanged();
  virtual void handleMessageOfTheDayChanged(const QString &msg);
  virtual void handleRobotConnectionChanged(int robotId, bool isConnected);
  virtual void handleRobotToolkitShutdown(int robotId, const QString &robotName);

protected:
  /// Whether a save started.
  bool saveMessage(bool isCloseAfter);
  void updateButtons();
  /// A warning box on the main widget.
  virtual void showError(const QString &text);
  /// A question about unsaved changes; Cancel is offered when asked for.
  virtual int askQuestion(const QString &text, bool isWithCancel);

  void customEvent(QEvent *event) override;
  void closeEvent(QCloseEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void hideEvent(QHideEvent *event) override;

private:
  void disconnectRobot();
  QString robotDisplayName();

  int myRobotId;
  bool myIsFollowCurrentRobot;
  KxQLabel *myTitleLabel;
  QTextEdit *myEditor;
  KxQLabel *myLastUpdatedLabel;
  KxQLabel *myStatusLabel;
  KxQPushButton *myOkButton;
  KxQPushButton *myCancelButton;
  KxQPushButton *myApplyButton;
  bool myIsEditable;
  bool myIsModified;
  bool myIsCloseAfterSave;
  bool myIsConnected;
  bool myIsSaveInProgress;
  bool myIsClosing;
  bool myIsDeferring;
  bool myIsLoading;
};

#endif // KXQMESSAGEOFTHEDAYDIALOG_H
