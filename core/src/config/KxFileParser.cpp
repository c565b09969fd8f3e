#include "config/KxFileParser.h"

#include "base/KxLog.h"
#include "base/KxUtil.h"
#include "config/KxArgumentBuilder.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <strings.h>
#include <vector>

bool KxFileParser::NoCaseLess::operator()(const std::string &a, const std::string &b) const
{
  return strcasecmp(a.c_str(), b.c_str()) < 0;
}

KxFileParser::KxFileParser(const char *baseDirectory, bool quotedArguments)
    : myQuotedArguments(quotedArguments), myInterruptMutex(true)
{
  myInterruptMutex.setLogName("KxFileParser::myInterruptMutex");
  setBaseDirectory(baseDirectory);
  myCommentDelimiters.push_back(";");
  myCommentDelimiters.push_back("#");
}

KxFileParser::~KxFileParser()
{
  for (auto &kv : myMap)
    delete kv.second;
  myMap.clear();
  delete myRemainderHandler;
  myRemainderHandler = nullptr;
}

void KxFileParser::setBaseDirectory(const char *baseDirectory)
{
  myBaseDir = (baseDirectory != nullptr) ? baseDirectory : "";
}

void KxFileParser::setPreParseFunctor(KxFunctor1<const char *> *functor)
{
  myPreParseFunctor = functor;
}

bool KxFileParser::addHandler(const char *keyword, Handler *functor)
{
  if (keyword == nullptr)
  {
    if (myRemainderHandler != nullptr)
    {
      KxLog::log(KxLog::Normal, "There is already a functor to handle unhandled lines");
      return false;
    }
    KxLog::log(KxLog::Normal, "KxFileParser::addHandler, adding remainder handler");
    myRemainderHandler = new HandlerEntry;
    myRemainderHandler->myHandler = functor;
    return true;
  }
  if (myMap.find(keyword) != myMap.end())
  {
    KxLog::log(KxLog::Normal, "There is already a functor to handle keyword '%s'", keyword);
    if (!myIsQuiet)
      KxLog::log(KxLog::Verbose, "There is already a functor to handle keyword '%s'", keyword);
    return false;
  }
  KxLog::log(KxLog::Normal, "keyword '%s' handler added", keyword);
  if (!myIsQuiet)
    KxLog::log(KxLog::Verbose, "keyword '%s' handler added", keyword);
  HandlerEntry *entry = new HandlerEntry;
  entry->myHandler = functor;
  myMap[keyword] = entry;
  return true;
}

bool KxFileParser::addErrorReportingHandler(const char *keyword, ErrorHandler *functor)
{
  if (keyword == nullptr)
  {
    if (myRemainderHandler != nullptr)
    {
      KxLog::log(KxLog::Verbose, "There is already a functor to handle unhandled lines");
      return false;
    }
    myRemainderHandler = new HandlerEntry;
    myRemainderHandler->myErrorHandler = functor;
    return true;
  }
  if (myMap.find(keyword) != myMap.end())
  {
    if (!myIsQuiet)
      KxLog::log(KxLog::Verbose, "There is already a functor to handle keyword '%s'", keyword);
    return false;
  }
  if (!myIsQuiet)
    KxLog::log(KxLog::Verbose, "keyword '%s' handler added", keyword);
  HandlerEntry *entry = new HandlerEntry;
  entry->myErrorHandler = functor;
  myMap[keyword] = entry;
  return true;
}

bool KxFileParser::remHandler(const char *keyword, bool logIfCannotFind)
{
  if (keyword == nullptr)
  {
    if (myRemainderHandler != nullptr)
    {
      delete myRemainderHandler;
      myRemainderHandler = nullptr;
      if (!myIsQuiet)
        KxLog::log(KxLog::Verbose, "Functor for remainder handler removed");
      return true;
    }
    if (!myIsQuiet)
      KxLog::log(KxLog::Verbose, "No remainder handler to remove for null keyword");
    return false;
  }
  auto it = myMap.find(keyword);
  if (it == myMap.end())
  {
    if (logIfCannotFind)
      KxLog::log(KxLog::Normal, "There is no keyword '%s' to remove.", keyword);
    return false;
  }
  if (!myIsQuiet)
    KxLog::log(KxLog::Verbose, "keyword '%s' removed", keyword);
  delete it->second;
  myMap.erase(it);
  return true;
}

