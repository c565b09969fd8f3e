#include "net/KxClientFileToClient.h"

#include <climits>
#include <cstring>

#include "base/KxLog.h"
#include "base/KxUtil.h"
#include "net/KxClientBase.h"
#include "net/KxNetPacket.h"
#include "platform/KxAtomicFile.h"
#include "KxClientFileCommon.h"

using KxNetSupport::readLocked;
using KxNetSupport::writeLocked;

namespace
{
/// Chunk stored, the get goes on (no code a server or this client reports).
const int GOING_ON = INT_MIN;
} // namespace

KxClientFileToClient::KxClientFileToClient(KxClientBase *client)
    : myClient(client), myTimeoutMsec(KxClientFile::DEFAULT_TIMEOUT_MSEC),
      myCallbacks("KxClientFileToClient::addUpdateCallback: Invalid position."),
      myGetFileCB(this, &KxClientFileToClient::handleGetFile),
      myGetFileWithTimestampCB(this, &KxClientFileToClient::handleGetFileWithTimestamp),
      myCycleCB(this, &KxClientFileToClient::checkTimeout)
{
  myDataMutex.setLogName("KxClientFileToClient::myDataMutex");
  myCallbacks.setLogName("KxClientFileToClient::myCallbackMutex");
  if (myClient != nullptr)
  {
    myClient->addHandler("getFile", &myGetFileCB);
    myClient->addHandler("getFileWithTimestamp", &myGetFileWithTimestampCB);
    myClient->addCycleCallback(&myCycleCB);
  }
}

KxClientFileToClient::~KxClientFileToClient()
{
  if (myClient != nullptr)
  {
    myClient->remCycleCallback(&myCycleCB);
    myClient->remHandler("getFile", &myGetFileCB);
    myClient->remHandler("getFileWithTimestamp", &myGetFileWithTimestampCB);
  }
  std::lock_guard<KxMutex> guard(myDataMutex);
  discardLocalFile();
}

void KxClientFileToClient::setTimeoutMsec(int msec)
{
  writeLocked(myDataMutex, myTimeoutMsec, msec);
}

bool KxClientFileToClient::isAvailable()
{
  return myClient != nullptr &&
         (myClient->dataExists("getFile") || myClient->dataExists("getFileWithTimestamp"));
}

bool KxClientFileToClient::isTimestampAvailable()
{
  return myClient != nullptr && myClient->dataExists("getFileWithTimestamp");
}

bool KxClientFileToClient::isWaitingForFile()
{
  return readLocked(myDataMutex, myIsWaitingForFile);
}

void KxClientFileToClient::addUpdateCallback(KxFunctor1<int> *functor, int position)
{
  myCallbacks.add(functor, position);
}

void KxClientFileToClient::remUpdateCallback(KxFunctor1<int> *functor)
{
  myCallbacks.removeOne(functor);
}

bool KxClientFileToClient::getFileFromDirectory(const char *directory, const char *fileName,
                                                const char *clientFileName, bool isSetTimestamp)
{
  KxNetPacket packet;
  const char *name = "getFile";
  {
    std::lock_guard<KxMutex> guard(myDataMutex);
    if (fileName == nullptr || clientFileName == nullptr)
    {
      KxLog::log(KxLog::Terse,
                 "KxClientFileToClient: NULL fileName ('%s') or clientFileName ('%s')",
                 fileName != nullptr ? fileName : "NULL",
                 clientFileName != nullptr ? clientFileName : "NULL");
      return false;
    }
    if (!isAvailable())
    {
      KxLog::log(KxLog::Normal, "KxClientFileToClient::getFileFromDirectory: Tried to get file "
                                "but the server doesn't support it.");
      return false;
    }
    if (myIsWaitingForFile)
    {
      KxLog::log(KxLog::Terse,
                 "KxClientFileToClient: already busy downloading a file '%s' cannot download '%s'",
                 myFileName.c_str(), fileName);
      return false;
    }
    myDirectory = directory != nullptr ? directory : "";
    myFileName = fileName;
    myClientFileName = clientFileName;
    myFileWithPath = KxClientFile::buildServerPath(directory, fileName);
    myIsWaitingForFile = true;
    myLastActivity.setToNow();
    packet.strToBuf(myFileWithPath.c_str());
    packet.uByte2ToBuf(0);
    if (isSetTimestamp && isTimestampAvailable())
      name = "getFileWithTimestamp";
    else if (isSetTimestamp)
      KxLog::log(KxLog::Normal, "File timestamps are not available, using getFile");
  }
  // Sent outside the data lock: the reply handlers take it on the
  // connection's thread.
  if (!myClient->requestOnce(name, &packet))
  {
    writeLocked(myDataMutex, myIsWaitingForFile, false);
    return false;
  }
  return true;
}

void KxClientFileToClient::cancelGet()
{
  std::lock_guard<KxMutex> guard(myDataMutex);
  if (myIsWaitingForFile)
    KxLog::log(KxLog::Normal, "KxClientFileToClient: Cancelled get of %s", myFileWithPath.c_str());
  discardLocalFile();
  myIsWaitingForFile = false;
}

