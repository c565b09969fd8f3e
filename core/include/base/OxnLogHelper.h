#ifndef OXNLOGHELPER_H
#define OXNLOGHELPER_H

#include <cstdio>
#include <list>
#include <string>

#include "base/KxFunctor.h"
#include "base/KxMutex.h"
#include "base/KxThreadedCallbackList.h"
#include "base/OxnFileAutoRemover.h"

/// Writes the lines of the core log into size-limited files in a log
/// directory. The log only queues each line (getLineFunctor); a thread of
/// its own writes the queue every 100 ms and starts a new, uniquely named
/// file ("log_generic_YYMMDD_HHMMSS.txt") once the current one has grown
/// past the file maximum, relinking "log.txt" to it. No log file is ever
/// removed.
///
/// The log must stop using the line functor before the helper is
/// destroyed. The destructor stops and joins the writer thread, writes
/// what is still queued and closes the file.
class OxnLogHelper : public OxnFileAutoRemover
{
public:
  /// directory ends with a separator.
  OxnLogHelper(const char *directory, bool redirectStderr, double fileMaxMegabytes,
               double totalMaxMegabytes, int totalMaxFiles);
  ~OxnLogHelper() override;

  /// Queues a copy of the line; called by the log in any thread.
  void queueLine(const char *line);
  /// One writing round (the writer thread passes false).
  void writeQueued(bool force);
  /// Starts a new log file.
  void openNewFile();

  /// The functor to give the log.
  KxFunctor1<const char *> *getLineFunctor() { return &myLineCB; }
  /// Name (without directory) of the open log file.
  std::string getLogFileName();
  size_t getQueuedCount();

protected:
  KxThreadedCallbackList myWriterThread;
  std::string myLogDirectory;
  bool myRedirectStderr;
  std::string myLogFileName;
  std::string myLogFilePath;
  std::list<std::string> myQueue;
  KxMutex myMessagesMutex;
  KxMutex myFileNameMutex;
  KxMutex myFileMutex;
  FILE *myFile;
  double myFileMaxMegs;
  KxFunctor1C<OxnLogHelper, const char *> myLineCB;
  KxFunctor1C<OxnLogHelper, bool> myWriterCB;
};

#endif // OXNLOGHELPER_H