namespace
{
// Removes the remainder handler when it matches, else every keyword handler
// that matches (none when keywords is false); true when any went.
template <class Map, class Entry, class Match>
bool removeHandlers(Map &map, Entry *&remainder, bool quiet, bool keywords, Match matches)
{
  if (remainder != nullptr && matches(remainder))
  {
    delete remainder;
    remainder = nullptr;
    KxLog::log(KxLog::Verbose, "Functor for remainder handler removed");
    return true;
  }
  bool removed = false;
  for (auto it = map.begin(); keywords && it != map.end();)
  {
    if (matches(it->second))
    {
      if (!quiet)
        KxLog::log(KxLog::Verbose, "Functor for keyword '%s' removed.", it->first.c_str());
      delete it->second;
      it = map.erase(it);
      removed = true;
    }
    else
      ++it;
  }
  return removed;
}
} // namespace

bool KxFileParser::remHandler(Handler *functor)
{
  return removeHandlers(myMap, myRemainderHandler, myIsQuiet, functor != nullptr,
                        [functor](const HandlerEntry *e) { return e->myHandler == functor; });
}

bool KxFileParser::remHandler(ErrorHandler *functor)
{
  return removeHandlers(myMap, myRemainderHandler, myIsQuiet, functor != nullptr,
                        [functor](const HandlerEntry *e) { return e->myErrorHandler == functor; });
}

void KxFileParser::setCommentDelimiters(const std::list<std::string> &delimiters)
{
  myCommentDelimiters.clear();
  int pos = 0;
  for (const std::string &d : delimiters)
  {
    if (d.empty())
      KxLog::log(KxLog::Normal,
                 "KxFileParser::setCommentDelimiters cannot set empty delimiter "
                 "at position %i",
                 pos);
    else
      myCommentDelimiters.push_back(d);
    ++pos;
  }
}

void KxFileParser::clearCommentDelimiters()
{
  myCommentDelimiters.clear();
}

void KxFileParser::cancelParsing()
{
  std::lock_guard<KxMutex> guard(myInterruptMutex);
  myIsInterrupted = true;
}

bool KxFileParser::isInterrupted()
{
  std::lock_guard<KxMutex> guard(myInterruptMutex);
  return myIsInterrupted;
}

bool KxFileParser::callHandler(HandlerEntry *entry, KxArgumentBuilder *builder, char *errorBuffer,
                               size_t errorBufferLength)
{
  if (entry->myErrorHandler != nullptr)
    return entry->myErrorHandler->invokeWithResult(builder, errorBuffer, errorBufferLength);
  if (entry->myHandler != nullptr)
    return entry->myHandler->invokeWithResult(builder);
  KxLog::log(KxLog::Terse, "KxFileParser: Horrible problem with process callbacks");
  return false;
}

