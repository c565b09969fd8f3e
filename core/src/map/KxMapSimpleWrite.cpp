// Writing map text: the line order, the file written through a temporary
// file beside the target, and the checksum computed in the same pass.

#include "map/KxMapSimple.h"

#include "base/KxLog.h"
#include "base/KxMD5Calculator.h"
#include "config/KxArgumentBuilder.h"
#include "map/KxMapObjects.h"
#include "map/KxMapScan.h"
#include "map/KxMapSupplement.h"
#include "KxMapText.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Writes each line to an open file and remembers the first failure.
class FileSink : public KxFunctor1<const char *>
{
public:
  explicit FileSink(FILE *file) : myFile(file), myErrno(0) {}
  void invoke() override {}
  void invoke(const char *text) override
  {
    if (text == nullptr || myErrno != 0)
      return;
    size_t len = strlen(text);
    if (len != 0 && fwrite(text, 1, len, myFile) != len)
      myErrno = errno != 0 ? errno : EIO;
  }
  int getErrno() const { return myErrno; }

private:
  FILE *myFile;
  int myErrno;
};

int nextTempNumber()
{
  static KxMutex counterMutex;
  static int counter = 0;
  counterMutex.lock();
  int number = ++counter;
  counterMutex.unlock();
  return number;
}

std::string directoryOf(const std::string &path)
{
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos)
    return std::string();
  return path.substr(0, slash + 1);
}

// Calls fn(scan, type) for each scan type's scan, in the types' order.
template <class ScanMap, class Fn>
void forEachScan(const std::list<std::string> &types, const ScanMap &scans, Fn fn)
{
  for (const std::string &type : types)
  {
    auto it = scans.find(type);
    if (it != scans.end() && it->second != nullptr)
      fn(it->second, type);
  }
}

// The "Sources:" line (only when the scan types have names), then each
// scan's summary lines.
template <class ScanMap>
void writeScanSummaries(KxFunctor1<const char *> *functor, const std::list<std::string> &types,
                        const ScanMap &scans, const char *eol)
{
  if (!types.empty() && !types.front().empty())
  {
    std::string sources = "Sources:";
    for (const std::string &type : types)
      sources += " " + type;
    KxMapText::writeLine(functor, "%s%s", sources.c_str(), eol);
  }
  forEachScan(types, scans, [&](KxMapScan *scan, const std::string &type) {
    scan->writeSummaryToFunctor(functor, eol, type.c_str());
  });
}
} // namespace

void KxMapSimple::writeToFunctor(KxFunctor1<const char *> *functor,
                                 const char *endOfLineChars)
{
  const char *eol = endOfLineChars ? endOfLineChars : "";
  KxMapText::writeLine(functor, "%s%s", getMapCategory(), eol);
  writeScanSummaries(functor, myScanTypeList, myTypeToScanMap, eol);
  myMapSupplement->writeSupplementToFunctor(functor, eol);
  myMapInfo->writeInfoToFunctor(functor, eol);
  myMapObjects->writeObjectListToFunctor(functor, eol);
  myInactiveInfo->writeInfoToFunctor(functor, eol);
  myInactiveObjects->writeObjectListToFunctor(functor, eol);
  myChildObjects->writeObjectListToFunctor(functor, eol);
  for (const KxArgumentBuilder *line : myRemainderList)
    if (line != nullptr)
      KxMapText::writeLine(functor, "%s%s", line->getFullString(), eol);
  forEachScan(myScanTypeList, myTypeToScanMap, [&](KxMapScan *scan, const std::string &) {
    scan->writeLinesToFunctor(functor, eol);
  });
  forEachScan(myScanTypeList, myTypeToScanMap, [&](KxMapScan *scan, const std::string &) {
    scan->writePointsToFunctor(functor, eol);
  });
}

void KxMapSimple::writeObjectsToFunctor(KxFunctor1<const char *> *functor,
                                        const char *endOfLineChars,
                                        bool isWriteAsOldestCategory,
                                        const char *mapCategory)
{
  const char *eol = endOfLineChars ? endOfLineChars : "";
  std::string category;
  if (mapCategory != nullptr)
  {
    for (const char *known : {"2D-Map-Ex4", "2D-Map-Ex3", "2D-Map-Ex2", "2D-Map-Ex"})
      if (strcasecmp(mapCategory, known) == 0)
      {
        category = known;
        break;
      }
    if (category.empty())
    {
      category = "2D-Map";
      isWriteAsOldestCategory = true;
    }
  }
  else
    category = isWriteAsOldestCategory ? "2D-Map" : getMapCategory();
  KxMapText::writeLine(functor, "%s%s", category.c_str(), eol);
  if (isWriteAsOldestCategory)
  {
    KxMapScan *summary = getScan(nullptr);
    if (summary != nullptr)
    {
      // The summary has no prefix of its own; a copy made for the default
      // type writes plain keywords.
      KxMapScan plain("");
      plain.mergeScan(summary, false);
      plain.writeSummaryToFunctor(functor, eol, nullptr);
    }
  }
  else
    writeScanSummaries(functor, myScanTypeList, myTypeToScanMap, eol);
  myMapSupplement->writeSupplementToFunctor(functor, eol);
  myMapInfo->writeInfoToFunctor(functor, eol);
  myMapObjects->writeObjectListToFunctor(functor, eol);
}

