// Loading map text: the header through the file parser, the data section
// through the scans' fast readers.

#include "map/KxMapSimple.h"

#include "base/KxLog.h"
#include "base/KxMD5Calculator.h"
#include "config/KxArgumentBuilder.h"
#include "config/KxFileParser.h"
#include "map/KxMapObject.h"
#include "map/KxMapObjects.h"
#include "map/KxMapScan.h"
#include "map/KxMapSupplement.h"
#include "KxMapBlockReader.h"
#include "KxMapText.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <strings.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
void writeError(char *buffer, size_t length, const char *format, ...)
    __attribute__((format(printf, 3, 4)));

void writeError(char *buffer, size_t length, const char *format, ...)
{
  if (buffer == nullptr || length == 0)
    return;
  va_list args;
  va_start(args, format);
  vsnprintf(buffer, length, format, args);
  va_end(args);
  buffer[length - 1] = '\0';
}

/// A header line with its line end ("\r\n") at most.
const size_t HEADER_LINE_LIMIT = KxMapSimple::MAX_LINE_LENGTH + 2;

/// The most header text a read keeps to compare with the writer's.
const size_t READ_HEAD_LIMIT = size_t(64) << 20;

/// The file's first line, line end included, with zero bytes read as
/// blanks (as the block reader reads them), and no more of it than a
/// header line may hold; the file position stays.
std::string readFirstLine(int fd)
{
  std::string line(HEADER_LINE_LIMIT, '\0');
  size_t got = 0;
  while (got < line.size())
  {
    const ssize_t n = pread(fd, &line[got], line.size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;
    got += static_cast<size_t>(n);
  }
  line.resize(got);
  const size_t newline = line.find('\n');
  if (newline != std::string::npos)
    line.resize(newline + 1);
  std::replace(line.begin(), line.end(), '\0', ' ');
  return line;
}

void stripLineEnd(std::string *line)
{
  while (!line->empty() && (line->back() == '\n' || line->back() == '\r'))
    line->pop_back();
}
} // namespace

void KxMapSimple::reset()
{
  myLoadingGotMapCategory = false;
  myLoadingDataStarted = false;
  myLoadingLinesAndDataStarted = false;
  myLoadingDataTag.clear();
  myLoadingScan = nullptr;
  myLoadingParser.reset(new KxFileParser("./", true));
  myLoadingParser->setBaseDirectory(myBaseDirectory.c_str());
  myLoadingParser->clearCommentDelimiters();
  myLoadingParser->setQuiet(myIsQuietFile);
  for (const std::string &category : myMapCategoryList)
    if (!myLoadingParser->addHandler(category.c_str(), &myHandleMapCategoryCB))
      KxLog::log(KxLog::Terse, "KxMapSimple::reset() could not add map category handler for %s",
                 category.c_str());
}

bool KxMapSimple::handleMapCategory(KxArgumentBuilder *args)
{
  const char *keyword = args ? args->getExtraString() : "";
  KxLog::log(KxLog::Normal, "KxMapSimple::handleMapCategory() read category %s", keyword);
  bool ok = addScansToParser() && myLoadingParser->addHandler("Sources:", &myHandleSourcesCB) &&
            myMapInfo->addToFileParser(myLoadingParser.get()) &&
            myMapSupplement->addToFileParser(myLoadingParser.get()) &&
            myMapObjects->addToFileParser(myLoadingParser.get()) &&
            myInactiveInfo->addToFileParser(myLoadingParser.get()) &&
            myInactiveObjects->addToFileParser(myLoadingParser.get()) &&
            myChildObjects->addToFileParser(myLoadingParser.get()) &&
            myLoadingParser->addHandler(nullptr, &myHandleRemainderCB);
  if (!ok)
  {
    KxLog::log(KxLog::Terse, "KxMapSimple::handleMapCategory: could not add handlers");
    return false;
  }
  myMapCategory.clear();
  for (const std::string &category : myMapCategoryList)
  {
    if (strncasecmp(keyword, category.c_str(), category.size()) == 0)
      myMapCategory = category;
    myLoadingParser->remHandler(category.c_str(), false);
  }
  if (myMapCategory.empty())
    KxLog::log(KxLog::Normal, "KxMapSimple::handleMapCategory() error finding category for %s",
               keyword);
  myLoadingGotMapCategory = true;
  return true;
}

