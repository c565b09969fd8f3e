#include "net/KxClientFileToClient.h"

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/KxLog.h"
#include "base/KxUtil.h"
#include "net/KxClientBase.h"
#include "net/KxNetPacket.h"
#include "KxClientFileCommon.h"

using KxNetSupport::readLocked;
using KxNetSupport::writeLocked;

KxClientFileToClient::KxClientFileToClient(KxClientBase *client)
    : myClient(client), myIsWaitingForFile(false), myFile(nullptr),
      myTimeoutMsec(KxClientFile::DEFAULT_TIMEOUT_MSEC),
      myGetFileCB(this, &KxClientFileToClient::handleGetFile),
      myGetFileWithTimestampCB(this, &KxClientFileToClient::handleGetFileWithTimestamp),
      myCycleCB(this, &KxClientFileToClient::checkTimeout)
{
  myDataMutex.setLogName("KxClientFileToClient::myDataMutex");
  myCallbackMutex.setLogName("KxClientFileToClient::myCallbackMutex");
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
  myDataMutex.lock();
  discardLocalFile();
  myDataMutex.unlock();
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
  KxClientFile::addCallback(myCallbacks, myCallbackMutex, functor, position,
                            "KxClientFileToClient::addUpdateCallback: Invalid position.");
}

void KxClientFileToClient::remUpdateCallback(KxFunctor1<int> *functor)
{
  KxClientFile::remCallback(myCallbacks, myCallbackMutex, functor);
}

bool KxClientFileToClient::getFileFromDirectory(const char *directory, const char *fileName,
                                                const char *clientFileName,
                                                bool isSetTimestamp)
{
  myDataMutex.lock();
  if (fileName == nullptr || clientFileName == nullptr)
  {
    KxLog::log(KxLog::Terse, "KxClientFileToClient: NULL fileName ('%s') or clientFileName ('%s')",
               fileName != nullptr ? fileName : "NULL",
               clientFileName != nullptr ? clientFileName : "NULL");
    myDataMutex.unlock();
    return false;
  }
  if (!isAvailable())
  {
    KxLog::log(KxLog::Normal, "KxClientFileToClient::getFileFromDirectory: Tried to get file "
                              "but the server doesn't support it.");
    myDataMutex.unlock();
    return false;
  }
  if (myIsWaitingForFile)
  {
    KxLog::log(KxLog::Terse,
               "KxClientFileToClient: already busy downloading a file '%s' cannot download '%s'",
               myFileName.c_str(), fileName);
    myDataMutex.unlock();
    return false;
  }
  myDirectory = directory != nullptr ? directory : "";
  myFileName = fileName;
  myClientFileName = clientFileName;
  myFileWithPath = KxClientFile::buildServerPath(directory, fileName);
  myIsWaitingForFile = true;
  myLastActivity.setToNow();

  KxNetPacket packet;
  packet.strToBuf(myFileWithPath.c_str());
  packet.uByte2ToBuf(0);
  const char *name = "getFile";
  if (isSetTimestamp && isTimestampAvailable())
    name = "getFileWithTimestamp";
  else if (isSetTimestamp)
    KxLog::log(KxLog::Normal, "File timestamps are not available, using getFile");
  myDataMutex.unlock();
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
  myDataMutex.lock();
  if (myIsWaitingForFile)
    KxLog::log(KxLog::Normal, "KxClientFileToClient: Cancelled get of %s",
               myFileWithPath.c_str());
  discardLocalFile();
  myIsWaitingForFile = false;
  myDataMutex.unlock();
}

void KxClientFileToClient::discardLocalFile()
{
  if (myFile != nullptr)
  {
    std::fclose(myFile);
    myFile = nullptr;
  }
  if (!myTempFileName.empty())
  {
    ::unlink(myTempFileName.c_str());
    myTempFileName.clear();
  }
}

bool KxClientFileToClient::openLocalFile()
{
  // The temporary file lives beside the target so the final rename stays on
  // one file system; mkstemp creates it exclusively with mode 0600.
  std::string dir = ".";
  std::string base = myClientFileName;
  size_t slash = myClientFileName.find_last_of('/');
  if (slash != std::string::npos)
  {
    dir = slash == 0 ? "/" : myClientFileName.substr(0, slash);
    base = myClientFileName.substr(slash + 1);
  }
  std::string pattern = dir + "/." + base + ".XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = ::mkstemp(name.data());
  if (fd < 0)
    return false;
  myFile = ::fdopen(fd, "wb");
  if (myFile == nullptr)
  {
    ::close(fd);
    ::unlink(name.data());
    return false;
  }
  myTempFileName = name.data();
  return true;
}

