#include "net/KxClientDeleteFileOnServer.h"

#include "base/KxLog.h"
#include "net/KxClientBase.h"
#include "net/KxNetPacket.h"
#include "KxClientFileCommon.h"

using KxNetSupport::readLocked;
using KxNetSupport::writeLocked;

KxClientDeleteFileOnServer::KxClientDeleteFileOnServer(KxClientBase *client)
    : myClient(client), myTimeoutMsec(KxClientFile::DEFAULT_TIMEOUT_MSEC),
      myCallbacks("KxClientDeleteFileOnServer::addUpdateCallback: Invalid position."),
      myFileDeletedCB(this, &KxClientDeleteFileOnServer::handleFileDeleted),
      myCycleCB(this, &KxClientDeleteFileOnServer::checkTimeout)
{
  myDataMutex.setLogName("KxClientDeleteFileOnServer::myDataMutex");
  myCallbacks.setLogName("KxClientDeleteFileOnServer::myCallbackMutex");
  if (myClient != nullptr)
  {
    myClient->addHandler("deleteFile", &myFileDeletedCB);
    myClient->addCycleCallback(&myCycleCB);
  }
}

KxClientDeleteFileOnServer::~KxClientDeleteFileOnServer()
{
  if (myClient != nullptr)
  {
    myClient->remCycleCallback(&myCycleCB);
    myClient->remHandler("deleteFile", &myFileDeletedCB);
  }
}

void KxClientDeleteFileOnServer::setTimeoutMsec(int msec)
{
  writeLocked(myDataMutex, myTimeoutMsec, msec);
}

bool KxClientDeleteFileOnServer::deleteFileFromDirectory(const char *directory,
                                                         const char *fileName)
{
  std::string path;
  {
    std::lock_guard<KxMutex> guard(myDataMutex);
    if (fileName == nullptr || fileName[0] == '\0')
    {
      KxLog::log(KxLog::Terse, "KxClientDeleteFileOnServer: NULL or empty fileName ('%s')",
                 fileName != nullptr ? fileName : "NULL");
      return false;
    }
    if (myClient == nullptr || !myClient->dataExists("deleteFile"))
    {
      KxLog::log(KxLog::Normal, "KxClientDeleteFileOnServer::deleteFileFromDirectory: Tried "
                                "to delete file but the server doesn't support it.");
      return false;
    }
    if (myIsWaitingForReturn)
    {
      KxLog::log(KxLog::Terse,
                 "KxClientDeleteFileOnServer: already busy deleting a file '%s' cannot delete '%s'",
                 myFileName.c_str(), fileName);
      return false;
    }
    myDirectory = directory != nullptr ? directory : "";
    myFileName = fileName;
    myFileWithPath = KxClientFile::buildServerPath(directory, fileName);
    myIsWaitingForReturn = true;
    myRequested.setToNow();
    path = myFileWithPath;
  }
  KxNetPacket packet;
  packet.strToBuf(path.c_str());
  myClient->requestOnce("deleteFile", &packet);
  KxLog::log(KxLog::Normal, "Requested delete of file %s", path.c_str());
  return true;
}

bool KxClientDeleteFileOnServer::isAvailable()
{
  return myClient != nullptr && myClient->dataExists("deleteFile");
}

bool KxClientDeleteFileOnServer::isWaitingForFile()
{
  return readLocked(myDataMutex, myIsWaitingForReturn);
}

void KxClientDeleteFileOnServer::addUpdateCallback(KxFunctor1<int> *functor, int position)
{
  myCallbacks.add(functor, position);
}

void KxClientDeleteFileOnServer::remUpdateCallback(KxFunctor1<int> *functor)
{
  myCallbacks.removeOne(functor);
}

void KxClientDeleteFileOnServer::handleFileDeleted(KxNetPacket *packet)
{
  uint16_t ret = 0;
  {
    std::lock_guard<KxMutex> guard(myDataMutex);
    if (!myIsWaitingForReturn)
      return;
    ret = packet->bufToUByte2();
    // The name is not used; it is read past whole.
    KxNetSupport::readText(packet, KxNetSupport::LONG_TEXT);
    myIsWaitingForReturn = false;
  }
  myCallbacks.invoke(static_cast<int>(ret));
}

void KxClientDeleteFileOnServer::checkTimeout()
{
  {
    std::lock_guard<KxMutex> guard(myDataMutex);
    if (!myIsWaitingForReturn || myRequested.elapsedMsec() < myTimeoutMsec)
      return;
    myIsWaitingForReturn = false;
    KxLog::log(KxLog::Normal, "KxClientDeleteFileOnServer: No reply for delete of %s, giving up",
               myFileWithPath.c_str());
  }
  myCallbacks.invoke(static_cast<int>(TIMED_OUT));
}
