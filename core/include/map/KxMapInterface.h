#ifndef KXMAPINTERFACE_H
#define KXMAPINTERFACE_H

#include "base/KxFunctor.h"
#include "base/KxUtil.h"
#include "config/KxHasFileName.h"
#include "map/KxMapInfoInterface.h"
#include "map/KxMapObjectsInterface.h"
#include "map/KxMapScanInterface.h"
#include "map/KxMapSupplementInterface.h"

#include <cstdint>
#include <list>
#include <string>

class KxArgumentBuilder;
class KxMapId;
class KxMapInfo;
class KxMapObjects;
class KxMapScan;

/// The robot map as its users see it: the file name, the four parts and
/// the map-level operations.
class KxMapInterface : public KxHasFileName,
                       public KxMapInfoInterface,
                       public KxMapObjectsInterface,
                       public KxMapScanInterface,
                       public KxMapSupplementInterface
{
public:
  /// Place in a callback list.
  enum ListPos : int
  {
    FIRST = 1,
    LAST = 2
  };

  ~KxMapInterface() override {}

  /// True for the default scan type (the empty text, not null).
  static bool isEmptyScanType(const char *scanType);
  /// True for the summary over all scan types (null).
  static bool isSummaryScanType(const char *scanType);
  /// The file name joined to the base directory unless it is absolute.
  static std::string buildRealFileName(const char *baseDirectory, const char *fileName, bool flag);

  virtual std::string createRealFileName(std::string &realFileName, const char *fileName) = 0;
  virtual void clear() = 0;
  virtual bool set(KxMapInterface *other) = 0;
  virtual KxMapInterface *clone() = 0;
  virtual std::list<std::string> getScanTypes() = 0;
  virtual bool setScanTypes(const std::list<std::string> &scanTypeList) = 0;
  virtual int lock() = 0;
  virtual int tryLock() = 0;
  virtual int unlock() = 0;
  virtual void mapChanged(bool isPathPlanningChanged, bool isLocalizationChanged) = 0;
  virtual void mapChanged() = 0;

  virtual void addMapChangedCB(KxFunctor *functor, int priority) = 0;
  virtual void addMapChangedCB(KxFunctor *functor, ListPos position);
  virtual void remMapChangedCB(KxFunctor *functor) = 0;
  virtual void addMapChangedPathPlanningCB(KxFunctor *functor, int priority) = 0;
  virtual void addMapChangedPathPlanningCB(KxFunctor *functor, ListPos position);
  virtual void remMapChangedPathPlanningCB(KxFunctor *functor) = 0;
  virtual void addMapChangedLocalizationCB(KxFunctor *functor, int priority) = 0;
  virtual void addMapChangedLocalizationCB(KxFunctor *functor, ListPos position);
  virtual void remMapChangedLocalizationCB(KxFunctor *functor) = 0;
  virtual void addPreMapChangedCB(KxFunctor *functor, int priority) = 0;
  virtual void addPreMapChangedCB(KxFunctor *functor, ListPos position);
  virtual void remPreMapChangedCB(KxFunctor *functor) = 0;

  virtual void addFirstLineCB(KxFunctor1<const char *> *functor) = 0;
  virtual void remFirstLineCB(KxFunctor1<const char *> *functor) = 0;
  virtual void setMapChangedLogLevel(int level) = 0;
  virtual int getMapChangedLogLevel() = 0;
  virtual void writeToFunctor(KxFunctor1<const char *> *functor, const char *endOfLineChars) = 0;
  virtual void writeObjectsToFunctor(KxFunctor1<const char *> *functor, const char *endOfLineChars,
                                     bool isWriteAsOldestCategory = false,
                                     const char *mapCategory = nullptr) = 0;
  virtual void addPreWriteFileCB(KxFunctor *functor, int position = LAST) = 0;
  virtual void remPreWriteFileCB(KxFunctor *functor) = 0;
  virtual void addPostWriteFileCB(KxFunctor *functor, int position = LAST) = 0;
  virtual void remPostWriteFileCB(KxFunctor *functor) = 0;
  virtual bool readFile(const char *fileName, char *errorBuffer = nullptr,
                        size_t errorBufferLength = 0, unsigned char *digestBuffer = nullptr,
                        size_t digestBufferLength = 0) = 0;
  virtual bool writeFile(const char *fileName, bool isInternalCall = false,
                         unsigned char *digestBuffer = nullptr, int digestBufferLength = 0,
                         int64_t fileTime = -1) = 0;
  virtual KxUtil::FileStatus getReadFileStat() = 0;
  virtual bool getMapId(KxMapId *mapId, bool isInternalCall = false) = 0;
  virtual bool calculateChecksum(unsigned char *digestBuffer, size_t digestBufferLength) = 0;
  virtual const char *getBaseDirectory() = 0;
  virtual void setBaseDirectory(const char *baseDirectory) = 0;
  virtual const char *getTempDirectory() = 0;
  virtual void setTempDirectory(const char *tempDirectory) = 0;
  virtual void setSourceFileName(const char *sourceName, const char *fileName,
                                 bool isInternalCall = false) = 0;
  virtual bool refresh() = 0;
  virtual void setAuxFlag(bool flag) = 0;
  virtual bool getAuxFlag() = 0;
  virtual void setFileNameFlag(bool flag) = 0;
  virtual bool getFileNameFlag() = 0;
  virtual KxMapInfo *getInactiveInfo() = 0;
  virtual KxMapObjects *getInactiveObjects() = 0;
  virtual KxMapObjects *getChildObjects() = 0;
  virtual KxArgumentBuilder *findMapObjectParamInfo(const char *objectType) = 0;
  virtual bool setMapObjectParams(const char *objectType, const KxArgumentBuilder *params,
                                  KxMapChangeDetails *changeDetails = nullptr) = 0;
  virtual std::list<KxArgumentBuilder *> *getRemainder() = 0;
  virtual void setQuiet(bool isQuiet) = 0;
  virtual bool parseLine(char *line) = 0;
  virtual void mapChangedLocked() = 0;
  virtual bool isLoadingDataStarted() = 0;
  virtual bool isLoadingLinesAndDataStarted() = 0;
  virtual const char *getMapCategory() = 0;
  virtual KxMapScan *getScan(const char *scanType) = 0;
  virtual void updateMapCategory(const char *infoName = nullptr) = 0;
  virtual bool hasMapInfoArg(const char *name) = 0;
  virtual bool hasRouteInfoArg(const char *name) = 0;
  virtual bool hasInfoArg(const char *infoName, const char *value, int index = 0,
                          const char *secondValue = nullptr, int secondIndex = -1) = 0;
};

#endif
