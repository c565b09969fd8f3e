// Writing map text: the line order, the file saved in one step, and the
// checksum computed in the same pass.

#include "map/KxMapSimple.h"

#include "base/KxLog.h"
#include "base/KxMD5Calculator.h"
#include "config/KxArgumentBuilder.h"
#include "map/KxMapObject.h"
#include "map/KxMapObjects.h"
#include "map/KxMapScan.h"
#include "map/KxMapSupplement.h"
#include "platform/KxAtomicFile.h"
#include "KxMapBlockWriter.h"
#include "KxMapText.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <strings.h>
#include <system_error>
#include <unistd.h>

namespace
{
// How much written text is sent on to the disk at a time.
const off_t WRITE_BEHIND = 1 << 20;

// Calls fn(scan, type) for each scan type's scan, in the types' order.
template <class ScanMap, class Fn>
void forEachScan(const std::list<std::string> &types, const ScanMap &scans, Fn fn)
{
  for (const std::string &type : types)
  {
    auto it = scans.find(type);
    if (it != scans.end() && it->second != nullptr)
      fn(it->second.get(), type);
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
  forEachScan(types, scans,
              [&](KxMapScan *scan, const std::string &type)
              { scan->writeSummaryToFunctor(functor, eol, type.c_str()); });
}
} // namespace

void KxMapSimple::writeToFunctor(KxFunctor1<const char *> *functor, const char *endOfLineChars)
{
  const char *eol = endOfLineChars ? endOfLineChars : "";
  writeHeadToFunctor(functor, eol);
  forEachScan(myScanTypeList, myTypeToScanMap,
              [&](KxMapScan *scan, const std::string &)
              { scan->writeLinesToFunctor(functor, eol); });
  forEachScan(myScanTypeList, myTypeToScanMap,
              [&](KxMapScan *scan, const std::string &)
              { scan->writePointsToFunctor(functor, eol); });
}

void KxMapSimple::writeHeadToFunctor(KxFunctor1<const char *> *functor, const char *eol)
{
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
}

void KxMapSimple::writeObjectsToFunctor(KxFunctor1<const char *> *functor,
                                        const char *endOfLineChars, bool isWriteAsOldestCategory,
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

bool KxMapSimple::writeFile(const char *fileName, bool isInternalCall, unsigned char *digestBuffer,
                            int digestBufferLength, int64_t fileTime)
{
  return writeFileWith(fileName, isInternalCall, nullptr, digestBuffer, digestBufferLength,
                       fileTime);
}

bool KxMapSimple::writeFileWithCompanion(const char *fileName, const Companion &companion,
                                         unsigned char *digestBuffer, int digestBufferLength)
{
  return writeFileWith(fileName, false, &companion, digestBuffer, digestBufferLength, -1);
}

bool KxMapSimple::writeFileWith(const char *fileName, bool isInternalCall,
                                const Companion *companion, unsigned char *digestBuffer,
                                int digestBufferLength, int64_t fileTime)
{
  if (fileName == nullptr || fileName[0] == '\0')
  {
    KxLog::log(KxLog::Terse, "KxMap: Cannot open file '%s' for writing", "");
    return false;
  }
  std::unique_lock<KxMutex> guard(myMutex, std::defer_lock);
  if (!isInternalCall)
    guard.lock();
  myWriteReason.clear();
  myWriteLineError.clear();
  myWriteCompanionFailed = false;
  updateMapCategory(nullptr);
  myPreWriteCBList.invoke();
  std::string realName;
  createRealFileName(realName, fileName);
  bool saved = saveFile(fileName, realName, companion);
  if (saved)
  {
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
  }
  myPostWriteCBList.invoke();
  if (saved)
    KxLog::log(KxLog::Normal, "Saved map file %s", fileName);
  return saved;
}

bool KxMapSimple::saveFile(const char *fileName, const std::string &realName,
                           const Companion *companion)
{
  KxAtomicFile file(realName);
  if (!file.open())
  {
    KxLog::log(KxLog::Terse, "KxMap: Cannot open file '%s' for writing (%s)", realName.c_str(),
               file.getErrorText().c_str());
    myWriteReason = file.getReason();
    return false;
  }
  KxLog::log(KxLog::Normal, "Writing map %s to temp file %s\n", fileName,
             file.getTempPath().c_str());
  // Lines are gathered into blocks; each block is written and hashed on
  // threads of their own while the next one is made.
  KxMD5Calculator *calculator = myChecksumCalculator.get();
  std::vector<KxMapBlockWriter::Output> outputs;
  // What is written goes on to the disk while the rest is made (a hint,
  // ignored where it does not apply), so that the sync at the end has the
  // last part only left to wait for.
  const int fd = fileno(file.getFile());
  off_t written = 0, sentToDisk = 0;
  outputs.push_back(
      [&file, fd, &written, &sentToDisk](const char *data, size_t length)
      {
        file.write(data, length);
        written += static_cast<off_t>(length);
        if (written - sentToDisk >= WRITE_BEHIND)
        {
          sync_file_range(fd, sentToDisk, written - sentToDisk, SYNC_FILE_RANGE_WRITE);
          sentToDisk = written;
        }
      });
  if (calculator != nullptr)
  {
    KxLog::log(KxLog::Normal, "KxMapSimple::writeFile() recalculating checksum");
    calculator->reset();
    outputs.push_back([calculator](const char *data, size_t length)
                      { calculator->appendBytes(data, length); });
  }
  KxMapBlockWriter blocks(std::move(outputs));
  blocks.setLineLimit(static_cast<size_t>(MAX_LINE_LENGTH));
  KxTime started;
  writeToFunctor(&blocks, "\n");
  blocks.flush();
  KxMapScan *defaultScan = getScan("");
  KxLog::log(KxLog::Normal, "KxMapSimple::writeFile() took %i msecs to write map of %i points",
             started.elapsedMsec(), defaultScan ? defaultScan->getNumPoints() : 0);
  // A longer line could not be read back: the old file stays.
  if (blocks.getLongestLine() > static_cast<size_t>(MAX_LINE_LENGTH))
  {
    myWriteLineError = describeLongLine(blocks.getLongLineNumber(), blocks.getLongLineLength(),
                                        blocks.getLongLineStart());
    KxLog::log(KxLog::Terse, "Error saving map file %s.  %s", fileName, myWriteLineError.c_str());
    return false;
  }
  // The file replaced is let go after the save is done.
  file.setKeepReplaced(true);
  if (companion != nullptr && !commitWithCompanion(fileName, file, *companion))
    return false;
  if (companion == nullptr && !file.commit())
  {
    KxLog::log(KxLog::Terse, "Error saving map file %s.  Temp file cannot be moved. (%s)", fileName,
               file.getErrorText().c_str());
    myWriteReason = file.getReason();
    return false;
  }
  closeReplacedLater(file.takeReplaced());
  return true;
}

bool KxMapSimple::commitWithCompanion(const char *fileName, KxAtomicFile &file,
                                      const Companion &companion)
{
  unsigned char digest[16] = {0};
  if (myChecksumCalculator != nullptr)
    memcpy(digest, myChecksumCalculator->getDigest(), sizeof(digest));
  KxAtomicFile side(companion.path);
  const bool written = side.open() && companion.write && companion.write(side, digest);
  // The companion goes in first: should the map's rename then fail, the
  // old companion is put back (where the file system can exchange names;
  // elsewhere the new one stays beside the old map). Should the machine
  // stop between the two renames, the old map stands beside the new
  // companion, with the new map and the old companion in temporary files;
  // never the new map beside the old companion.
  if (written && KxAtomicFile::commitTogether(side, file))
    return true;
  myWriteCompanionFailed = !written || side.getFailedStep() != nullptr;
  const KxAtomicFile &failed = myWriteCompanionFailed ? side : file;
  KxLog::log(KxLog::Terse, "Error saving map file %s.  %s", fileName,
             failed.getFailedStep() != nullptr ? failed.getErrorText().c_str()
                                               : "Its companion file cannot be written.");
  myWriteReason = failed.getReason();
  return false;
}

std::string KxMapSimple::describeLongLine(int lineNumber, size_t length,
                                          const std::string &start) const
{
  // An object's line is told by the object: its type and name.
  const KxMapObject *object = nullptr;
  for (KxMapObjects *list : {myMapObjects.get(), myInactiveObjects.get(), myChildObjects.get()})
    for (const KxMapObject *each : list->getObjectsAsWritten())
      if (object == nullptr && each != nullptr && list->getLineLength(*each) == length)
      {
        const std::string line = std::string(list->getKeyword()) + " " + each->toString();
        if (line.compare(0, start.size(), start) == 0)
          object = each;
      }
  std::string what;
  if (object != nullptr)
    what = KxMapText::objectName(object->getType(), object->getName());
  else
    what = "\"" + KxMapText::shortName(start.c_str()) + "\"";
  std::string text = lineNumber > 0 ? "Line " + std::to_string(lineNumber) + ", " : "A line, ";
  text += what + ", is " + std::to_string(length) + " characters long, longer than the " +
          std::to_string(MAX_LINE_LENGTH) + " characters a map line holds.";
  return text;
}

void KxMapSimple::closeReplacedLater(int fd)
{
  if (myReplacedCloser.joinable())
    myReplacedCloser.join();
  if (fd < 0)
    return;
  // Signals are for the program's own threads.
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  try
  {
    myReplacedCloser = std::thread([fd] { ::close(fd); });
  }
  catch (const std::system_error &)
  {
    ::close(fd);
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}