bool KxMapSimple::addScansToParser()
{
  if (myLoadingParser == nullptr)
  {
    KxLog::log(KxLog::Normal, "KxMapSimple::addScansToParser() error, loading parser is null");
    return false;
  }
  if (myTypeToScanMap.empty())
  {
    KxLog::log(KxLog::Normal, "KxMapSimple::addScansToParser() error, no maps scans");
    return false;
  }
  bool ok = true;
  for (auto &entry : myTypeToScanMap)
  {
    KxMapScan *scan = entry.second.get();
    if (scan == nullptr || !scan->addToFileParser(myLoadingParser.get()))
    {
      KxLog::log(KxLog::Normal, "KxMapSimple::addScansToParser() error, could not add scan for %s",
                 entry.first.c_str());
      ok = false;
      continue;
    }
    KxLog::log(
        KxLog::Verbose,
        "KxMapSimple::addScansToParser() adding for type %s points keyword %s lines keyword %s",
        scan->getScanType(), scan->getPointsKeyword(), scan->getLinesKeyword());
    for (const char *keyword : {scan->getPointsKeyword(), scan->getLinesKeyword()})
    {
      if (keyword[0] == '\0')
        continue;
      myDataTagToScanTypeMap[keyword] = entry.first;
      if (!myLoadingParser->addHandler(keyword, &myHandleDataIntroCB))
      {
        KxLog::log(KxLog::Normal, "KxMapSimple::addScansToParser() error, could not handler for %s",
                   keyword);
        ok = false;
      }
    }
  }
  return ok;
}

bool KxMapSimple::remScansFromParser(bool isRemoveDataKeywords)
{
  if (myLoadingParser == nullptr || myTypeToScanMap.empty())
    return false;
  bool ok = true;
  for (auto &entry : myTypeToScanMap)
  {
    KxMapScan *scan = entry.second.get();
    if (scan == nullptr || !scan->remFromFileParser(myLoadingParser.get()))
    {
      ok = false;
      continue;
    }
    if (isRemoveDataKeywords)
      for (const char *keyword : {scan->getPointsKeyword(), scan->getLinesKeyword()})
        if (keyword[0] != '\0')
          myLoadingParser->remHandler(keyword, false);
  }
  return ok;
}

bool KxMapSimple::handleSources(KxArgumentBuilder *args)
{
  KxLog::log(KxLog::Normal, "KxMapSimple::handleSources() called");
  std::list<std::string> names;
  for (size_t i = 0; args != nullptr && i < args->getArgc(); ++i)
  {
    KxLog::log(KxLog::Normal, "KxMapSimple::handleSources() source #%i = %s", static_cast<int>(i),
               args->getArg(i));
    names.push_back(args->getArg(i));
  }
  if (names.empty())
  {
    KxLog::log(KxLog::Terse, "KxMapSimple::handleSources() at least one source must be specified");
    return false;
  }
  remScansFromParser(true);
  createScans(names);
  addScansToParser();
  return true;
}

bool KxMapSimple::handleRemainder(KxArgumentBuilder *args)
{
  if (args != nullptr)
    myRemainderList.push_back(new KxArgumentBuilder(*args));
  return true;
}

bool KxMapSimple::handleDataIntro(KxArgumentBuilder *args)
{
  remScansFromParser(false);
  myMapSupplement->remFromFileParser(myLoadingParser.get());
  myMapInfo->remFromFileParser(myLoadingParser.get());
  myMapObjects->remFromFileParser(myLoadingParser.get());
  myInactiveInfo->remFromFileParser(myLoadingParser.get());
  myInactiveObjects->remFromFileParser(myLoadingParser.get());
  myChildObjects->remFromFileParser(myLoadingParser.get());
  myLoadingParser->remHandler(&myHandleSourcesCB);
  myLoadingParser->remHandler(&myHandleRemainderCB);
  updateMapCategory(nullptr);
  const char *keyword = args ? args->getExtraString() : "";
  KxLog::log(KxLog::Verbose, "KxMapSimple::handleDataIntro %s", keyword);
  myLoadingDataTag = keyword;
  if (myLoadingScan != nullptr)
    myLoadingScan->remExtraFromFileParser(myLoadingParser.get());
  bool isLineData = false;
  myLoadingScan = findScanWithDataKeyword(myLoadingDataTag.c_str(), &isLineData);
  if (myLoadingScan != nullptr)
    myLoadingScan->addExtraToFileParser(myLoadingParser.get(), isLineData);
  return false;
}