bool KxMapSimple::writeFile(const char *fileName, bool isInternalCall,
                            unsigned char *digestBuffer, int digestBufferLength,
                            int64_t fileTime)
{
  if (fileName == nullptr || fileName[0] == '\0')
  {
    KxLog::log(KxLog::Terse, "KxMap: Cannot open file '%s' for writing", "");
    return false;
  }
  if (!isInternalCall)
    lock();
  updateMapCategory(nullptr);
  invokeCallbackList(&myPreWriteCBList);

  std::string realName;
  createRealFileName(realName, fileName);

  // The temporary file is made exclusively in the target's own directory, so
  // that the rename below replaces the target in one step.
  std::string tempName;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt)
  {
    char name[64];
    snprintf(name, sizeof(name), "KxMap.%d.%d", static_cast<int>(getpid()),
             nextTempNumber());
    tempName = directoryOf(realName) + name;
    fd = open(tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST)
      break;
  }
  FILE *file = nullptr;
  if (fd >= 0)
  {
    KxLog::log(KxLog::Normal, "Writing map %s to temp file %s\n", fileName, tempName.c_str());
    struct stat targetStat;
    if (stat(realName.c_str(), &targetStat) == 0)
      (void)fchmod(fd, targetStat.st_mode & 07777);
    file = fdopen(fd, "wb");
    if (file == nullptr)
    {
      close(fd);
      unlink(tempName.c_str());
    }
  }
  if (file == nullptr)
  {
    KxLog::log(KxLog::Terse, "KxMap: Cannot open file '%s' for writing", tempName.c_str());
    invokeCallbackList(&myPostWriteCBList);
    if (!isInternalCall)
      unlock();
    return false;
  }

  FileSink sink(file);
  KxFunctor1<const char *> *target = &sink;
  if (myChecksumCalculator != nullptr)
  {
    KxLog::log(KxLog::Normal, "KxMapSimple::writeFile() recalculating checksum");
    myChecksumCalculator->reset();
    myChecksumCalculator->setSecondFunctor(&sink);
    target = myChecksumCalculator->getFunctor();
  }
  KxTime started;
  writeToFunctor(target, "\n");
  KxMapScan *defaultScan = getScan("");
  KxLog::log(KxLog::Normal, "KxMapSimple::writeFile() took %i msecs to write map of %i points",
             started.elapsedMsec(), defaultScan ? defaultScan->getNumPoints() : 0);

  int error = sink.getErrno();
  const char *failedStep = "write";
  if (error == 0 && fflush(file) != 0)
  {
    error = errno;
    failedStep = "flush";
  }
  if (error == 0 && fsync(fileno(file)) != 0)
  {
    error = errno;
    failedStep = "sync";
  }
  if (fclose(file) != 0 && error == 0)
  {
    error = errno;
    failedStep = "close";
  }
  if (error == 0 && rename(tempName.c_str(), realName.c_str()) != 0)
  {
    error = errno;
    failedStep = "rename";
  }
  if (error != 0)
  {
    char reason[4096];
    snprintf(reason, sizeof(reason), "%s of %s to %s failed: %s", failedStep,
             tempName.c_str(), realName.c_str(), strerror(error));
    KxLog::log(KxLog::Terse, "Error saving map file %s.  Temp file cannot be moved. (%s)",
               fileName, reason);
    unlink(tempName.c_str());
    if (myChecksumCalculator != nullptr)
      myChecksumCalculator->setSecondFunctor(nullptr);
    invokeCallbackList(&myPostWriteCBList);
    if (!isInternalCall)
      unlock();
    return false;
  }

  if (fileTime != -1)
  {
    KxLog::log(KxLog::Normal, "KxMapSimple::writeFile() setting time of %s", realName.c_str());
    KxUtil::setFileTime(realName.c_str(), static_cast<int>(fileTime));
  }
  myFileName = fileName;
  updateMapFileInfo(realName.c_str());
  if (myChecksumCalculator != nullptr && digestBuffer != nullptr && digestBufferLength > 0)
  {
    memset(digestBuffer, 0, static_cast<size_t>(digestBufferLength));
    memcpy(digestBuffer, myChecksumCalculator->getDigest(),
           std::min<size_t>(16, static_cast<size_t>(digestBufferLength)));
  }
  if (myChecksumCalculator != nullptr)
    myChecksumCalculator->setSecondFunctor(nullptr);
  invokeCallbackList(&myPostWriteCBList);
  KxLog::log(KxLog::Normal, "Saved map file %s", fileName);
  if (!isInternalCall)
    unlock();
  return true;
}
