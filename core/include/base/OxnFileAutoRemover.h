#ifndef OXNFILEAUTOREMOVER_H
#define OXNFILEAUTOREMOVER_H

#include <map>
#include <memory>
#include <string>

#include "base/KxCallbackList.h"
#include "base/KxMutex.h"

/// Keeps a directory of finished files under a total size and a number of
/// files by deleting finished files (first entry first), and keeps a
/// fixed-name link to the current file.
class OxnFileAutoRemover
{
public:
  /// totalMaxMegabytes 0 means no size limit, totalMaxFiles 0 any number.
  OxnFileAutoRemover(const char *name, const char *directory, const char *filePrefix,
                     KxCallbackList *prewrite, KxCallbackList *postwrite, double totalMaxMegabytes,
                     int totalMaxFiles);
  virtual ~OxnFileAutoRemover();
  OxnFileAutoRemover(const OxnFileAutoRemover &) = delete;
  OxnFileAutoRemover &operator=(const OxnFileAutoRemover &) = delete;

  /// Removes finished files while a limit is exceeded (one by one when
  /// force is set).
  void checkLimits(int currentFileSize, bool force);
  /// Drops a finished file's record (not the file); true when found.
  bool forgetFile(const char *path);
  /// Records the current file and points linkName (in the directory) at
  /// it; the previous link is moved to linkName with "Prev" before its
  /// extension.
  void setCurrentFile(const char *fileName, const char *linkName, bool keepCurrent);
  /// baseName[_identifier][_time] with as many '_' as make a name that no
  /// file in directory has yet, then extension.
  std::string makeFileName(const char *directory, bool includeDirectory, const char *baseName,
                           bool addIdentifier, bool addTime, const char *extension);

  const std::string &getDirectory() const { return myDirectory; }
  double getTotalMaxMegabytes() const { return myTotalMaxMegs; }
  int getTotalMaxFiles() const { return myTotalMaxNumFiles; }
  std::string getCurrentFileName();
  int getFinishedCount();

protected:
  struct FileRecord
  {
    int size;
    std::string name;
    std::string path;
  };

  /// Record-keeping hook for a file that is no longer written; keeps no
  /// record here, so no finished file is ever deleted.
  virtual void fileFinished(const char *fileName);

  std::string myName;
  std::string myDirectory;
  std::string myFilePrefix;
  KxCallbackList *myPrewriteCBList;
  KxCallbackList *myPostwriteCBList;
  double myTotalMaxMegs;
  int myTotalMaxNumFiles;
  bool myRemoving;
  std::string myCurrentFileName;
  std::string myCurrentFilePath;
  KxMutex myMutex;
  std::map<std::string, std::unique_ptr<FileRecord>> myFinishedFiles;
  int myFinishedSize;
  int myFinishedCount;
};

#endif // OXNFILEAUTOREMOVER_H
