#include "base/OxnFileAutoRemover.h"

#include <cerrno>
#include <cstdio>
#include <ctime>

#include <sys/stat.h>
#include <unistd.h>

#include "base/KxLog.h"
#include "base/KxUtil.h"

namespace
{
// The link names are this class's own only while they hold its links:
// anything else there (a file, a pipe, a device) is never moved or removed.
bool isLink(const std::string &path)
{
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool isFree(const std::string &path)
{
  struct stat st;
  return ::lstat(path.c_str(), &st) != 0 && errno == ENOENT;
}
} // namespace

OxnFileAutoRemover::OxnFileAutoRemover(const char *name, const char *directory,
                                       const char *filePrefix, KxCallbackList *prewrite,
                                       KxCallbackList *postwrite, double totalMaxMegabytes,
                                       int totalMaxFiles)
    : myName(name != nullptr ? name : ""), myFilePrefix(filePrefix != nullptr ? filePrefix : ""),
      myPrewriteCBList(prewrite), myPostwriteCBList(postwrite), myTotalMaxMegs(totalMaxMegabytes),
      myTotalMaxNumFiles(totalMaxFiles), myRemoving(false), myFinishedSize(0), myFinishedCount(0)
{
  if (!KxUtil::isStrEmpty(directory))
  {
    myDirectory = directory;
    KxUtil::appendSlash(myDirectory);
  }
  else
    myDirectory = "./";
  myMutex.setLogName("OxnFileAutoRemover::myMutex");
  if (myTotalMaxMegs < 0)
  {
    KxLog::log(KxLog::Normal, "%s: Bad default totalMaxMegs, setting to 10 megs", myName.c_str());
    myTotalMaxMegs = 10;
  }
  if (myTotalMaxNumFiles < 0)
  {
    KxLog::log(KxLog::Normal,
               "%s: Bad default totalMaxNumFiles, setting to 0 (any number "
               "permitted)",
               myName.c_str());
    myTotalMaxNumFiles = 0;
  }
}

OxnFileAutoRemover::~OxnFileAutoRemover() {}

void OxnFileAutoRemover::fileFinished(const char * /*fileName*/) {}

std::string OxnFileAutoRemover::getCurrentFileName()
{
  myMutex.lock();
  std::string name = myCurrentFileName;
  myMutex.unlock();
  return name;
}

int OxnFileAutoRemover::getFinishedCount()
{
  myMutex.lock();
  int count = myFinishedCount;
  myMutex.unlock();
  return count;
}

bool OxnFileAutoRemover::forgetFile(const char *path)
{
  myMutex.lock();
  for (auto it = myFinishedFiles.begin(); it != myFinishedFiles.end(); ++it)
  {
    if (KxUtil::compareNoCase(it->second->path.c_str(), path) == 0)
    {
      myFinishedSize -= it->second->size;
      myFinishedCount -= 1;
      myFinishedFiles.erase(it);
      myMutex.unlock();
      return true;
    }
  }
  myMutex.unlock();
  return false;
}

void OxnFileAutoRemover::checkLimits(int currentFileSize, bool force)
{
  for (;;)
  {
    if (!force && myRemoving)
      return;
    myMutex.lock();
    if (myFinishedFiles.empty())
    {
      myMutex.unlock();
      return;
    }
    char reason[256];
    double total = (double)currentFileSize + myFinishedSize;
    int files = myFinishedCount + (myCurrentFileName.empty() ? 0 : 1);
    if (myTotalMaxMegs > 1e-8 && total > myTotalMaxMegs * 1000000.0)
      snprintf(reason, sizeof(reason), "total size is %.3f megs but max is %.3f", total / 1000000.0,
               myTotalMaxMegs);
    else if (myTotalMaxNumFiles != 0 && files > myTotalMaxNumFiles)
      snprintf(reason, sizeof(reason), "total num files is %d files but max num files is %d", files,
               myTotalMaxNumFiles);
    else
    {
      myMutex.unlock();
      return;
    }
    myRemoving = true;
    if (myPrewriteCBList != nullptr)
    {
      KxLog::log(KxLog::Normal, "%s: Calling prewrite callbacks (for removal)", myName.c_str());
      myPrewriteCBList->invoke();
    }
    auto first = myFinishedFiles.begin();
    FileRecord *record = first->second.get();
    KxLog::log(KxLog::Normal, "%s: Removing %s since %s", myName.c_str(), record->name.c_str(),
               reason);
    myFinishedSize -= record->size;
    myFinishedCount -= 1;
    if (::unlink(record->path.c_str()) != 0)
      KxLog::log(KxLog::Normal, "%s: Could not unlink %s", myName.c_str(), record->path.c_str());
    myFinishedFiles.erase(first);
    if (myPostwriteCBList != nullptr)
    {
      KxLog::log(KxLog::Normal, "%s: Calling postwrite callbacks (for removal)", myName.c_str());
      myPostwriteCBList->invoke();
    }
    myMutex.unlock();
    myRemoving = false;
    if (!force)
      return;
  }
}

void OxnFileAutoRemover::setCurrentFile(const char *fileName, const char *linkName,
                                        bool keepCurrent)
{
  myMutex.lock();
  if (!keepCurrent)
  {
    myCurrentFileName = fileName != nullptr ? fileName : "";
    myCurrentFilePath = myDirectory + myCurrentFileName;
    if (!myCurrentFileName.empty())
    {
      myMutex.unlock();
      bool found = forgetFile(myCurrentFilePath.c_str());
      myMutex.lock();
      if (found)
        KxLog::log(KxLog::Normal, "%s: Removed %s from list since it is now the current file",
                   myName.c_str(), myCurrentFileName.c_str());
    }
  }
  if (!KxUtil::isStrEmpty(fileName) && !KxUtil::isStrEmpty(linkName))
  {
    if (myPrewriteCBList != nullptr)
    {
      KxLog::log(KxLog::Normal, "%s: Calling prewrite callbacks (for link)", myName.c_str());
      myPrewriteCBList->invoke();
    }
    KxLog::log(KxLog::Normal, "%s: %s now the current file, making %s a link to it", myName.c_str(),
               fileName, linkName);
    std::string linkPath = myDirectory + linkName;
    std::string prevPath = KxUtil::insertBeforeExtension(linkPath.c_str(), "Prev");
    // System calls, not a shell: the previous link is kept under the
    // "Prev" name, then the link is made afresh. Failures are ignored.
    if (isLink(linkPath))
    {
      if (isLink(prevPath) || isFree(prevPath))
        ::rename(linkPath.c_str(), prevPath.c_str());
      else
        ::unlink(linkPath.c_str());
    }
    if (!isFree(linkPath))
      KxLog::log(KxLog::Verbose, "%s: %s is not a link of the log, left as it is", myName.c_str(),
                 linkPath.c_str());
    else if (::symlink(fileName, linkPath.c_str()) != 0)
      KxLog::log(KxLog::Verbose, "%s: Could not link %s to %s", myName.c_str(), linkPath.c_str(),
                 fileName);
    if (myPostwriteCBList != nullptr)
    {
      KxLog::log(KxLog::Normal, "%s: Calling postwrite callbacks (for link)", myName.c_str());
      myPostwriteCBList->invoke();
    }
  }
  else if (!keepCurrent)
  {
    if (!myCurrentFileName.empty())
      KxLog::log(KxLog::Normal, "%s: %s now the current file", myName.c_str(),
                 myCurrentFileName.c_str());
    else
      KxLog::log(KxLog::Normal, "%s: Clearing the current file", myName.c_str());
  }
  myMutex.unlock();
}

std::string OxnFileAutoRemover::makeFileName(const char *directory, bool includeDirectory,
                                             const char *baseName, bool addIdentifier, bool addTime,
                                             const char *extension)
{
  std::string dir = directory != nullptr ? directory : "";
  if (!dir.empty())
    KxUtil::appendSlash(dir);
  std::string name = includeDirectory ? dir : std::string();
  name += baseName != nullptr ? baseName : "";
  if (addIdentifier)
  {
    name += "_";
    name += KxUtil::getLibraryIdentifier();
  }
  if (addTime)
  {
    struct tm now;
    if (KxUtil::localTimeNow(&now))
    {
      char buf[64];
      snprintf(buf, sizeof(buf), "_%02d%02d%02d_%02d%02d%02d", now.tm_year % 100, now.tm_mon + 1,
               now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec);
      name += buf;
    }
  }
  std::string ext = extension != nullptr ? extension : "";
  std::string suffix;
  // With the directory already in the name, the name is the path.
  std::string checkBase = includeDirectory ? name : dir + name;
  KxUtil::FileStatus status;
  while (KxUtil::getFileStatus(checkBase + suffix + ext, &status) == 0)
    suffix += "_";
  return name + suffix + ext;
}
