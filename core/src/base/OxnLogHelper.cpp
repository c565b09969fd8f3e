#include "base/OxnLogHelper.h"

#include <cstdio>
#include <mutex>

#include <unistd.h>

#include "base/KxLog.h"
#include "base/KxUtil.h"

OxnLogHelper::OxnLogHelper(const char *directory, bool redirectStderr, double fileMaxMegabytes,
                           double totalMaxMegabytes, int totalMaxFiles)
    : OxnFileAutoRemover("log", directory, "log", nullptr, nullptr, totalMaxMegabytes,
                         totalMaxFiles),
      myWriterThread(100, "OxnLogHelper"), myLogDirectory(directory != nullptr ? directory : ""),
      myRedirectStderr(redirectStderr), myFile(nullptr), myFileMaxMegs(fileMaxMegabytes),
      myLineCB(this, &OxnLogHelper::queueLine), myWriterCB(this, &OxnLogHelper::writeQueued, false)
{
  myMessagesMutex.setLogName("OxnLogHelper::myMessagesMutex");
  myFileNameMutex.setLogName("OxnLogHelper::myFileNameMutex");
  myFileMutex.setLogName("OxnLogHelper::myFileMutex");
  myLineCB.setName("OxnLogHelper");
  myWriterCB.setName("OxnLogHelper");
  myWriterThread.add(&myWriterCB, 50);
  myFileMutex.lock();
  if (myFile == nullptr)
    openNewFile();
  myFileMutex.unlock();
}

OxnLogHelper::~OxnLogHelper()
{
  // The writer thread uses this object: it ends before the members go.
  myWriterThread.remove(&myWriterCB);
  myWriterThread.stopRunning();
  myWriterThread.join();
  // Lines queued since the last round are written, not lost.
  if (getQueuedCount() > 0)
    writeQueued(true);
  myFileMutex.lock();
  if (myFile != nullptr)
    fclose(myFile);
  myFile = nullptr;
  myFileMutex.unlock();
}

void OxnLogHelper::queueLine(const char *line)
{
  myMessagesMutex.lock();
  myQueue.push_back(line != nullptr ? line : "");
  myMessagesMutex.unlock();
}

size_t OxnLogHelper::getQueuedCount()
{
  myMessagesMutex.lock();
  size_t count = myQueue.size();
  myMessagesMutex.unlock();
  return count;
}

std::string OxnLogHelper::getLogFileName()
{
  myFileNameMutex.lock();
  std::string name = myLogFileName;
  myFileNameMutex.unlock();
  return name;
}

void OxnLogHelper::openNewFile()
{
  std::string path;
  {
    std::lock_guard<KxMutex> guard(myFileNameMutex);
    myLogFileName = makeFileName(myLogDirectory.c_str(), false, "log", true, true, ".txt");
    myLogFilePath = myLogDirectory + myLogFileName;
    path = myLogFilePath;
  }
  {
    std::lock_guard<KxMutex> guard(myFileMutex);
    myFile = KxUtil::fopenNoFollow(path.c_str(), "w");
    if (myFile == nullptr)
    {
      fprintf(stderr, "Couldn't open log file: %s\n", path.c_str());
      return;
    }
    if (myRedirectStderr)
    {
      fflush(stderr);
      if (::dup2(fileno(myFile), fileno(stderr)) < 0)
        KxLog::logWithOsErrorUnlocked(KxLog::Normal,
                                      "KxLog: Error redirecting stderr to log file.");
      fprintf(stderr, "Stderr...\n");
      fflush(stderr);
    }
  }
  setCurrentFile(getLogFileName().c_str(), "log.txt", false);
}

void OxnLogHelper::writeQueued(bool /*force*/)
{
  myFileMutex.lock();
  myMessagesMutex.lock();
  std::list<std::string> lines;
  lines.swap(myQueue);
  myMessagesMutex.unlock();

  if (lines.empty() && myFile == nullptr)
  {
    myFileMutex.unlock();
    return;
  }
  if (myFile == nullptr)
  {
    myFileMutex.unlock();
    openNewFile();
    myFileMutex.lock();
    if (myFile == nullptr)
    {
      myFileMutex.unlock();
      return;
    }
  }

  int size = -1;
  if (!lines.empty())
  {
    for (const std::string &line : lines)
    {
      fputs(line.c_str(), myFile);
      fputc('\n', myFile);
    }
    fflush(myFile);
    myFileNameMutex.lock();
    std::string path = myLogFilePath;
    myFileNameMutex.unlock();
    size = KxUtil::getFileSize(path);
    checkLimits(size, true);
  }

  if (size > myFileMaxMegs * 1000.0 * 1000.0)
  {
    fputs("OxnLogHelper: Log full, starting new file\n", myFile);
    fclose(myFile);
    myFile = nullptr;
    fileFinished(getLogFileName().c_str());
    myFileMutex.unlock();
    openNewFile();
    return;
  }
  myFileMutex.unlock();
}
