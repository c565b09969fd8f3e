#ifndef KXCORRECTED2DPROCESSOR_H
#define KXCORRECTED2DPROCESSOR_H

#include "base/KxASyncTask.h"
#include "base/KxFunctor.h"

#include <cstddef>
#include <list>
#include <map>
#include <string>

class KxArgumentBuilder;
class KxConfig;
class KxMapObject;
class KxMapSimple;

/// Base of the processors that post-process a corrected scan (".c2d") with
/// the map built from it and write the result into a map file. A processor
/// runs as a task (runAsync, outcome through the callback lists) or in the
/// caller's thread (processFile).
///
/// It also names the map objects processors add: a prefix followed by at
/// least seven digits ("light0000012"), unique in the map of the run, and
/// keeps process-wide links between related object types, which other
/// threads may read while a run writes them.
class KxCorrected2dProcessor : public KxASyncTask
{
public:
  KxCorrected2dProcessor();
  ~KxCorrected2dProcessor() override;

  /// Deletes the camera objects given at construction; only when the
  /// processor will not run again.
  virtual void deleteCameraInfo() = 0;
  /// Fills types with the map object types the processor owns; returns it.
  virtual std::list<std::string> *getObjectTypes(std::list<std::string> *types) = 0;
  virtual void setFileNames(const char *c2dFile, const char *mapFile, const char *outputFile) = 0;
  virtual void setBaseDirectory(const char *directory) = 0;
  /// Whether a caller must wait for the run in an event loop.
  virtual bool isWaitRequired() = 0;
  /// Queries without a use in this system.
  virtual bool isOption1() = 0;
  virtual bool isOption2() = 0;
  virtual bool isOption3() = 0;
  virtual const char *getProcessorName() = 0;
  /// The whole run in the caller's thread; 0, -1 or -2.
  virtual int processFile(const char *c2dFile, const char *mapFile, const char *outputFile) = 0;
  /// Upgrades the objects of an existing map; 0 or -1.
  virtual int processMap(const char *mapFile) = 0;
  /// The map file written by the last successful run.
  virtual std::string getOutputFileName() = 0;
  virtual void addExtraCallback1(KxFunctor *functor, int priority) = 0;
  virtual void addExtraCallback2(KxFunctor *functor, int priority) = 0;
  virtual void remExtraCallback1(KxFunctor *functor) = 0;
  virtual void remExtraCallback2(KxFunctor *functor) = 0;
  virtual void addCompletedCallback(KxFunctor *functor, int priority) = 0;
  virtual void addFailedCallback(KxFunctor *functor, int priority) = 0;
  virtual void addTerminatedCallback(KxFunctor *functor, int priority) = 0;
  virtual void remCompletedCallback(KxFunctor *functor) = 0;
  virtual void remFailedCallback(KxFunctor *functor) = 0;
  virtual void remTerminatedCallback(KxFunctor *functor) = 0;
  virtual void addToConfig(const char *sectionName, KxConfig *config) = 0;
  /// The value of the last "snapshotDir: " line read.
  virtual std::string getSnapshotDirValue() = 0;
  virtual bool isAnalyzeDebugSnapshots() = 0;
  /// The map of the current run, or null.
  virtual KxMapSimple *getMap() = 0;
  /// The whole processing run; 0 written, -1 failed, -2 stopped.
  virtual int processCorrected2d(const char *c2dFile, const char *mapFile,
                                 const char *outputFile) = 0;

  /// prefix + number as "%s%07i", cut to size (terminated); false for a
  /// null buffer, a size below 1 or an empty prefix.
  static bool makeObjectName(const char *prefix, int number, char *buffer, size_t size);
  /// The number after the prefix (leading digits; 0 without any), or -1 when
  /// the name does not start with the prefix or is not longer than it.
  static int parseObjectNumber(const char *prefix, const char *name);
  static void setIntSetTypeName(const char *clusterType, const char *intSetType);
  static const char *findIntSetTypeName(const char *clusterType);
  static void setClusterReadingsTypeName(const char *clusterType, const char *readingsType,
                                         bool isExcluded);
  static const char *findClusterReadingsTypeName(const char *clusterType, bool isExcluded);
  static void setReadingsTypeName(const char *readingsType, const char *type, bool isExcluded);
  static const char *findReadingsTypeName(const char *readingsType, bool isExcluded);

  /// A name not yet used in the map of the run: the requested number when
  /// number >= 0 and its name is free, else the prefix's next counter value
  /// whose name is free.
  bool createUniqueObjectName(const char *prefix, char *buffer, size_t size, int number = -1);
  /// Appends copies of the objects whose type is not one of ownTypes
  /// (ignoring case), and copies of the CairnInfo lines that name them.
  void addOtherObjectsToMap(const std::list<std::string> &ownTypes,
                            const std::list<KxMapObject *> *mapObjects,
                            std::list<KxMapObject *> *outObjects,
                            const std::list<KxArgumentBuilder *> *cairnInfo,
                            std::list<KxArgumentBuilder *> *outCairnInfo);
  /// The first name made for a prefix, or "".
  std::string getFirstName(const char *prefix) const;

protected:
  std::map<std::string, int> myNameCounters;
  std::map<std::string, std::string> myFirstNames;
};

#endif // KXCORRECTED2DPROCESSOR_H
