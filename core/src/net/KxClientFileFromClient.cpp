#include "net/KxClientFileFromClient.h"

#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <vector>

#include "base/KxLog.h"
#include "base/KxUtil.h"
#include "net/KxClientBase.h"
#include "net/KxNetPacket.h"
#include "KxClientFileCommon.h"

using KxNetSupport::readLocked;
using KxNetSupport::writeLocked;

namespace
{
const char *const PUT_NAMES[] = {"putFile", "putFileInterleaved", "putFileWithTimestamp",
                                 "putFileWithTimestampInterleaved"};
}

KxClientFileFromClient::KxClientFileFromClient(KxClientBase *client)
    : myClient(client), myTimeoutMsec(KxClientFile::DEFAULT_TIMEOUT_MSEC),
      myCallbacks("KxClientFileFromClient::addUpdateCallback: Invalid position."),
      myPutFileCB(this, &KxClientFileFromClient::handlePutFile),
      myCycleCB(this, &KxClientFileFromClient::checkTimeout)
{
  myDataMutex.setLogName("KxClientFileFromClient::myDataMutex");
  myCallbacks.setLogName("KxClientFileFromClient::myCallbackMutex");
  if (myClient != nullptr)
  {
    for (const char *name : PUT_NAMES)
      myClient->addHandler(name, &myPutFileCB);
    myClient->addCycleCallback(&myCycleCB);
  }
}

KxClientFileFromClient::~KxClientFileFromClient()
{
  if (myClient != nullptr)
  {
    myClient->remCycleCallback(&myCycleCB);
    for (const char *name : PUT_NAMES)
      myClient->remHandler(name, &myPutFileCB);
  }
}

void KxClientFileFromClient::setTimeoutMsec(int msec)
{
  writeLocked(myDataMutex, myTimeoutMsec, msec);
}

void KxClientFileFromClient::setClaimedHook(KxFunctor *hook)
{
  writeLocked(myDataMutex, myClaimedHook, hook);
}

bool KxClientFileFromClient::isAvailable()
{
  if (myClient == nullptr)
    return false;
  for (const char *name : PUT_NAMES)
    if (myClient->dataExists(name))
      return true;
  return false;
}

bool KxClientFileFromClient::isInterleavedAvailable()
{
  return myClient != nullptr && myClient->dataExists("putFileInterleaved");
}

bool KxClientFileFromClient::isWaitingForFile()
{
  return readLocked(myDataMutex, myIsWaitingForFile);
}

void KxClientFileFromClient::addUpdateCallback(KxFunctor1<int> *functor, int position)
{
  myCallbacks.add(functor, position);
}

void KxClientFileFromClient::remUpdateCallback(KxFunctor1<int> *functor)
{
  myCallbacks.removeOne(functor);
}

void KxClientFileFromClient::sendControl(const std::string &requestName, uint16_t code,
                                         const std::string &path)
{
  KxNetPacket packet;
  packet.uByte2ToBuf(code);
  packet.strToBuf(path.c_str());
  myClient->requestOnce(requestName.c_str(), &packet);
}

void KxClientFileFromClient::abortLocked()
{
  myClient->dropUnsentTcp(this);
  sendControl(myCommandName, 3, myFileWithPath);
}

bool KxClientFileFromClient::cancelPut(bool isForgetting)
{
  std::lock_guard<KxMutex> guard(myDataMutex);
  if (!myIsWaitingForFile)
    return true;
  // The end is the put's last packet: when none of its packets was still
  // unsent, the end has gone, and the server stores the file or not by
  // itself.
  const int dropped = myClient->dropUnsentTcp(this);
  if (myIsEndQueued && dropped == 0)
  {
    KxLog::log(
        KxLog::Normal, "KxClientFileFromClient: The end of %s was sent before the cancel; %s",
        myFileWithPath.c_str(), isForgetting ? "giving it up" : "the server's reply decides");
    if (isForgetting)
      myIsWaitingForFile = false;
    return isForgetting;
  }
  myIsWaitingForFile = false;
  KxLog::log(KxLog::Normal, "KxClientFileFromClient: Cancelling put of %s (%d packets unsent)",
             myFileWithPath.c_str(), dropped);
  sendControl(myCommandName, 3, myFileWithPath);
  return true;
}

