#ifndef FWEROBOTLOGINDIALOG_H
#define FWEROBOTLOGINDIALOG_H

#include "FWEClient/FWEShowsToolkitInitStatus.h"

#include <QDialog>
#include <QPointer>

class KxQActionPlusString;
class KxQLabel;
class KxQLoginInfoBox;
class KxQPushButton;
class KxQRobotServerUserPrefs;
class KxQRobotToolkit;
class KxQStringHistoryUserPrefs;
class KxQUserNameUserPrefs;

/// Connects to a robot server: user name, password and server, a status
/// line, Connect and Cancel. The toolkit initializer makes the connection;
/// the dialog then checks that the robot offers the feature it was opened
/// for, records the histories and triggers the follow-up action.
class FWERobotLoginDialog : public QDialog, public FWEShowsToolkitInitStatus
{
  Q_OBJECT

public:
  enum RequiredFeature
  {
    /// Any robot will do: the connection is all the dialog is for.
    NO_REQUIRED_FEATURE = -1,
    FILE_OPERATIONS_FEATURE = 0,
    TASK_DOWNLOAD_FEATURE = 1,
    CONFIG_DATA_FEATURE = 2
  };

  FWERobotLoginDialog(const QString &title, int requiredFeature,
                      KxQActionPlusString *followUpAction, KxQUserNameUserPrefs *userNamePrefs,
                      KxQRobotServerUserPrefs *serverNamePrefs, QWidget *parent = nullptr,
                      const char *name = nullptr, bool isModal = true,
                      Qt::WindowFlags flags = Qt::WindowFlags());
  ~FWERobotLoginDialog() override;

  /// What a robot that lacks a feature is told.
  static QString unsupportedFeatureText(KxQRobotToolkit *toolkit, int feature);
  /// The dialog connecting to that host now, else null.
  static FWERobotLoginDialog *findConnectingDialog(const QString &serverHostName);

  virtual KxQActionPlusString *followUpAction();
  KxQLoginInfoBox *loginBox() const { return myLoginBox; }
  KxQLabel *statusLabel() const { return myStatusLabel; }
  KxQPushButton *connectButton() const { return myConnectButton; }
  int connectingRobotId() const { return myRobotId; }
  bool isConnecting() const { return myIsConnecting; }

public slots:
  virtual void setSelectedRobotServer(QString fullServerName);
  virtual void setFocusOnShow(bool b);
  virtual void setRobotServerEnabled(bool isEnabled);
  void handleStatusMessageChanged(QString message) override;
  void handleErrorMessageChanged(QString message) override;
  void reset() override;
  void clear() override;

public:
  virtual void reset(bool isShutdown);
  bool handleInvalidUserInfo(int robotId) override;

protected slots:
  void accept() override;
  void reject() override;
  virtual void handleInitialized();

protected:
  virtual void finishLogin(bool isUnused);
  void closeEvent(QCloseEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void hideEvent(QHideEvent *event) override;

private:
  bool isFeatureSatisfied(KxQRobotToolkit *toolkit);

  int myRequiredFeature;
  QPointer<KxQActionPlusString> myFollowUpAction;
  QPointer<KxQStringHistoryUserPrefs> myUserNamePrefs;
  QPointer<KxQStringHistoryUserPrefs> myServerNamePrefs;
  KxQLoginInfoBox *myLoginBox = nullptr;
  KxQLabel *myStatusLabel = nullptr;
  KxQPushButton *myConnectButton = nullptr;
  int myRobotId = 0;
  bool myIsConnecting = false;
  bool myIsCancelled = false;
};

#endif // FWEROBOTLOGINDIALOG_H