KxMapScan *KxMapSimple::findScanWithDataKeyword(const char *keyword, bool *isLineData)
{
  if (keyword == nullptr || keyword[0] == '\0')
  {
    KxLog::log(KxLog::Normal,
               "KxMapSimple::findScanWithDataKeyword() cannot find scan for empty tag");
    return nullptr;
  }
  const std::string *scanType = nullptr;
  for (const auto &entry : myDataTagToScanTypeMap)
  {
    size_t n = std::min(entry.first.size(), strlen(keyword));
    if (strncasecmp(entry.first.c_str(), keyword, n) == 0 && n == entry.first.size() &&
        n == strlen(keyword))
    {
      scanType = &entry.second;
      break;
    }
  }
  if (scanType == nullptr)
  {
    KxLog::log(KxLog::Normal, "KxMapSimple::findScanWithDataKeyword() error finding tag '%s' data",
               keyword);
    return nullptr;
  }
  auto it = myTypeToScanMap.find(*scanType);
  if (it == myTypeToScanMap.end())
  {
    KxLog::log(KxLog::Normal,
               "KxMapSimple::findScanWithDataKeyword() error finding scan data for '%s' ",
               scanType->c_str());
    return nullptr;
  }
  if (it->second == nullptr)
  {
    KxLog::log(KxLog::Normal, "KxMapSimple::findScanWithDataKeyword() error finding scan for '%s' ",
               scanType->c_str());
    return nullptr;
  }
  bool lineData = strcasecmp(keyword, it->second->getLinesKeyword()) == 0;
  KxLog::log(KxLog::Normal,
             "KxMapSimple::findScanWithDataKeyword() found scan for tag %s, isLineData = %i",
             keyword, lineData ? 1 : 0);
  if (lineData)
    myLoadingLinesAndDataStarted = true;
  else
    myLoadingDataStarted = true;
  if (isLineData != nullptr)
    *isLineData = lineData;
  return it->second.get();
}

bool KxMapSimple::isDataIntroLine(const char *line)
{
  return line != nullptr && isDataIntroLine(line, strlen(line));
}

bool KxMapSimple::isDataIntroLine(const char *line, size_t length)
{
  if (line == nullptr)
    return false;
  // Compare the keyword part of the line only (up to its line end).
  size_t len = 0;
  while (len < length && line[len] != '\r' && line[len] != '\n')
    ++len;
  if (len == 0)
    return false;
  for (const auto &entry : myDataTagToScanTypeMap)
  {
    size_t n = std::min(len, entry.first.size());
    if (strncasecmp(line, entry.first.c_str(), n) == 0)
    {
      myLoadingDataTag = entry.first;
      return true;
    }
  }
  return false;
}

bool KxMapSimple::parseLine(char *line)
{
  if (myLoadingParser == nullptr || line == nullptr)
    return false;
  // Data lines are not bounded: they are parsed in place and keep no text.
  if (!myLoadingDataStarted && !myLoadingLinesAndDataStarted)
  {
    size_t length = strnlen(line, MAX_LINE_LENGTH + 3);
    while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r'))
      --length;
    if (length > MAX_LINE_LENGTH)
    {
      KxLog::log(KxLog::Terse,
                 "KxMapSimple::parseLine() line %d refused: longer than the %d characters a map "
                 "line holds",
                 myLoadingParser->getLineNumber() + 1, static_cast<int>(MAX_LINE_LENGTH));
      return false;
    }
  }
  return myLoadingParser->parseLine(line, nullptr, 0);
}

void KxMapSimple::mapChangedLocked()
{
  std::lock_guard<KxMutex> guard(myMutex);
  mapChanged();
}

// What one read carries from step to step.
struct KxMapSimple::ReadState
{
  ReadState(const char *name, char *buffer, size_t bufferLength)
      : fileName(name), errorBuffer(buffer), errorBufferLength(bufferLength)
  {
    if (errorBuffer != nullptr && errorBufferLength != 0)
      scratch.assign(errorBufferLength, '\0');
  }
  ~ReadState()
  {
    // The hashing thread is joined before the file goes.
    reader.reset();
    if (fd >= 0)
      close(fd);
  }
  ReadState(const ReadState &) = delete;
  ReadState &operator=(const ReadState &) = delete;

