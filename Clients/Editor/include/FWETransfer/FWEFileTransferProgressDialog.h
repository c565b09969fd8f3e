#ifndef FWEFILETRANSFERPROGRESSDIALOG_H
#define FWEFILETRANSFERPROGRESSDIALOG_H

#include <QDialog>
#include <QPointer>
#include <QString>

class FWEFileTransferUserPrefs;
class FWEProgressLabel;
class KxQCheckBox;
class KxQFileTransferJob;
class KxQFileTransferMgr;
class KxQLabel;
class QLabel;
class QPushButton;
class QTimer;

/// Follows the request queue of one robot's file transfer manager: what is
/// being moved, how many requests wait, how each ended; cancels the current
/// request or all. Shows itself when a request is queued or starts, and can
/// close itself shortly after the queue has emptied without errors.
class FWEFileTransferProgressDialog : public QDialog
{
  Q_OBJECT

public:
  enum Feature
  {
    PENDING_LABEL = 1,
    AUTO_CLOSE_CHECK_BOX = 2,
    OK_BUTTON = 4,
    CANCEL_BUTTON = 8,
    CANCEL_ALL_BUTTON = 16,
    ALL_FEATURES = 255
  };
  enum
  {
    DEFAULT_CLOSE_DELAY_MSECS = 800
  };

  FWEFileTransferProgressDialog(const QString &title, KxQFileTransferMgr *transferMgr,
                                FWEFileTransferUserPrefs *userPrefs, QWidget *parent = nullptr,
                                const char *name = nullptr, bool modal = false,
                                Qt::WindowFlags flags = Qt::WindowFlags(),
                                int features = ALL_FEATURES);
  ~FWEFileTransferProgressDialog() override;

  virtual void setCloseTimeout(int msecs);
  virtual void setTransferMessage(int transferType, const QString &message);
  /// While on, the request the box is for waits for its turn behind the
  /// robot's other transfers: Cancel is offered and gives it up as Esc
  /// does (the box is rejected), cancelling none of the others.
  void setWaitingForTurn(bool isWaiting);
  bool isWaitingForTurn() const { return myIsWaitingForTurn; }

  int closeTimeout() const { return myCloseDelay; }
  bool isCountdownStarted() const { return myIsCountdownStarted; }
  KxQLabel *messageLabel() const { return myMessageLabel; }
  QLabel *pendingLabel() const { return myPendingLabel; }
  QLabel *detailsLabel() const { return myDetailsLabel; }
  FWEProgressLabel *progressLabel() const { return myProgressLabel; }
  KxQCheckBox *autoCloseCheckBox() const { return myAutoCloseCheckBox; }
  QPushButton *okButton() const { return myOkButton; }
  QPushButton *cancelButton() const { return myCancelButton; }
  QPushButton *cancelAllButton() const { return myCancelAllButton; }

public slots:
  void accept() override;
  virtual void handleCancel();
  virtual void handleCancelAll();
  virtual void handleTransferPending(int transferId);
  virtual void handleTransferStarted(int transferId);
  virtual void handleTransferComplete(int transferId, int status);
  virtual void handleCloseTimeout();
  virtual void handleRobotCommandSent(int commandId);
  virtual void handleConnectionChanged(int robot, bool isConnected);

protected:
  virtual void startClose();
  virtual void clearMessages();
  virtual void updatePendingMessage();
  virtual void setCurrentRequest(KxQFileTransferJob *request);
  void showEvent(QShowEvent *event) override;

private:
  QString robotName();

  QPointer<KxQFileTransferMgr> myTransferMgrPtr;
  QPointer<FWEFileTransferUserPrefs> myUserPrefsPtr;
  QString myTransferMessages[3];
  KxQLabel *myMessageLabel = nullptr;
  QLabel *myPendingLabel = nullptr;
  FWEProgressLabel *myProgressLabel = nullptr;
  QLabel *myDetailsLabel = nullptr;
  KxQCheckBox *myAutoCloseCheckBox = nullptr;
  QPushButton *myOkButton = nullptr;
  QPushButton *myCancelButton = nullptr;
  QPushButton *myCancelAllButton = nullptr;
  QTimer *myCloseTimer = nullptr;
  KxQFileTransferJob *myCurrentRequest = nullptr;
  /// The request whose cancel the status bar shows, and that text, until
  /// the request ends.
  int myStatusCancelId = 0;
  QString myStatusCancelText;
  int myRobotId = 0;
  bool myIsCountdownStarted = false;
  bool myIsClosing = false;
  bool myIsWaitingForTurn = false;
  int myCloseDelay = DEFAULT_CLOSE_DELAY_MSECS;
};

#endif // FWEFILETRANSFERPROGRESSDIALOG_H