bool KxClientFileToClient::finishLocalFile(bool setTime, int32_t fileTime)
{
  bool good = std::fflush(myFile) == 0 && ::fsync(::fileno(myFile)) == 0;
  // Keep the mode an ordinary new file would get.
  mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(::fileno(myFile), 0666 & ~mask);
  if (std::fclose(myFile) != 0)
    good = false;
  myFile = nullptr;
  if (good && setTime)
  {
    struct timeval times[2];
    times[0].tv_sec = fileTime;
    times[0].tv_usec = 0;
    times[1] = times[0];
    ::utimes(myTempFileName.c_str(), times);
  }
  if (good && ::rename(myTempFileName.c_str(), myClientFileName.c_str()) != 0)
    good = false;
  if (!good)
  {
    KxLog::log(KxLog::Normal, "KxClientFileToClient: Could not save '%s': %s",
               myClientFileName.c_str(), std::strerror(errno));
    ::unlink(myTempFileName.c_str());
  }
  myTempFileName.clear();
  return good;
}

void KxClientFileToClient::handleGetFile(KxNetPacket *packet) { handleFileData(packet, false); }

void KxClientFileToClient::handleGetFileWithTimestamp(KxNetPacket *packet)
{
  handleFileData(packet, true);
}

void KxClientFileToClient::handleFileData(KxNetPacket *packet, bool withTimestamp)
{
  if (packet == nullptr || packet->getDataLength() == 0)
    return;
  myDataMutex.lock();
  if (!myIsWaitingForFile)
  {
    myDataMutex.unlock();
    return;
  }
  uint16_t ret = packet->bufToUByte2();
  char path[2048];
  packet->bufToStr(path, sizeof(path));
  for (char *p = path; *p != '\0'; ++p)
    if (*p == '/')
      *p = '\\';
  if (KxUtil::compareNoCase(path, myFileWithPath.c_str()) != 0)
  {
    KxLog::log(KxLog::Normal, "Got data for a file ('%s') we don't want (we want '%s') (ret %d)",
               path, myFileWithPath.c_str(), ret);
    myDataMutex.unlock();
    return;
  }
  myLastActivity.setToNow();
  if (ret != 0)
  {
    discardLocalFile();
    KxLog::log(KxLog::Normal, "KxClientFileToClient: Bad return %d on file %s", ret,
               myFileName.c_str());
    myIsWaitingForFile = false;
    myDataMutex.unlock();
    KxClientFile::report(myCallbacks, myCallbackMutex, ret);
    return;
  }
  if (myFile == nullptr)
  {
    KxLog::log(KxLog::Verbose, "Getting file %s", myFileName.c_str());
    if (!openLocalFile())
    {
      KxLog::log(KxLog::Normal, "Can't open '%s' to put file into", myClientFileName.c_str());
      myIsWaitingForFile = false;
      myDataMutex.unlock();
      KxClientFile::report(myCallbacks, myCallbackMutex, LOCAL_FILE_ERROR);
      return;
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
    myIsWaitingForFile = false;
    myDataMutex.unlock();
    KxClientFile::report(myCallbacks, myCallbackMutex, BAD_REPLY);
    return;
  }
  if (length == 0)
  {
    bool good = finishLocalFile(withTimestamp, fileTime);
    myIsWaitingForFile = false;
    if (good)
      KxLog::log(KxLog::Normal, "Received file %s", myFileName.c_str());
    myDataMutex.unlock();
    KxClientFile::report(myCallbacks, myCallbackMutex, good ? 0 : LOCAL_FILE_ERROR);
    return;
  }
  KxLog::log(KxLog::Verbose, "Got %d bytes of file '%s'", static_cast<int>(length),
             myFileName.c_str());
  static thread_local char buffer[CHUNK_BUFFER_SIZE];
  packet->bufToData(buffer, static_cast<int>(length));
  if (std::fwrite(buffer, 1, length, myFile) != length)
  {
    KxLog::log(KxLog::Normal, "KxClientFileToClient: Could not write to '%s': %s",
               myClientFileName.c_str(), std::strerror(errno));
    discardLocalFile();
    myIsWaitingForFile = false;
    myDataMutex.unlock();
    KxClientFile::report(myCallbacks, myCallbackMutex, LOCAL_FILE_ERROR);
    return;
  }
  myDataMutex.unlock();
}

void KxClientFileToClient::checkTimeout()
{
  myDataMutex.lock();
  if (!myIsWaitingForFile || myLastActivity.elapsedMsec() < myTimeoutMsec)
  {
    myDataMutex.unlock();
    return;
  }
  KxLog::log(KxLog::Normal, "KxClientFileToClient: No data for %s within %d ms, failing get",
             myFileWithPath.c_str(), myTimeoutMsec);
  discardLocalFile();
  myIsWaitingForFile = false;
  myDataMutex.unlock();
  KxClientFile::report(myCallbacks, myCallbackMutex, TIMED_OUT);
}
