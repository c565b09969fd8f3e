#ifndef FWEFILETRANSFERDIALOG_H
#define FWEFILETRANSFERDIALOG_H

#include <QDialog>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVector>

class FWEFileTransferConfirmDialog;
class FWEFileTransferProgressDialog;
class FWEFileTransferStatusLogDialog;
class FWEFileTransferUserPrefs;
class FWEIconLabel;
class KxQDirBox;
class KxQDirData;
class KxQFileData;
class KxQFileTransferMgr;
class KxQLocalDirData;
class QLabel;
class QPushButton;

/// Moves files between this computer and one robot: the robot's folder on
/// the left, a local folder on the right, each in a directory box. A
/// selection becomes requests queued at the robot's file transfer manager;
/// overwrites and deletes are confirmed first; a progress dialog follows the
/// queue and a log lists every request.
class FWEFileTransferDialog : public QDialog
{
  Q_OBJECT

public:
  enum Box
  {
    ROBOT_BOX = 0,
    LOCAL_BOX = 1
  };
  enum Button
  {
    DOWNLOAD_BUTTON = 0,
    UPLOAD_BUTTON = 1
  };
  enum TransferType
  {
    DOWNLOAD_TYPE = 0,
    UPLOAD_TYPE = 1,
    DELETE_TYPE = 2
  };

  FWEFileTransferDialog(const QString &title, int robotId, QWidget *parent = nullptr,
                        const char *name = nullptr, bool modal = false,
                        Qt::WindowFlags flags = Qt::WindowFlags());
  ~FWEFileTransferDialog() override;

  int robotId() const { return myRobotId; }
  KxQDirBox *dirBox(int box) const;
  QPushButton *transferButton(int button) const;
  QPushButton *selectAllButton(int box) const;
  QPushButton *clearAllButton(int box) const;
  QPushButton *refreshButton() const { return myRefreshButton; }
  QPushButton *viewLogButton() const { return myViewLogButton; }
  QPushButton *closeButton() const { return myCloseButton; }
  /// The text shown for a robot without file operations (empty otherwise).
  QLabel *messageLabel() const { return myMessageLabel; }
  FWEFileTransferProgressDialog *progressDialog() const;
  FWEFileTransferStatusLogDialog *logDialog() const { return myLogDialog; }
  bool isConnectionLost() const { return myIsConnectionLost; }

  /// Whether a name from a robot's listing may become a local file name in
  /// the folder: not empty, ".", "..", and without a separator.
  static bool isSafeFileName(const QString &name);

public slots:
  virtual void handleDownload();
  virtual void handleUpload();
  virtual void handleDelete();
  virtual void handleRefresh();
  virtual void handleViewLog();
  virtual void handleDisconnect();
  void reject() override;
  virtual void handleConnectionChanged(bool isConnect);
  virtual void handleTransferComplete(int transferId, int status);
  virtual void handleRobotSelectionChanged();
  virtual void handleLocalSelectionChanged();
  virtual void handleLocalCdComplete(bool isSuccess);
  virtual void handleSelectAllClicked();
  virtual void handleClearAllClicked();
  virtual void updateSelectClearButtons();

public:
  virtual void updateTransferButton(int box, int button);
  virtual void transferSelectedFiles(int type, int sourceBox, int targetBox);

private:
  KxQFileTransferMgr *transferMgr();
  QString robotName();
  /// Runs the confirmation; the entries to go on with (none when cancelled
  /// or the connection was lost meanwhile).
  QList<KxQFileData *> confirm(const QString &title, KxQDirData *dirData,
                               const QList<KxQFileData *> &fileList, const QVector<bool> &marks,
                               int mode);
  void makeProgressDialog();
  FWEFileTransferStatusLogDialog *makeLogDialog();
  /// The local target of a downloaded entry, or empty when its name from the
  /// robot does not name a file in the folder (then it is reported).
  QString downloadTarget(KxQFileData *entry, const QString &sourceFolder,
                         const QString &targetFolder);
  void reportRefused(KxQFileData *entry, const QString &targetFolder);
  QWidget *makeHeader(const QIcon &icon, const QString &text, FWEIconLabel **iconLabel);

  int myRobotId;
  KxQDirBox *myDirBoxes[2] = {nullptr, nullptr};
  QIcon myHeaderIcons[2];
  FWEIconLabel *myHeaderIconLabels[2] = {nullptr, nullptr};
  QPushButton *mySelectAllButtons[2] = {nullptr, nullptr};
  QPushButton *myClearAllButtons[2] = {nullptr, nullptr};
  QPushButton *myTransferBtns[2] = {nullptr, nullptr};
  QPushButton *myRefreshButton = nullptr;
  QPushButton *myViewLogButton = nullptr;
  QPushButton *myCloseButton = nullptr;
  QLabel *myMessageLabel = nullptr;
  FWEFileTransferConfirmDialog *myConfirmDialog = nullptr;
  QPointer<FWEFileTransferProgressDialog> myProgressDialogPtr;
  FWEFileTransferStatusLogDialog *myLogDialog = nullptr;
  QPointer<FWEFileTransferUserPrefs> myUserPrefsPtr;
  QPointer<KxQFileTransferMgr> myTransferMgrPtr;
  KxQLocalDirData *myLocalDirData = nullptr;
  bool myIsConnectionLost = false;
};

#endif // FWEFILETRANSFERDIALOG_H
