#ifndef KXQMOTORSSTATUSDIALOG_H
#define KXQMOTORSSTATUSDIALOG_H

#include "KxQCore/KxQHasModifiableRobotId.h"

#include <QDialog>
#include <QPointer>

class KxQLabel;
class KxQPushButton;
class KxQRobotStatusData;
class QTimer;

/// Tells the user that a robot's motors are off and, when the server offers
/// it, enables them with one button. Follows the motors state, closes itself
/// after the close delay once they are enabled; Escape does not close it.
class KxQMotorsStatusDialog : public QDialog, public KxQHasModifiableRobotId
{
  Q_OBJECT

public:
  KxQMotorsStatusDialog(const QString &caption, int robotId, QWidget *parent = nullptr,
                        const char *name = nullptr, bool isModal = false,
                        Qt::WindowFlags flags = Qt::WindowFlags(),
                        bool isFollowCurrentRobot = false);
  ~KxQMotorsStatusDialog() override;

  int robotId() const override;
  virtual void setCloseDelay(int msecs);
  int closeDelay() const { return myCloseDelay; }

  KxQLabel *messageLabel() const { return myMessageLabel; }
  KxQPushButton *button() const { return myButton; }
  bool isClosing() const { return myIsClosing; }

public slots:
  void setRobotId(int robotId) override;
  virtual void show();

protected slots:
  void accept() override;
  void reject() override;
  virtual void handleEnable();
  virtual void handleMotorsStateChanged(int state);
  virtual void handleCloseTimeout();
  virtual void handleConnectionChanged(int robot, bool isConnected);

protected:
  virtual void startClose();
  void showEvent(QShowEvent *event) override;

private:
  void buildStateTexts();

  int myRobotId;
  QPointer<KxQRobotStatusData> myStatusData;
  QString myStateTexts[4];
  bool myIsCanEnable;
  KxQLabel *myMessageLabel;
  KxQPushButton *myButton;
  QTimer *myCloseTimer;
  bool myIsClosing;
  bool myIsClosed;
  int myCloseDelay;
};

#endif // KXQMOTORSSTATUSDIALOG_H