bool KxFileParser::parseLine(char *line, char *errorBuffer, size_t errorBufferLength)
{
  ++myLineNumber;
  if (line == nullptr)
    return true;
  if (myPreParseFunctor != nullptr)
    myPreParseFunctor->invoke(line);

  // cut at comments; a delimiter right after a backslash is text
  for (const std::string &delim : myCommentDelimiters)
  {
    char *search = line;
    char *p;
    while ((p = strstr(search, delim.c_str())) != nullptr)
    {
      if (p > line && p[-1] == '\\')
      {
        memmove(p - 1, p, strlen(p) + 1);
        search = p - 1 + delim.size();
        continue;
      }
      *p = '\0';
      break;
    }
  }
  char *nl = strchr(line, '\n');
  if (nl != nullptr)
    *nl = '\0';
  {
    char *w = line;
    for (char *r = line; *r != '\0'; ++r)
      if (*r != '\r')
        *w++ = *r;
    *w = '\0';
  }
  if (line[0] == '\0')
    return true;

  char *start = line;
  while (*start != '\0' && isspace(static_cast<unsigned char>(*start)))
    ++start;
  if (*start == '\0')
  {
    if (!myIsQuiet)
      KxLog::log(KxLog::Verbose, "line %d: just white space at start of line", myLineNumber);
    return true;
  }

  std::string keyword;
  char *keywordStart = start;
  char *after;
  bool quotedKeyword = false;
  if (*start == '"')
  {
    quotedKeyword = true;
    keywordStart = start + 1;
    char *close = strchr(keywordStart, '"');
    if (close != nullptr)
    {
      keyword.assign(keywordStart, close);
      after = close + 1;
    }
    else
    {
      keyword.assign(keywordStart);
      after = keywordStart + keyword.size();
    }
  }
  else
  {
    after = start;
    while (*after != '\0' && !isspace(static_cast<unsigned char>(*after)))
      ++after;
    keyword.assign(start, after);
  }
  for (char &c : keyword)
    c = static_cast<char>(tolower(static_cast<unsigned char>(c)));

  const char *argText = after;
  while (*argText != '\0' && isspace(static_cast<unsigned char>(*argText)))
    ++argText;
  bool hasArgs = *argText != '\0';

  HandlerEntry *entry = nullptr;
  auto it = myMap.find(keyword);
  bool isRemainder = false;
  if (it != myMap.end())
    entry = it->second;
  else if (myRemainderHandler != nullptr)
  {
    entry = myRemainderHandler;
    isRemainder = true;
  }
  else
  {
    KxLog::log(KxLog::Verbose, "line %d: unknown keyword '%s' line '%s', continuing", myLineNumber,
               keyword.c_str(), start);
    return true;
  }

  KxArgumentBuilder builder(myMaxNumArguments, '\0', false, myQuotedArguments);
  if (!isRemainder)
  {
    if (hasArgs)
      builder.addPlain(argText);
    builder.setExtraString(keyword.c_str());
  }
  else if (quotedKeyword)
  {
    std::string whole(keywordStart);
    size_t q = whole.find('"');
    if (q != std::string::npos)
      whole.erase(q, 1);
    builder.addPlain(whole.c_str());
  }
  else
    builder.addPlain(keywordStart);

  char *handedBuffer = errorBuffer;
  size_t handedLength = errorBufferLength;
  if (errorBuffer != nullptr && errorBufferLength > 0 && errorBuffer[0] != '\0')
  {
    handedBuffer = nullptr;
    handedLength = 0;
  }
  if (errorBufferLength == 0)
    handedBuffer = nullptr;

  if (callHandler(entry, &builder, handedBuffer, handedLength))
    return true;
  if (handedBuffer != nullptr)
  {
    std::string previous = handedBuffer;
    snprintf(handedBuffer, handedLength, "Line %d: %s", myLineNumber, previous.c_str());
  }
  return false;
}

void KxFileParser::startParse(char *errorBuffer, size_t errorBufferLength)
{
  {
    std::lock_guard<KxMutex> guard(myInterruptMutex);
    myIsInterrupted = false;
  }
  if (errorBuffer != nullptr && errorBufferLength > 0)
    errorBuffer[0] = '\0';
}

