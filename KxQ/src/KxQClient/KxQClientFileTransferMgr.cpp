#include "KxQClient/KxQClientFileTransferMgr.h"

#include "KxQClient/KxQClientFileData.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQRobot/KxQFileTransferJob.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include "base/KxLog.h"
#include "net/KxClientBase.h"
#include "net/KxClientDeleteFileOnServer.h"
#include "net/KxClientFile.h"
#include "net/KxClientFileFromClient.h"
#include "net/KxClientFileToClient.h"

#include <QtDebug>

namespace
{
const char *UNIT = "KxQClient/KxQClientFileTransferMgr";

// One text serves the three clients' time-out.
static_assert(int(KxClientFileToClient::TIMED_OUT) == int(KxClientDeleteFileOnServer::TIMED_OUT) &&
                  int(KxClientFileToClient::TIMED_OUT) == int(KxClientFileFromClient::TIMED_OUT),
              "the file clients share their time-out code");
} // namespace

KxQClientFileTransferMgr::KxQClientFileTransferMgr(int robotId, KxClientBase *client)
    : KxQFileTransferMgr(robotId), myClient(client),
      myGetCB(this, &KxQClientFileTransferMgr::handleFileReceived),
      myPutCB(this, &KxQClientFileTransferMgr::handleFileSent),
      myDeleteCB(this, &KxQClientFileTransferMgr::handleFileDeleted), myIsGetAvailable(false),
      myIsPutAvailable(false), myIsDeleteAvailable(false)
{
  if (!KXQ_ASSERT_TEXT(client != nullptr, "myClientBase != NULL", UNIT))
    return;
  myGetClient.reset(new KxClientFileToClient(client));
  myPutClient.reset(new KxClientFileFromClient(client));
  myDeleteClient.reset(new KxClientDeleteFileOnServer(client));
  myGetClient->addUpdateCallback(&myGetCB, 2);
  myPutClient->addUpdateCallback(&myPutCB, 2);
  myDeleteClient->addUpdateCallback(&myDeleteCB, 2);
  myIsGetAvailable = myGetClient->isAvailable();
  myIsPutAvailable = myPutClient->isAvailable();
  myIsDeleteAvailable = myDeleteClient->isAvailable();
}

KxQClientFileTransferMgr::~KxQClientFileTransferMgr()
{
  // The thread calls this class's operations: it ends before they go.
  releaseClients();
}

void KxQClientFileTransferMgr::setTimeoutMsec(int msec)
{
  if (myGetClient != nullptr)
    myGetClient->setTimeoutMsec(msec);
  if (myPutClient != nullptr)
    myPutClient->setTimeoutMsec(msec);
  if (myDeleteClient != nullptr)
    myDeleteClient->setTimeoutMsec(msec);
}

void KxQClientFileTransferMgr::releaseClients()
{
  // A put under way on the transfer thread stops at its next packet; one
  // whose end has gone is given up, its reply not waited for.
  if (myPutClient != nullptr)
    myPutClient->cancelPut(true);
  if (myGetClient != nullptr)
    myGetClient->cancelGet();
  stopThread(true);
  if (myGetClient != nullptr)
    myGetClient->remUpdateCallback(&myGetCB);
  if (myPutClient != nullptr)
    myPutClient->remUpdateCallback(&myPutCB);
  if (myDeleteClient != nullptr)
    myDeleteClient->remUpdateCallback(&myDeleteCB);
  myGetClient.reset();
  myPutClient.reset();
  myDeleteClient.reset();
  myClient = nullptr;
}

void KxQClientFileTransferMgr::destroyLater()
{
  releaseClients();
  KxQFileTransferMgr::destroyLater();
}

bool KxQClientFileTransferMgr::isTransferTypeAvailable(int kind)
{
  switch (kind)
  {
  case KxQFileTransferJob::GET_FILE:
    return myIsGetAvailable;
  case KxQFileTransferJob::PUT_FILE:
    return myIsPutAvailable;
  case KxQFileTransferJob::DELETE_FILE:
    return myIsDeleteAvailable;
  default:
    return false;
  }
}

void KxQClientFileTransferMgr::splitRobotPath(const QString &robotPath, QByteArray *dir,
                                              QByteArray *fileName)
{
  // A temporary of the transfer thread, which has no event loop: it posts
  // nothing and goes with the call.
  KxQClientFileData file(robotId());
  file.blockSignals(true);
  file.setFile(robotPath);
  QString dirName = file.dirName();
  if (dirName.endsWith(QLatin1Char('/')) || dirName.endsWith(QLatin1Char('\\')))
    dirName.chop(1);
  *dir = dirName.toUtf8();
  *fileName = file.fileName().toUtf8();
}

