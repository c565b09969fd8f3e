#ifndef FWEFILETRANSFERUSERPREFS_H
#define FWEFILETRANSFERUSERPREFS_H

#include "KxQGui/KxQWidgetUserPrefs.h"

/// Folders and flags of file transfers, in the settings group
/// "/FileTransfers": the transfer dialog's last local folder, the folder
/// where robot files are copied for editing, the download folder, and two
/// dialog flags.
class FWEFileTransferUserPrefs : public KxQDialogUserPrefs
{
  Q_OBJECT

public:
  explicit FWEFileTransferUserPrefs(bool isRead = true, QObject *parent = nullptr,
                                    const char *name = nullptr);
  ~FWEFileTransferUserPrefs() override;

  bool setPrefs(const KxQUserPrefs *other) override;
  KxQUserPrefs *clone() override;
  KxQUserPrefs *createDefault() override;
  QString settingsGroup() override;

  virtual QString localPathName();
  virtual QString tempPathName();
  virtual QString downloadPathName();
  virtual bool isAutoCloseProgressDialog();
  virtual bool isShowConfirmDisconnect();

public slots:
  virtual void setLocalPathName(const QString &pathName);
  virtual void setTempPathName(const QString &pathName);
  virtual void setAutoCloseProgressDialog(bool isAutoClose);
  virtual void setShowConfirmDisconnect(bool isShow);

protected:
  void doSaveState(QSettings *settings) override;
  void doReadState(QSettings *settings) override;

private:
  void determineDefaultTempDir();
  void determineDefaultDownloadDir();

  QString myLocalPathName;
  QString myTempPathName;
  QString myDownloadPathName;
  bool myIsAutoCloseProgressDialog;
  bool myIsShowConfirmDisconnect;
};

#endif // FWEFILETRANSFERUSERPREFS_H
