#ifndef KXQROBOTSTARTUPSTATUSDIALOG_H
#define KXQROBOTSTARTUPSTATUSDIALOG_H

#include "KxQCore/KxQHasModifiableRobotId.h"

#include <QDialog>
#include <QPointer>

#include "KxQGui/KxQDelayedClose.h"

class KxQButtonWithPopup;
class KxQLabel;
class KxQPushButton;
class KxQRobotCommander;
class KxQRobotBox;
class KxQRobotData;
class KxQRobotStatusData;
class QAction;
class QMenu;

/// A robot's start-up progress: a message for its start-up state, its live
/// status and mode, and while a restart is pending "Postpone" (5 or 30
/// minutes) and "Restart Now".
class KxQRobotStartupStatusDialog : public QDialog, public KxQHasModifiableRobotId
{
  Q_OBJECT

public:
  enum
  {
    CLOSE_MSECS = 5000
  };

  KxQRobotStartupStatusDialog(const QString &caption, int robotId, QWidget *parent = nullptr,
                              const char *name = nullptr, bool isModal = false,
                              Qt::WindowFlags flags = Qt::WindowFlags());
  ~KxQRobotStartupStatusDialog() override;

  int robotId() const override;

  KxQLabel *messageLabel() const { return myMessageLabel; }
  KxQRobotBox *robotBox() const { return myRobotBox; }
  KxQButtonWithPopup *postponeButton() const { return myPostponeButton; }
  KxQPushButton *restartButton() const { return myRestartButton; }
  QMenu *minutesMenu() const { return myMinutesMenu; }
  QString currentMessage() const { return myCurrentMessage; }
  int postponeMinutes() const { return myPostponeMinutes; }

public slots:
  void setRobotId(int robotId) override;
  virtual void show();

protected slots:
  virtual void restartNow();
  virtual void postpone();
  virtual void handleStartupChanged(int state, const QString &subStateInfo, int secsToRestart);
  virtual void handleConfigAboutToRestart(int restartType);
  virtual void startClose();
  virtual void stopClose();
  virtual void handleCloseTimeout();
  virtual void handleMinutesToggled(bool isOn);
  virtual void handleMinutesActionTriggered(QAction *action);

protected:
  virtual void updateStartupState(int state, const QString &subStateInfo, int secsToRestart,
                                  int robotId);
  /// Asked before "Restart Now" sends its command.
  virtual bool confirmRestartNow(int robotId);
  virtual void setMessage(const QString &text);
  virtual void updateCountdown();
  void closeEvent(QCloseEvent *event) override;

private:
  /// The sender as status data of a robot; null with the assertion warning.
  KxQRobotStatusData *senderStatusData();
  /// The commander of the status data's robot; null with the assertion
  /// warning of the failed check.
  KxQRobotCommander *requestCommander(int *robotId);
  void showConfigRestart(int robotId);

  int myRobotId;
  QPointer<KxQRobotStatusData> myRobotStatusPtr;
  QPointer<KxQRobotData> myRobotData;
  KxQLabel *myIconLabel;
  KxQLabel *myMessageLabel;
  KxQRobotBox *myRobotBox;
  QMenu *myMinutesMenu;
  int myPostponeMinutes;
  KxQButtonWithPopup *myPostponeButton;
  KxQPushButton *myRestartButton;
  QString myCurrentMessage;
  bool myIsHideAfterBinding;
  bool myIsStartupStateAvailable;
  int mySecsToRestart;
  KxQDelayedClose myDelayedClose;
};

#endif // KXQROBOTSTARTUPSTATUSDIALOG_H