bool KxQClientFileTransferMgr::doGetFileFromRobot(const QString &robotPath,
                                                  const QString &localPath)
{
  if (myGetClient == nullptr)
    return false;
  QByteArray dir;
  QByteArray fileName;
  splitRobotPath(robotPath, &dir, &fileName);
  const QByteArray local = localPath.toUtf8();
  qDebug("%sKxQClientFileTransferMgr::doGetFileFromRobot:\n  directory = %s\n\tfileName = "
         "%s\n\ttoFilePath = %s",
         KxQ::robotName(robotId()), dir.constData(), fileName.constData(), local.constData());
  return myGetClient->getFileFromDirectory(dir.isEmpty() ? nullptr : dir.constData(),
                                           fileName.constData(), local.constData(), false);
}

bool KxQClientFileTransferMgr::doPutFileOnRobot(const QString &localPath, const QString &robotPath)
{
  if (myPutClient == nullptr)
    return false;
  QByteArray dir;
  QByteArray fileName;
  splitRobotPath(robotPath, &dir, &fileName);
  const QByteArray local = localPath.toUtf8();
  qDebug("%sKxQClientFileTransferMgr::doPutFileOnRobot:\n  directory = %s\n\tfileName = "
         "%s\n\tfromFilePath = %s",
         KxQ::robotName(robotId()), dir.constData(), fileName.constData(), local.constData());
  const int speed = myPutClient->isInterleavedAvailable() ? KxClientFileFromClient::SPEED_SLOW
                                                          : KxClientFileFromClient::SPEED_AUTO;
  return myPutClient->putFileToDirectory(dir.constData(), fileName.constData(), local.constData(),
                                         speed, false);
}

bool KxQClientFileTransferMgr::doDeleteFileOnRobot(const QString &robotPath)
{
  if (myDeleteClient == nullptr)
    return false;
  QByteArray dir;
  QByteArray fileName;
  splitRobotPath(robotPath, &dir, &fileName);
  qDebug("%sKxQClientFileTransferMgr::doDeleteFileOnRobot:\n  directory = %s\n\tfileName = %s",
         KxQ::robotName(robotId()), dir.constData(), fileName.constData());
  return myDeleteClient->deleteFileFromDirectory(dir.constData(), fileName.constData());
}

int KxQClientFileTransferMgr::endedTransferId(int kind, bool isClientAtAnother)
{
  // The end of one given up meanwhile (cancelled, or the transfers stopped
  // as the robot goes) is no other transfer's: one the client has begun
  // since, or none.
  const int transferId = currentTransferId();
  const KxQFileTransferJob *job = transferId >= 0 ? findRequest(transferId) : nullptr;
  if (job == nullptr || job->kind() != kind || isClientAtAnother)
  {
    KxLog::log(KxLog::Normal, "%sKxQClientFileTransferMgr: the end of a transfer given up, ignored",
               KxQ::robotName(robotId()));
    return -1;
  }
  return transferId;
}

void KxQClientFileTransferMgr::handleFileReceived(int result)
{
  KxLog::log(KxLog::Normal, "%sKxQClientFileTransferMgr::handleFileReceived(%i)",
             KxQ::robotName(robotId()), result);
  const int transferId = endedTransferId(KxQFileTransferJob::GET_FILE,
                                         myGetClient != nullptr && myGetClient->isWaitingForFile());
  if (transferId >= 0)
    reportTransferComplete(transferId, result);
}

void KxQClientFileTransferMgr::handleFileSent(int result)
{
  KxLog::log(KxLog::Normal, "%sKxQClientFileTransferMgr::handleFileSent(%i)",
             KxQ::robotName(robotId()), result);
  const int transferId = endedTransferId(KxQFileTransferJob::PUT_FILE,
                                         myPutClient != nullptr && myPutClient->isWaitingForFile());
  if (transferId >= 0)
    reportTransferComplete(transferId, result);
}

void KxQClientFileTransferMgr::handleFileDeleted(int result)
{
  KxLog::log(KxLog::Normal, "%sKxQClientFileTransferMgr::handleFileDeleted(%i)",
             KxQ::robotName(robotId()), result);
  const int transferId =
      endedTransferId(KxQFileTransferJob::DELETE_FILE,
                      myDeleteClient != nullptr && myDeleteClient->isWaitingForFile());
  if (transferId >= 0)
    reportTransferComplete(transferId, result);
}

bool KxQClientFileTransferMgr::stopOnRobot(KxQFileTransferJob *job, bool isEndingNow)
{
  if (!KXQ_ASSERT_TEXT(job != nullptr, "transferRequest != NULL", UNIT))
    return true;
  const QByteArray local = job->localPath().toUtf8();
  if (job->kind() == KxQFileTransferJob::GET_FILE)
  {
    KxLog::log(KxLog::Normal, "%sKxQClientFileTransferMgr::cancelCurrent() cancelling get for %s",
               KxQ::robotName(robotId()), local.constData());
    if (myGetClient != nullptr)
      myGetClient->cancelGet();
    return true;
  }
  if (job->kind() != KxQFileTransferJob::PUT_FILE)
    return true;
  KxLog::log(KxLog::Normal, "%sKxQClientFileTransferMgr::cancelCurrent() cancelling put for %s",
             KxQ::robotName(robotId()), local.constData());
  return myPutClient == nullptr || myPutClient->cancelPut(isEndingNow);
}

