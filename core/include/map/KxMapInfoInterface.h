#ifndef KXMAPINFOINTERFACE_H
#define KXMAPINFOINTERFACE_H

#include "base/KxFunctor.h"

#include <list>
#include <string>

class KxArgumentBuilder;
class KxMapChangeDetails;

/// The info lines of a map, by info kind ("MapInfo:", "TaskInfo:", ...).
class KxMapInfoInterface
{
public:
  static const char *MAP_INFO_NAME;
  static const char *MACRO_INFO_NAME;
  static const char *META_INFO_NAME;
  static const char *TASK_INFO_NAME;
  static const char *ROUTE_INFO_NAME;
  static const char *SCHED_TASK_INFO_NAME;
  static const char *SCHED_INFO_NAME;
  static const char *CAIRN_INFO_NAME;
  static const char *CUSTOM_INFO_NAME;
  /// The nine default kind names in kind-number order.
  static const char *ourDefaultInfoNames[];
  static const int DEFAULT_INFO_COUNT = 9;

  virtual ~KxMapInfoInterface() {}

  virtual int getInfoCount() = 0;
  virtual std::list<std::string> getInfoNames() = 0;
  virtual const std::list<KxArgumentBuilder *> *getInfo(int infoType) = 0;
  virtual const std::list<KxArgumentBuilder *> *getInfo(const char *infoName) = 0;
  virtual const std::list<KxArgumentBuilder *> *getMapInfo() = 0;
  virtual bool setInfo(int infoType, const std::list<KxArgumentBuilder *> *infoList,
                       KxMapChangeDetails *changeDetails = nullptr) = 0;
  virtual bool setInfo(const char *infoName, const std::list<KxArgumentBuilder *> *infoList,
                       KxMapChangeDetails *changeDetails = nullptr) = 0;
  virtual bool setMapInfo(const std::list<KxArgumentBuilder *> *mapInfoList,
                          KxMapChangeDetails *changeDetails = nullptr) = 0;
  virtual void writeInfoToFunctor(KxFunctor1<const char *> *functor,
                                  const char *endOfLineChars) = 0;
  virtual const char *getInfoName(int infoType) = 0;
};

#endif
