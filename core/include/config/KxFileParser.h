#ifndef KXFILEPARSER_H
#define KXFILEPARSER_H

#include "base/KxFunctor.h"
#include "base/KxMutex.h"

#include <cstddef>
#include <cstdio>
#include <functional>
#include <list>
#include <map>
#include <string>
#include <vector>

class KxArgumentBuilder;

/// Line-oriented keyword file parser. Each line's first word is its keyword;
/// the handler registered for it receives the rest of the line as arguments.
/// Comments start at ";" or "#" (a delimiter preceded by a backslash is kept
/// as text, the backslash dropped). Lines are read whole, whatever their length;
/// a line holding a zero byte is no text and fails.
class KxFileParser
{
public:
  typedef KxRetFunctor1<bool, KxArgumentBuilder *> Handler;
  typedef KxRetFunctor3<bool, KxArgumentBuilder *, char *, size_t> ErrorHandler;

  explicit KxFileParser(const char *baseDirectory = nullptr, bool quotedArguments = false);
  ~KxFileParser();
  KxFileParser(const KxFileParser &) = delete;
  KxFileParser &operator=(const KxFileParser &) = delete;

  /// Null keyword registers the remainder handler (lines with unknown keywords).
  bool addHandler(const char *keyword, Handler *functor);
  bool addErrorReportingHandler(const char *keyword, ErrorHandler *functor);
  bool remHandler(const char *keyword, bool logIfCannotFind = true);
  bool remHandler(Handler *functor);
  bool remHandler(ErrorHandler *functor);

  void setCommentDelimiters(const std::list<std::string> &delimiters);
  void clearCommentDelimiters();
  void setBaseDirectory(const char *baseDirectory);
  const char *getBaseDirectory() const { return myBaseDir.c_str(); }
  void setPreParseFunctor(KxFunctor1<const char *> *functor);
  void setQuiet(bool quiet) { myIsQuiet = quiet; }
  int getLineNumber() const { return myLineNumber; }

  /// Parses one line in place (the line is cut at its comment).
  bool parseLine(char *line, char *errorBuffer = nullptr, size_t errorBufferLength = 0);
  bool parseFile(const char *fileName, bool continueOnErrors = true,
                 bool noFileNotFoundMessage = false, char *errorBuffer = nullptr,
                 size_t errorBufferLength = 0);
  /// Parses an open file; the caller's buffer holds each line (a longer line
  /// is still parsed whole). The file is not closed.
  bool parseFile(FILE *file, char *buffer, int bufferLength, bool continueOnErrors = true,
                 char *errorBuffer = nullptr, size_t errorBufferLength = 0);
  /// May be called from any thread; the parse stops before its next line.
  void cancelParsing();

protected:
  struct HandlerEntry
  {
    ErrorHandler *myErrorHandler = nullptr;
    Handler *myHandler = nullptr;
  };
  struct NoCaseLess
  {
    bool operator()(const std::string &a, const std::string &b) const;
  };

  bool addEntry(const char *keyword, Handler *handler, ErrorHandler *errorHandler);
  bool isInterrupted();
  /// Reads one whole line (line end included) and terminates it.
  static bool readLine(FILE *file, std::vector<char> &line);
  bool parseReadLine(std::vector<char> &line, char *errorBuffer, size_t errorBufferLength);
  /// Clears the cancel flag and the error text before a parse.
  void startParse(char *errorBuffer, size_t errorBufferLength);
  /// Parses every line of file until the end, a cancel, or (unless
  /// continueOnErrors) the first failed line, which onError reports. A line
  /// that fits the caller's buffer (when given) is parsed in it.
  bool parseLines(FILE *file, bool continueOnErrors, char *buffer, int bufferLength,
                  char *errorBuffer, size_t errorBufferLength,
                  const std::function<void(const char *line)> &onError);
  bool callHandler(HandlerEntry *entry, KxArgumentBuilder *builder, char *errorBuffer,
                   size_t errorBufferLength);

  size_t myMaxNumArguments = 512;
  int myLineNumber = 0;
  std::string myBaseDir;
  std::list<std::string> myCommentDelimiters;
  KxFunctor1<const char *> *myPreParseFunctor = nullptr;
  std::map<std::string, HandlerEntry *, NoCaseLess> myMap;
  HandlerEntry *myRemainderHandler = nullptr;
  bool myIsQuiet = false;
  bool myQuotedArguments;
  bool myIsInterrupted = false;
  KxMutex myInterruptMutex;
};

#endif