bool KxQClientFileTransferMgr::isTransferInProgress()
{
  const bool isBase = KxQFileTransferMgr::isTransferInProgress();
  const bool isBusy = (myGetClient != nullptr && myGetClient->isWaitingForFile()) ||
                      (myPutClient != nullptr && myPutClient->isWaitingForFile()) ||
                      (myDeleteClient != nullptr && myDeleteClient->isWaitingForFile());
  if (isBase && !isBusy)
    KxLog::log(KxLog::Verbose, "%sKxQClientFileTransferMgr::isTransferInProgress() bad state error",
               KxQ::robotName(robotId()));
  else if (!isBase && isBusy)
    KxLog::log(KxLog::Verbose,
               "%sKxQClientFileTransferMgr::isTransferInProgress() probably still cancelling...",
               KxQ::robotName(robotId()));
  return isBase || isBusy;
}

QString KxQClientFileTransferMgr::robotFileText(const QString &robotPath)
{
  return KxQ::joinPath(KxQ::pathDirName(robotPath), KxQ::pathFileName(robotPath));
}

QString KxQClientFileTransferMgr::errorText(int transferId, int status)
{
  if (status == 0)
    return QString("");
  KxQFileTransferJob *job = findRequest(transferId);
  QString robotPath;
  QString localPath;
  int kind = KxQFileTransferJob::GET_FILE;
  if (KXQ_ASSERT_TEXT(job != nullptr, "request != NULL", UNIT))
  {
    robotPath = job->robotPath();
    localPath = job->localPath();
    kind = job->kind();
  }
  QString robot;
  KxQRobotToolkit *toolkit = KxQEnv::getIt()->getRobotToolkit(robotId());
  if (KXQ_ASSERT_TEXT(toolkit != nullptr, "toolkit != NULL", UNIT))
    robot = toolkit->robotName();
  const QString folder = KxQ::pathDirName(robotPath);
  const QString robotFile = robotFileText(robotPath);
  const QString localFile = robotFileText(localPath);
  // The application's clients keep the default time-out.
  const QString silence = tr("Robot %1 sent nothing for %2 s.")
                              .arg(robot)
                              .arg(KxClientFile::DEFAULT_TIMEOUT_MSEC / 1000);

  if (kind == KxQFileTransferJob::GET_FILE || kind == KxQFileTransferJob::DELETE_FILE)
  {
    switch (status)
    {
    case 1:
      return tr("Access to folder %1 is not allowed on robot %2.").arg(folder, robot);
    case 2:
      return tr("File %1 does not exist on\nrobot %2.").arg(robotFile, robot);
    case 3:
      return tr("The file name (%1) was invalid.").arg(robotFile);
    case 4:
      return tr("Error reading file %1 on robot %2.").arg(robotFile, robot);
    case -1:
      return tr("An internal error occurred (directory does not match).");
    case -2:
      return tr("Error writing file %1").arg(localFile);
    case KxClientFileToClient::TIMED_OUT:
      return silence;
    case KxClientFileToClient::BAD_REPLY:
      return tr("Robot %1 sent a malformed reply.").arg(robot);
    default:
      return KxQFileTransferMgr::errorText(transferId, status);
    }
  }
  if (kind != KxQFileTransferJob::PUT_FILE)
    return QString("");
  switch (status)
  {
  case 1:
    return tr("A file is currently being downloaded.");
  case 2:
    return tr("Access to folder %1 is not allowed on robot %2.").arg(folder, robot);
  case 3:
    return tr("Folder %1 does not exist on robot %2.").arg(folder, robot);
  case 4:
    return tr("The file name (%1) was invalid.").arg(robotFile);
  case 5:
    return tr("An error occurred while writing the temp file for %1\non robot %2.")
        .arg(robotFile, robot);
  case 6:
    return tr("An error occurred while saving the file\n%1 on robot %2.").arg(robotFile, robot);
  case 7:
    return tr("Another user is currently uploading the file\n%1 to robot %2.")
        .arg(robotFile, robot);
  case 8:
    return tr("The request timed out and was cancelled because\nanother user is waiting.");
  case 9:
    return tr("The file %1 does not exist\non robot %2.").arg(robotFile, robot);
  case KxClientFileFromClient::TIMED_OUT:
    return silence;
  default:
    return KxQFileTransferMgr::errorText(transferId, status);
  }
}