bool KxFileParser::parseLines(FILE *file, bool continueOnErrors, char *buffer, int bufferLength,
                              char *errorBuffer, size_t errorBufferLength,
                              const std::function<void(const char *line)> &onError)
{
  myLineNumber = 0;
  bool ret = true;
  std::vector<char> whole;
  while (true)
  {
    if (isInterrupted())
    {
      KxLog::log(KxLog::Normal, "KxFileParser::isInterrupted returns true");
      break;
    }
    if (!readLine(file, whole))
      break;
    char *line = whole.data();
    size_t len = whole.size() - 1;
    if (buffer != nullptr && len < static_cast<size_t>(bufferLength) &&
        memchr(line, '\0', len) == nullptr)
    {
      memcpy(buffer, line, len + 1);
      line = buffer;
    }
    bool ok = (line == buffer) ? parseLine(line, errorBuffer, errorBufferLength)
                               : parseReadLine(whole, errorBuffer, errorBufferLength);
    if (!ok)
    {
      onError(line);
      ret = false;
      if (!continueOnErrors)
        break;
    }
  }
  return ret;
}

bool KxFileParser::parseFile(const char *fileName, bool continueOnErrors,
                             bool noFileNotFoundMessage, char *errorBuffer,
                             size_t errorBufferLength)
{
  startParse(errorBuffer, errorBufferLength);
  const char *name = fileName ? fileName : "";
  std::string path;
  if (name[0] == '/' || name[0] == '\\')
    path = name;
  else
    path = myBaseDir + name;
  KxLog::log(KxLog::Verbose, "Opening file %s from fileName given %s and base directory %s",
             path.c_str(), name, myBaseDir.c_str());

  FILE *file = KxUtil::fopen(path.c_str(), "r");
  if (file == nullptr)
  {
    if (errorBuffer != nullptr && errorBufferLength > 0)
      snprintf(errorBuffer, errorBufferLength, "cannot open file %s", name);
    if (!noFileNotFoundMessage)
      KxLog::log(KxLog::Terse, "KxFileParser::parseFile: Could not open file %s to parse file.",
                 path.c_str());
    return false;
  }
  bool ret = parseLines(file, continueOnErrors, nullptr, 0, errorBuffer, errorBufferLength,
                        [&](const char *) {
                          KxLog::log(KxLog::Terse, "## Last error on line %d of file '%s'",
                                     myLineNumber, path.c_str());
                        });
  fclose(file);
  return ret;
}

bool KxFileParser::parseFile(FILE *file, char *buffer, int bufferLength, bool continueOnErrors,
                             char *errorBuffer, size_t errorBufferLength)
{
  startParse(errorBuffer, errorBufferLength);
  if (file == nullptr || buffer == nullptr || bufferLength <= 0)
  {
    if (errorBuffer != nullptr && errorBufferLength > 0)
      snprintf(errorBuffer, errorBufferLength, "parseFile: bad setup");
    return false;
  }
  // The caller's buffer holds the line when it fits; a longer one is parsed whole.
  return parseLines(file, continueOnErrors, buffer, bufferLength, errorBuffer, errorBufferLength,
                    [](const char *line) {
                      KxLog::log(KxLog::Normal, "KxFileParser::parseFile() error on '%s'", line);
                    });
}

bool KxFileParser::readLine(FILE *file, std::vector<char> &line)
{
  line.clear();
  int c;
  while ((c = getc_unlocked(file)) != EOF)
  {
    line.push_back(static_cast<char>(c));
    if (c == '\n')
      break;
  }
  if (line.empty())
    return false;
  line.push_back('\0');
  return true;
}

bool KxFileParser::parseReadLine(std::vector<char> &line, char *errorBuffer,
                                 size_t errorBufferLength)
{
  size_t len = line.size() - 1;
  if (memchr(line.data(), '\0', len) == nullptr)
    return parseLine(line.data(), errorBuffer, errorBufferLength);
  // a zero byte would silently cut the line: this is no text file
  ++myLineNumber;
  if (myPreParseFunctor != nullptr)
    myPreParseFunctor->invoke(line.data());
  KxLog::log(KxLog::Terse, "KxFileParser::parseFile: line %d holds a zero byte", myLineNumber);
  if (errorBuffer != nullptr && errorBufferLength > 0 && errorBuffer[0] == '\0')
    snprintf(errorBuffer, errorBufferLength, "Line %d: the line holds a zero byte", myLineNumber);
  return false;
}