  const char *fileName;
  char *errorBuffer;
  size_t errorBufferLength;
  std::string realName;
  int fd = -1;
  std::unique_ptr<KxMapBlockReader> reader;
  /// Room for the parser's own error text.
  std::string scratch;
  bool isLineData = false;
  KxTime started;
  /// Whether every line read so far could be the writer's (see
  /// takeReadChecksumIfWriterForm), the header as read, the data sections
  /// so far, the count of the open one's scan when it began, and each
  /// scan's change count once the data was read.
  bool isWriterForm = true;
  std::string head;
  std::vector<ReadSection> sections;
  size_t sectionStart = 0;
  std::vector<std::pair<std::string, uint64_t>> scanStamps;
};

bool KxMapSimple::readFile(const char *fileName, char *errorBuffer, size_t errorBufferLength,
                           unsigned char *digestBuffer, size_t digestBufferLength)
{
  if (fileName == nullptr || fileName[0] == '\0')
  {
    KxLog::log(KxLog::Normal, "KxMapSimple::readFile() cannot read empty file name");
    return false;
  }
  KxLog::log(KxLog::Normal, "KxMapSimple::readFile() reading %s", fileName);
  std::lock_guard<KxMutex> guard(myMutex);
  myIsReadingFile = true;
  myReadLineError.clear();
  clearParts(true);
  myReadForm.reset();
  ReadState read(fileName, errorBuffer, errorBufferLength);
  bool result = openForReading(read);
  if (result)
  {
    readHeader(read);
    result = readDataSections(read) && checkExtent(read);
    if (result && !myIsCancelReading)
      reportMissingData(read);
    finishReading(read, result, digestBuffer, digestBufferLength);
    // Once the reader and its blocks are gone.
    if (!myLoadingGotMapCategory)
      reportNotAMap(read);
  }
  markReadingDone();
  return result;
}

void KxMapSimple::clearParts(bool log)
{
  auto step = [log](const char *what)
  {
    if (log)
      KxLog::log(KxLog::Normal, "KxMapSimple::readFile() clearing %s", what);
  };
  step("map info");
  myMapInfo->remFromFileParser(myLoadingParser.get());
  myMapInfo->clear();
  step("map objects");
  myMapObjects->clear();
  step("map supplement");
  myMapSupplement->clear();
  for (auto &entry : myTypeToScanMap)
  {
    step("scan");
    if (entry.second != nullptr)
      entry.second->clear();
  }
  myInactiveInfo->remFromFileParser(myLoadingParser.get());
  myInactiveInfo->clear();
  myInactiveObjects->clear();
  myChildObjects->clear();
  // A second read must not keep the unrecognised lines and cached
  // parameters of the first.
  clearCachesAndRemainder();
  reset();
}

