#ifndef KXQCLIENTFILETRANSFERMGR_H
#define KXQCLIENTFILETRANSFERMGR_H

#include "KxQRobot/KxQFileTransferMgr.h"

#include "base/KxFunctor.h"

#include <memory>

class KxClientBase;
class KxClientDeleteFileOnServer;
class KxClientFileFromClient;
class KxClientFileToClient;

/// Carries a robot's transfer jobs out over its connection with the core
/// get, put and delete clients; their results complete the current job.
class KxQClientFileTransferMgr : public KxQFileTransferMgr
{
  Q_OBJECT

public:
  KxQClientFileTransferMgr(int robotId, KxClientBase *client);
  ~KxQClientFileTransferMgr() override;

  bool isTransferTypeAvailable(int kind) override;
  bool isTransferInProgress() override;
  QString errorText(int transferId, int status) override;
  void destroyLater() override;
  /// Time without an answer after which a transfer gives up, for the get,
  /// put and delete alike. A test's hook: the application keeps the
  /// default (KxClientFile::DEFAULT_TIMEOUT_MSEC).
  void setTimeoutMsec(int msec);

  // Results of the file clients (network thread).
  /// The transfer a file client's end is of: the current one when it is
  /// of that kind and the client is not at another already; else -1.
  int endedTransferId(int kind, bool isClientAtAnother);
  virtual void handleFileReceived(int result);
  virtual void handleFileSent(int result);
  virtual void handleFileDeleted(int result);

protected:
  bool doGetFileFromRobot(const QString &robotPath, const QString &localPath) override;
  bool doPutFileOnRobot(const QString &localPath, const QString &robotPath) override;
  bool doDeleteFileOnRobot(const QString &robotPath) override;
  /// Stops the job's transfer in its file client, which then reports
  /// nothing more of it; false for an upload whose end has gone (the
  /// robot's reply ends it), unless isEndingNow.
  bool stopOnRobot(KxQFileTransferJob *job, bool isEndingNow) override;

private:
  /// Ends every transfer, stops the thread and lets go of the file clients.
  void releaseClients();
  /// Splits a robot path into its directory (without the trailing
  /// separator) and its file name.
  void splitRobotPath(const QString &robotPath, QByteArray *dir, QByteArray *fileName);
  QString robotFileText(const QString &robotPath);

  KxClientBase *myClient;
  std::unique_ptr<KxClientFileToClient> myGetClient;
  std::unique_ptr<KxClientFileFromClient> myPutClient;
  std::unique_ptr<KxClientDeleteFileOnServer> myDeleteClient;
  KxFunctor1C<KxQClientFileTransferMgr, int> myGetCB;
  KxFunctor1C<KxQClientFileTransferMgr, int> myPutCB;
  KxFunctor1C<KxQClientFileTransferMgr, int> myDeleteCB;
  bool myIsGetAvailable;
  bool myIsPutAvailable;
  bool myIsDeleteAvailable;
};

#endif // KXQCLIENTFILETRANSFERMGR_H
