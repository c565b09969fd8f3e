#ifndef KXQROBOTDOCKINGSTATUSDIALOG_H
#define KXQROBOTDOCKINGSTATUSDIALOG_H

#include "KxQCore/KxQHasModifiableRobotId.h"

#include <QDialog>
#include <QPointer>

#include "KxQGui/KxQDelayedClose.h"

class KxQDockingStatusData;
class KxQLabel;
class KxQPushButton;

/// Shows a robot's pending shutdown when it cannot reach its dock, with a
/// live countdown; says when the shutdown was cancelled and then closes
/// itself five seconds later.
class KxQRobotDockingStatusDialog : public QDialog, public KxQHasModifiableRobotId
{
  Q_OBJECT

public:
  enum
  {
    MESSAGE_COUNT = 5,
    CLOSE_MSECS = 5000
  };

  KxQRobotDockingStatusDialog(const QString &caption, int robotId, QWidget *parent = nullptr,
                              const char *name = nullptr, bool isModal = false,
                              Qt::WindowFlags flags = Qt::WindowFlags());
  ~KxQRobotDockingStatusDialog() override;

  int robotId() const override;

  KxQLabel *messageLabel() const { return myMessageLabel; }
  KxQLabel *countdownLabel() const { return myCountdownLabel; }
  KxQPushButton *okButton() const { return myOkButton; }
  int messageIndex() const { return myMessageIndex; }
  bool isWarningShown() const { return myIsWarningShown; }
  QString message(int index) const;

public slots:
  void setRobotId(int robotId) override;
  virtual void show();

protected slots:
  void accept() override;
  virtual void handleDockingStatusSubjectChanged();
  virtual void handleConnectionChanged(int robot, bool isConnected);
  virtual void startClose();
  virtual void stopClose();
  virtual void handleCloseTimeout();

protected:
  virtual void setMessageIndex(int index);
  virtual void updateCountdown();
  void closeEvent(QCloseEvent *event) override;

private:
  int myRobotId;
  QPointer<KxQDockingStatusData> myDockingStatusPtr;
  KxQLabel *myIconLabel;
  KxQLabel *myMessageLabel;
  KxQLabel *myCountdownLabel;
  QWidget *myButtonRow;
  KxQPushButton *myOkButton;
  bool myIsWarningShown;
  int myMessageIndex;
  bool myIsHideAfterBinding;
  int myLastSeconds;
  QString myMessages[MESSAGE_COUNT];
  int myMinutes;
  int mySeconds;
  KxQDelayedClose myDelayedClose;
};

#endif // KXQROBOTDOCKINGSTATUSDIALOG_H