bool KxMapSimple::openForReading(ReadState &read)
{
  createRealFileName(read.realName, read.fileName);
  KxLog::log(KxLog::Normal, "Opening map file %s, given %s", read.realName.c_str(), read.fileName);
  // Opened without blocking, so that a FIFO cannot hold the read up before
  // it is refused; only a regular file is read.
  read.fd = open(read.realName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (read.fd < 0)
  {
    KxLog::log(KxLog::Terse, "Cannot open file '%s'", read.realName.c_str());
    writeError(read.errorBuffer, read.errorBufferLength, "Map invalid: cannot open file '%s'",
               read.fileName);
    return false;
  }
  struct stat fileStat;
  if (fstat(read.fd, &fileStat) != 0 || !S_ISREG(fileStat.st_mode))
  {
    KxLog::log(KxLog::Terse, "Cannot read '%s': not a regular file", read.realName.c_str());
    writeError(read.errorBuffer, read.errorBufferLength, "Map invalid: '%s' is not a regular file",
               read.fileName);
    return false;
  }
  const int flags = fcntl(read.fd, F_GETFL);
  if (flags != -1)
    fcntl(read.fd, F_SETFL, flags & ~O_NONBLOCK);
  // Announced counts only reserve what the file could possibly hold.
  const size_t fileSize = fileStat.st_size > 0 ? static_cast<size_t>(fileStat.st_size) : 0;
  setReserveLimits(fileSize / 4 + 1, fileSize / 8 + 1);
  return true;
}

void KxMapSimple::readHeader(ReadState &read)
{
  // Every line read is hashed as it is, line end included, by the block
  // reader; the parser needs no pre-parse functor for it.
  myLoadingParser->setPreParseFunctor(nullptr);
  if (myChecksumCalculator != nullptr)
    myChecksumCalculator->reset();
  read.reader.reset(new KxMapBlockReader(read.fd, myChecksumCalculator.get()));
  std::string &scratch = read.scratch;
  bool parsed = true;
  const char *begin = nullptr, *end = nullptr;
  // A line longer than a header line holds stops the read, before the
  // category line as after it; the reader stops where it shows, so a file
  // without line ends is not read whole.
  bool isTooLong = false;
  auto nextLine = [&]()
  {
    if (!read.reader->next(&begin, &end, HEADER_LINE_LIMIT))
    {
      isTooLong = read.reader->isLineTooLong();
      return false;
    }
    const char *stop = end;
    if (stop > begin && stop[-1] == '\n')
      --stop;
    if (stop > begin && stop[-1] == '\r')
      --stop;
    isTooLong = stop - begin > MAX_LINE_LENGTH;
    return !isTooLong;
  };
  // An object whose line, as written back, is longer than a map line
  // holds (a heading "0" is saved as "0.000000") also stops the read: the
  // map would open and then never save.
  KxMapObjects *const objectLists[] = {myMapObjects.get(), myInactiveObjects.get(),
                                       myChildObjects.get()};
  size_t objectCounts[3] = {};
  for (size_t i = 0; i < 3; ++i)
    objectCounts[i] = objectLists[i]->getCount();
  const KxMapObject *longObject = nullptr;
  size_t longObjectLength = 0;
  auto isWrittenTooLong = [&]()
  {
    for (size_t i = 0; i < 3; ++i)
    {
      const size_t count = objectLists[i]->getCount();
      if (count == objectCounts[i])
        continue;
      objectCounts[i] = count;
      const KxMapObject *object = objectLists[i]->getLast();
      const size_t length = object != nullptr ? objectLists[i]->getLineLength(*object) : 0;
      if (length > static_cast<size_t>(MAX_LINE_LENGTH))
      {
        longObject = object;
        longObjectLength = length;
        return true;
      }
    }
    return false;
  };
  bool more = nextLine();
  if (!more)
    invokeFirstLineCallbacks("");
  // The parser changes the line it is given: it gets a copy.
  std::vector<char> line;
  bool isFirst = true;
  while (more && !myIsCancelReading)
  {
    if (read.isWriterForm)
    {
      if (read.head.size() + static_cast<size_t>(end - begin) <= READ_HEAD_LIMIT)
        read.head.append(begin, end);
      else
      {
        read.isWriterForm = false;
        std::string().swap(read.head);
      }
    }
    line.assign(begin, end);
    line.push_back('\0');
    char *text = line.data();
    if (isFirst)
    {
      isFirst = false;
      if (!myFirstLineCBList.empty())
      {
        std::string first = text;
        stripLineEnd(&first);
        invokeFirstLineCallbacks(first.c_str());
      }
    }
    if (!myLoadingParser->parseLine(text, scratch.empty() ? nullptr : &scratch[0], scratch.size()))
    {
      parsed = false;
      break;
    }
    if (isWrittenTooLong())
      break;
    more = nextLine();
  }
  if (longObject != nullptr)
  {
    const int lineNumber = myLoadingParser->getLineNumber();
    const std::string what = KxMapText::objectName(longObject->getType(), longObject->getName());
    myReadLineError = "Line " + std::to_string(lineNumber) + ": " + what +
                      " would be saved as a line of " + std::to_string(longObjectLength) +
                      " characters, longer than the " + std::to_string(MAX_LINE_LENGTH) +
                      " characters a map line holds.";
    writeError(read.errorBuffer, read.errorBufferLength,
               "Map invalid: '%s' not a valid map (Line %d: %s would be saved as a line of %zu "
               "characters, longer than the %d characters a map line holds)",
               read.fileName, lineNumber, what.c_str(), longObjectLength,
               static_cast<int>(MAX_LINE_LENGTH));
    KxLog::log(KxLog::Terse,
               "Could not load map file '%s': line %d is %zu characters long once written",
               read.fileName, lineNumber, longObjectLength);
    myLoadingDataTag.clear();
    return;
  }
  // Before the category line the file is no map (see reportNotAMap).
  if (isTooLong && myLoadingGotMapCategory)
  {
    myReadLineError = "Line " + std::to_string(myLoadingParser->getLineNumber() + 1) +
                      " is longer than the " + std::to_string(MAX_LINE_LENGTH) +
                      " characters a map line holds.";
    writeError(read.errorBuffer, read.errorBufferLength,
               "Map invalid: '%s' not a valid map (Line %d: longer than the %d characters a map "
               "line holds)",
               read.fileName, myLoadingParser->getLineNumber() + 1,
               static_cast<int>(MAX_LINE_LENGTH));
    KxLog::log(KxLog::Terse, "Could not load map file '%s'", read.fileName);
    return;
  }

  if (!parsed && myLoadingDataTag.empty())
  {
    if (!scratch.empty())
      scratch.back() = '\0';
    writeError(read.errorBuffer, read.errorBufferLength, "Map invalid: '%s' not a valid map (%s)",
               read.fileName, scratch.empty() ? "" : scratch.c_str());
    KxLog::log(KxLog::Terse, "Could not load map file '%s'", read.fileName);
  }
}

void KxMapSimple::reportNotAMap(ReadState &read)
{
  // The first line is read again for the messages, as the reader handed
  // it out, rather than kept through the whole header.
  const std::string firstLineRaw = readFirstLine(read.fd);
  size_t shown = firstLineRaw.size();
  while (shown > 0 && (firstLineRaw[shown - 1] == '\n' || firstLineRaw[shown - 1] == '\r'))
    --shown;
  if (strncmp(firstLineRaw.c_str(), "2D-Map", 6) == 0)
    writeError(read.errorBuffer, read.errorBufferLength,
               "Map invalid, '%s' is a '%.*s'. This software version supports up to '%s'.",
               read.fileName, static_cast<int>(std::min<size_t>(shown, INT_MAX)),
               firstLineRaw.c_str(), myMapCategoryList.back().c_str());
  else
    writeError(read.errorBuffer, read.errorBufferLength, "Map invalid, '%s' was not a map file.",
               read.fileName);
  KxLog::log(KxLog::Terse, "Could not load map file '%s' it was not a recognized map format (%s)",
             read.fileName, firstLineRaw.c_str());
}

bool KxMapSimple::readDataSections(ReadState &read)
{
  myLoadingScan = findScanWithDataKeyword(myLoadingDataTag.c_str(), &read.isLineData);
  bool result = myLoadingScan != nullptr;
  // A data line is compared with the data keywords only when its first
  // character can begin one (they compare without regard to case).
  bool canStartTag[256] = {};
  for (int c = 0; c < 256; ++c)
    for (const auto &entry : myDataTagToScanTypeMap)
      if (!entry.first.empty() && tolower(c) == tolower(static_cast<unsigned char>(entry.first[0])))
        canStartTag[c] = true;
  // Runs of lines of the usual form are loaded straight from the read
  // block, unless such a line could begin a data keyword.
  bool canTakeRuns = !canStartTag[static_cast<unsigned char>('-')];
  for (char digit = '0'; digit <= '9'; ++digit)
    canTakeRuns = canTakeRuns && !canStartTag[static_cast<unsigned char>(digit)];
  // The data intro line that ended the header is the first section's.
  auto countOf = [](KxMapScan *scan, bool isLines)
  { return isLines ? scan->getLineCount() : scan->getPointCount(); };
  auto closeSection = [&](KxMapScan *scan, bool isLines)
  {
    if (!read.sections.empty())
      read.sections.back().count = countOf(scan, isLines) - read.sectionStart;
  };
  auto openSection = [&](std::string keywordLine)
  {
    read.sections.push_back(
        ReadSection{myLoadingScan->getScanType(), read.isLineData, std::move(keywordLine), 0});
    read.sectionStart = countOf(myLoadingScan, read.isLineData);
  };
  if (result && read.isWriterForm)
  {
    size_t at = 0;
    if (read.head.size() >= 2)
    {
      const size_t lineEnd = read.head.rfind('\n', read.head.size() - 2);
      at = lineEnd == std::string::npos ? 0 : lineEnd + 1;
    }
    openSection(read.head.substr(at));
    read.head.resize(at);
  }
  const char *begin = nullptr, *end = nullptr;
  while (myLoadingScan != nullptr && !myIsCancelReading)
  {
    if (canTakeRuns && read.reader->peek(&begin, &end))
      read.reader->skipTo(myLoadingScan->loadPlainLines(
          begin, end, read.isLineData, read.isWriterForm ? &read.isWriterForm : nullptr));
    if (!read.reader->next(&begin, &end))
    {
      // A map read only in part is no map (the error is logged on finishing).
      if (read.reader->getReadError() != 0)
      {
        writeError(read.errorBuffer, read.errorBufferLength, "Map invalid: error reading '%s' (%s)",
                   read.fileName, strerror(read.reader->getReadError()));
        result = false;
      }
      else
        KxLog::log(KxLog::Verbose, "KxMapSimple::readFile() end of file found");
      break;
    }
    size_t length = static_cast<size_t>(end - begin);
    if (canStartTag[static_cast<unsigned char>(*begin)] && isDataIntroLine(begin, length))
    {
      if (read.isWriterForm)
        closeSection(myLoadingScan, read.isLineData);
      KxMapScan *scan = findScanWithDataKeyword(myLoadingDataTag.c_str(), &read.isLineData);
      if (scan == nullptr)
      {
        KxLog::log(KxLog::Normal,
                   "KxMapSimple::readFile() cannot find scan for data tag %s (is line = %i)",
                   myLoadingDataTag.c_str(), read.isLineData ? 1 : 0);
        return false;
      }
      KxLog::log(KxLog::Verbose,
                 "KxMapSimple::readFile() found scan type %s for data tag %s (is line = %i)",
                 scan->getScanType(), myLoadingDataTag.c_str(), read.isLineData ? 1 : 0);
      myLoadingScan = scan;
      if (read.isWriterForm)
        openSection(std::string(begin, end));
      continue;
    }
    // A line of the usual form that a block's end cut from its run is
    // loaded as the run's lines are.
    if (myLoadingScan->loadPlainLines(begin, end, read.isLineData,
                                      read.isWriterForm ? &read.isWriterForm : nullptr) == end)
      continue;
    // A line the general reading takes is not known to be the writer's.
    read.isWriterForm = false;
    if (read.isLineData)
    {
      if (!myLoadingScan->parseLineSegment(begin, length))
        KxLog::log(KxLog::Normal, "KxMapSimple::readFile() error reading line data '%.*s'",
                   static_cast<int>(std::min<size_t>(length, INT_MAX)), begin);
    }
    else
      myLoadingScan->parseDataPoint(begin, length);
  }
  if (read.isWriterForm && myLoadingScan != nullptr)
  {
    closeSection(myLoadingScan, read.isLineData);
    // A scan changed after this (its extent mended, say) is not as read.
    for (auto &entry : myTypeToScanMap)
      if (entry.second != nullptr)
        read.scanStamps.emplace_back(entry.first, entry.second->getChangeCount());
  }
  return result;
}

bool KxMapSimple::checkExtent(ReadState &read)
{
  KxMapScan *scan = getScan("");
  if (scan == nullptr)
    return true;
  double minX, minY, maxX, maxY;
  auto extent = [&]()
  {
    minX = std::min(scan->getMinPos().getX(), scan->getLineMinPos().getX());
    minY = std::min(scan->getMinPos().getY(), scan->getLineMinPos().getY());
    maxX = std::max(scan->getMaxPos().getX(), scan->getLineMaxPos().getX());
    maxY = std::max(scan->getMaxPos().getY(), scan->getLineMaxPos().getY());
    return maxX - minX > 2000000 || maxY - minY > 2000000;
  };
  if (!extent())
    return true;
  KxLog::log(KxLog::Terse,
             "KxMapSimple: Problem loading map.  Map invalid: x or y is more than 2 km in length, "
             "so there was most likely corruption somewhere.  Min (%.0f, %.0f) Max (%.0f %.0f), "
             "dist X %.0f dist Y %.0f.  Recalculating mins and maxes.",
             minX, minY, maxX, maxY, maxX - minX, maxY - minY);
  for (const std::string &type : myScanTypeList)
  {
    KxMapScan *each = getScan(type.c_str());
    if (each == nullptr)
      continue;
    std::vector<KxPose> points = *each->getPoints();
    each->setPoints(&points, type.c_str(), false, nullptr);
    std::vector<KxLineSegment> lines = *each->getLines();
    each->setLines(&lines, type.c_str(), false, nullptr);
  }
  if (!extent())
  {
    KxLog::log(KxLog::Terse,
               "KxMapSimple: Recalculating mins and maxes took care of the problem.  New values "
               "Min (%.0f, %.0f) Max (%.0f %.0f), dist X %.0f dist Y %.0f.",
               minX, minY, maxX, maxY, maxX - minX, maxY - minY);
    return true;
  }
  writeError(read.errorBuffer, read.errorBufferLength,
             "Map invalid: x or y is more than 2 km in length, so there was most likely corruption "
             "somewhere.  Min (%.0f, %.0f) Max (%.0f %.0f), dist X %.0f dist Y %.0f",
             minX, minY, maxX, maxY, maxX - minX, maxY - minY);
  KxLog::log(KxLog::Terse,
             "KxMapSimple: Failed to load map.  Map invalid: x or y is more than 2 km in length, "
             "so there was most likely corruption somewhere.  Min (%.0f, %.0f) Max (%.0f %.0f), "
             "dist X %.0f dist Y %.0f.",
             minX, minY, maxX, maxY, maxX - minX, maxY - minY);
  return false;
}

void KxMapSimple::reportMissingData(ReadState &read)
{
  std::string missing;
  for (const std::string &type : myScanTypeList)
  {
    KxMapScan *scan = getScan(type.c_str());
    if (scan == nullptr)
      continue;
    const struct
    {
      int announced;
      size_t held;
      const char *what;
    } counts[] = {{scan->getNumLines(), scan->getLineCount(), "lines"},
                  {scan->getNumPoints(), scan->getPointCount(), "points"}};
    for (const auto &count : counts)
    {
      if (count.announced <= 0 || static_cast<size_t>(count.announced) <= count.held)
        continue;
      KxLog::log(KxLog::Terse,
                 "KxMapSimple::readFile() %s holds %zu of the %d %s%s%s its header announces",
                 read.realName.c_str(), count.held, count.announced, type.c_str(),
                 type.empty() ? "" : " ", count.what);
      if (!missing.empty())
        missing += ", ";
      missing += std::to_string(count.held) + " of " + std::to_string(count.announced) + " " +
                 (type.empty() ? "" : type + " ") + count.what;
    }
  }
  // The map is still loaded: what the file holds is kept, and the caller
  // learns what is missing.
  if (!missing.empty())
    writeError(read.errorBuffer, read.errorBufferLength, "Map incomplete: '%s' holds %s",
               read.fileName, missing.c_str());
}

void KxMapSimple::finishReading(ReadState &read, bool result, unsigned char *digestBuffer,
                                size_t digestBufferLength)
{
  updateSummaryScan();
  KxMapScan *countScan = mySummaryScan != nullptr ? mySummaryScan.get() : getScan("");
  KxLog::log(KxLog::Normal, "KxMapSimple::readFile() %s took %i msecs to read map of %i points",
             read.realName.c_str(), read.started.elapsedMsec(),
             countScan != nullptr ? countScan->getNumPoints() : 0);
  // The digest is complete once the hashing thread is done.
  read.reader->finish();
  if (read.reader->getReadError() != 0)
    KxLog::log(KxLog::Terse, "KxMapSimple::readFile() error reading %s: %s", read.realName.c_str(),
               strerror(read.reader->getReadError()));
  read.reader.reset();
  myLoadingScan = nullptr;
  setReserveLimits(DEFAULT_RESERVE_LIMIT, DEFAULT_RESERVE_LIMIT);

  if (!myIsCancelReading)
  {
    updateMapFileInfo(read.realName.c_str());
    if (myChecksumCalculator != nullptr && digestBuffer != nullptr && digestBufferLength > 0)
    {
      memset(digestBuffer, 0, digestBufferLength);
      memcpy(digestBuffer, myChecksumCalculator->getDigest(),
             std::min<size_t>(16, digestBufferLength));
    }
    if (result)
    {
      myFileName = read.fileName;
      int level = getMapChangedLogLevel();
      KxLog::log(static_cast<KxLog::LogLevel>(level), "KxMapSimple:: Calling mapChanged()");
      mapChanged();
      KxLog::log(static_cast<KxLog::LogLevel>(level), "KxMapSimple:: Finished mapChanged()");
    }
    if (result && read.isWriterForm && !read.sections.empty() && myChecksumCalculator != nullptr)
    {
      myReadForm.reset(new ReadForm());
      myReadForm->head.swap(read.head);
      myReadForm->sections.swap(read.sections);
      memcpy(myReadForm->digest, myChecksumCalculator->getDigest(), 16);
      myReadForm->scanStamps.swap(read.scanStamps);
    }
  }
  myLoadingParser->setPreParseFunctor(nullptr);
}