FILE *KxClientFileFromClient::claimPut(const char *directory, const char *fileName,
                                       const char *clientFileName, int speedMode,
                                       bool isSetTimestamp)
{
  std::lock_guard<KxMutex> guard(myDataMutex);
  if (fileName == nullptr || fileName[0] == '\0' || clientFileName == nullptr ||
      clientFileName[0] == '\0')
  {
    KxLog::log(KxLog::Terse,
               "KxClientFileFromClient: NULL or empty fileName ('%s') or clientFileName ('%s')",
               fileName != nullptr ? fileName : "NULL",
               clientFileName != nullptr ? clientFileName : "NULL");
    return nullptr;
  }
  if (myIsWaitingForFile)
  {
    KxLog::log(KxLog::Terse,
               "KxClientFileFromClient: already busy uploading a file '%s' cannot upload '%s'",
               myFileName.c_str(), fileName);
    return nullptr;
  }
  struct Candidate
  {
    const char *name;
    bool fast;
    bool interleaved;
  };
  const Candidate plain[] = {{"putFile", true, false}, {"putFileInterleaved", false, true}};
  const Candidate stamped[] = {{"putFileWithTimestamp", true, false},
                               {"putFileWithTimestampInterleaved", false, true}};
  const Candidate *candidates = isSetTimestamp ? stamped : plain;
  const Candidate *chosen = nullptr;
  for (int i = 0; i < 2 && chosen == nullptr && myClient != nullptr; i++)
  {
    const Candidate &c = candidates[i];
    bool speedOk = speedMode == SPEED_AUTO || (speedMode == SPEED_FAST && c.fast) ||
                   (speedMode == SPEED_SLOW && c.interleaved);
    if (speedOk && myClient->dataExists(c.name))
      chosen = &c;
  }
  if (chosen == nullptr)
  {
    KxLog::log(KxLog::Normal,
               "KxClientFileFromClient::putFileToDirectory: Tried to put file but the server "
               "doesn't support it (or doesn't support it at the speed requested).");
    return nullptr;
  }
  myCommandName = chosen->name;
  myInterleaved = chosen->interleaved;
  myIsSetTimestamp = isSetTimestamp;
  if (myInterleaved)
    myReadyForNextPacket = false;
  myDirectory = directory != nullptr ? directory : "";
  myFileName = fileName;
  myClientFileName = clientFileName;
  myFileWithPath = KxClientFile::buildServerPath(directory, fileName);
  FILE *file = KxUtil::fopen(clientFileName, "rb");
  if (file == nullptr)
  {
    KxLog::log(KxLog::Normal, "KxClientFileFromClient::putFile: can't open file '%s'",
               clientFileName);
    return nullptr;
  }
  KxNetPacket opening;
  opening.uByte2ToBuf(0);
  opening.strToBuf(myFileWithPath.c_str());
  if (isSetTimestamp)
  {
    struct stat st;
    time_t fileTime = ::fstat(::fileno(file), &st) == 0 ? st.st_mtime : std::time(nullptr);
    opening.byte4ToBuf(static_cast<int32_t>(fileTime));
  }
  // Queued before the lock goes: no cancel can send its abort ahead of it.
  myClient->requestOnce(myCommandName.c_str(), &opening);
  myIsWaitingForFile = true;
  myIsSending = true;
  myIsEndQueued = false;
  myLastActivity.setToNow();
  return file;
}