void KxClientFileToClient::discardLocalFile()
{
  myFile.reset();
}

bool KxClientFileToClient::openLocalFile()
{
  myFile.reset(new KxAtomicFile(myClientFileName));
  if (myFile->open())
    return true;
  KxLog::log(KxLog::Normal, "KxClientFileToClient: %s", myFile->getErrorText().c_str());
  myFile.reset();
  return false;
}

bool KxClientFileToClient::finishLocalFile(bool setTime, int32_t fileTime)
{
  if (setTime)
    myFile->setModificationTime(fileTime);
  bool good = myFile->commit();
  if (!good)
    KxLog::log(KxLog::Normal, "KxClientFileToClient: Could not save '%s': %s",
               myClientFileName.c_str(), myFile->getErrorText().c_str());
  myFile.reset();
  return good;
}

void KxClientFileToClient::handleGetFile(KxNetPacket *packet)
{
  handleFileData(packet, false);
}

void KxClientFileToClient::handleGetFileWithTimestamp(KxNetPacket *packet)
{
  handleFileData(packet, true);
}

void KxClientFileToClient::handleFileData(KxNetPacket *packet, bool withTimestamp)
{
  if (packet == nullptr || packet->getDataLength() == 0)
    return;
  int code = GOING_ON;
  {
    std::lock_guard<KxMutex> guard(myDataMutex);
    if (!myIsWaitingForFile)
      return;
    code = storeChunk(packet, withTimestamp);
    if (code != GOING_ON)
      myIsWaitingForFile = false;
  }
  if (code != GOING_ON)
    myCallbacks.invoke(code);
}

int KxClientFileToClient::storeChunk(KxNetPacket *packet, bool withTimestamp)
{
  uint16_t ret = packet->bufToUByte2();
  // Read whole: a cut path would never match a long one, or match another.
  std::string path = KxNetSupport::readText(packet, KxNetSupport::LONG_TEXT);
  for (char &c : path)
    if (c == '/')
      c = '\\';
  if (KxUtil::compareNoCase(path.c_str(), myFileWithPath.c_str()) != 0)
  {
    KxLog::log(KxLog::Normal, "Got data for a file ('%s') we don't want (we want '%s') (ret %d)",
               path.c_str(), myFileWithPath.c_str(), ret);
    return GOING_ON;
  }
  myLastActivity.setToNow();
  if (ret != 0)
  {
    discardLocalFile();
    KxLog::log(KxLog::Normal, "KxClientFileToClient: Bad return %d on file %s", ret,
               myFileName.c_str());
    return ret;
  }
  if (myFile == nullptr)
  {
    KxLog::log(KxLog::Verbose, "Getting file %s", myFileName.c_str());
    if (!openLocalFile())
    {
      KxLog::log(KxLog::Normal, "Can't open '%s' to put file into", myClientFileName.c_str());
      return LOCAL_FILE_ERROR;
    }
  }
  uint32_t length = packet->bufToUByte4();
  int32_t fileTime = withTimestamp ? packet->bufToByte4() : 0;
  if (!packet->isValid() || length > CHUNK_BUFFER_SIZE ||
      static_cast<long>(length) > KxClientFile::remaining(packet))
  {
    KxLog::log(KxLog::Terse,
               "KxClientFileToClient: Chunk length %u of file %s does not fit the reply "
               "(%d bytes left), failing get",
               length, myFileName.c_str(), KxClientFile::remaining(packet));
    discardLocalFile();
    return BAD_REPLY;
  }
  if (length == 0)
  {
    bool good = finishLocalFile(withTimestamp, fileTime);
    if (good)
      KxLog::log(KxLog::Normal, "Received file %s", myFileName.c_str());
    return good ? 0 : LOCAL_FILE_ERROR;
  }
  KxLog::log(KxLog::Verbose, "Got %d bytes of file '%s'", static_cast<int>(length),
             myFileName.c_str());
  static thread_local char buffer[CHUNK_BUFFER_SIZE];
  packet->bufToData(buffer, static_cast<int>(length));
  if (!myFile->write(buffer, length))
  {
    KxLog::log(KxLog::Normal, "KxClientFileToClient: Could not write to '%s': %s",
               myClientFileName.c_str(), std::strerror(myFile->getErrno()));
    discardLocalFile();
    return LOCAL_FILE_ERROR;
  }
  return GOING_ON;
}

void KxClientFileToClient::checkTimeout()
{
  {
    std::lock_guard<KxMutex> guard(myDataMutex);
    if (!myIsWaitingForFile || myLastActivity.elapsedMsec() < myTimeoutMsec)
      return;
    KxLog::log(KxLog::Normal, "KxClientFileToClient: No data for %s within %d ms, failing get",
               myFileWithPath.c_str(), myTimeoutMsec);
    discardLocalFile();
    myIsWaitingForFile = false;
  }
  myCallbacks.invoke(static_cast<int>(TIMED_OUT));
}