bool KxClientFileFromClient::putFileToDirectory(const char *directory, const char *fileName,
                                                const char *clientFileName, int speedMode,
                                                bool isSetTimestamp)
{
  FILE *file = claimPut(directory, fileName, clientFileName, speedMode, isSetTimestamp);
  if (file == nullptr)
    return false;
  std::string name;
  std::string path;
  std::string localName;
  bool interleaved;
  KxFunctor *hook;
  {
    std::lock_guard<KxMutex> guard(myDataMutex);
    name = myCommandName;
    path = myFileWithPath;
    localName = myFileName;
    interleaved = myInterleaved;
    hook = myClaimedHook;
  }
  if (hook != nullptr)
    hook->invoke();
  KxLog::log(KxLog::Normal, "Starting send of file %s", path.c_str());
  KxTime lastSent;
  lastSent.setToNow();

  std::vector<char> buffer(CHUNK_SIZE);
  auto fillChunk = [&](KxNetPacket *chunk, size_t length)
  {
    chunk->uByte2ToBuf(1);
    chunk->strToBuf(path.c_str());
    chunk->uByte4ToBuf(static_cast<uint32_t>(length));
    chunk->dataToBuf(buffer.data(), static_cast<int>(length));
  };
  // A packet is queued under the data lock, and only while the put is still
  // waiting: a cancel either comes first and nothing more is queued, or
  // comes after and takes it back.
  bool ok = true;
  size_t got = 0;
  while ((got = std::fread(buffer.data(), 1, buffer.size(), file)) == buffer.size())
  {
    if (!waitToSend(interleaved, lastSent))
    {
      ok = false;
      break;
    }
    KxNetPacket chunk;
    fillChunk(&chunk, got);
    {
      std::lock_guard<KxMutex> guard(myDataMutex);
      ok = myIsWaitingForFile;
      if (ok)
        myClient->requestOnceOwned(name.c_str(), &chunk, this);
    }
    if (!ok)
    {
      KxLog::log(KxLog::Normal,
                 "KxFileFromClient::putFileToDirectory: Put was cancelled or failed.");
      break;
    }
    lastSent.setToNow();
  }
  if (ok && std::ferror(file))
  {
    KxLog::log(KxLog::Normal, "KxServerFileFromClient: Error sending file %s", localName.c_str());
    std::lock_guard<KxMutex> guard(myDataMutex);
    abortLocked();
    myIsWaitingForFile = false;
    ok = false;
  }
  std::fclose(file);
  if (ok)
  {
    KxNetPacket chunk;
    fillChunk(&chunk, got);
    KxNetPacket end;
    end.uByte2ToBuf(2);
    end.strToBuf(path.c_str());
    {
      std::lock_guard<KxMutex> guard(myDataMutex);
      ok = myIsWaitingForFile;
      if (ok)
      {
        myClient->requestOnceOwned(name.c_str(), &chunk, this);
        myClient->requestOnceOwned(name.c_str(), &end, this, true);
        myIsEndQueued = true;
      }
    }
    if (ok)
      KxLog::log(KxLog::Normal, "KxServerFileToClient: Sent file %s", localName.c_str());
    else
      KxLog::log(KxLog::Normal,
                 "KxFileFromClient::putFileToDirectory: Put was cancelled or failed.");
  }
  {
    std::lock_guard<KxMutex> guard(myDataMutex);
    myIsSending = false;
    myLastActivity.setToNow();
  }
  return ok;
}

bool KxClientFileFromClient::waitToSend(bool interleaved, KxTime &lastSent)
{
  int lastQueued = -1;
  while (true)
  {
    int timeout;
    {
      std::lock_guard<KxMutex> guard(myDataMutex);
      if (!myIsWaitingForFile)
      {
        KxLog::log(KxLog::Normal,
                   "KxFileFromClient::putFileToDirectory: Put was cancelled or failed.");
        return false;
      }
      if (interleaved && myReadyForNextPacket)
      {
        myReadyForNextPacket = false;
        return true;
      }
      timeout = myTimeoutMsec;
    }
    // A plain put only waits for room in the connection's send queue, so a
    // large file is never queued whole.
    if (!interleaved)
    {
      int queued = myClient->getTcpQueuedCount();
      if (queued < MAX_QUEUED_PACKETS)
        return true;
      // Packets leaving the queue count as progress.
      if (lastQueued >= 0 && queued < lastQueued)
        lastSent.setToNow();
      lastQueued = queued;
      if (!myClient->isConnected())
      {
        writeLocked(myDataMutex, myIsWaitingForFile, false);
        KxLog::log(KxLog::Normal, "KxFileFromClient::putFileToDirectory: Connection lost, "
                                  "failing put.");
        return false;
      }
    }
    KxUtil::sleepMilliseconds(1);
    if (lastSent.elapsedMsec() >= timeout)
    {
      writeLocked(myDataMutex, myIsWaitingForFile, false);
      KxLog::log(KxLog::Normal, "KxFileFromClient::putFileToDirectory: No return from client "
                                "within 30 seconds, failing put.");
      return false;
    }
  }
}

void KxClientFileFromClient::handlePutFile(KxNetPacket *packet)
{
  uint16_t ret = 0;
  {
    std::lock_guard<KxMutex> guard(myDataMutex);
    if (!myIsWaitingForFile)
      return;
    ret = packet->bufToUByte2();
    // The name is not used; it is read past whole.
    KxNetSupport::readText(packet, KxNetSupport::LONG_TEXT);
    myLastActivity.setToNow();
    if (myInterleaved && ret == ACKNOWLEDGED)
    {
      myReadyForNextPacket = true;
      return;
    }
    myIsWaitingForFile = false;
  }
  myCallbacks.invoke(static_cast<int>(ret));
}

void KxClientFileFromClient::checkTimeout()
{
  {
    std::lock_guard<KxMutex> guard(myDataMutex);
    if (!myIsWaitingForFile || myIsSending || myLastActivity.elapsedMsec() < myTimeoutMsec)
      return;
    KxLog::log(KxLog::Normal, "KxClientFileFromClient: No final reply for %s within %d ms",
               myFileWithPath.c_str(), myTimeoutMsec);
    myIsWaitingForFile = false;
  }
  myCallbacks.invoke(static_cast<int>(TIMED_OUT));
}
