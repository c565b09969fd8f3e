#ifndef KXMAPCHANGEDETAILS_H
#define KXMAPCHANGEDETAILS_H

#include "base/KxLineSegment.h"
#include "base/KxMutex.h"
#include "base/KxPose.h"
#include "map/KxMapFileLineSet.h"
#include "map/KxMapId.h"
#include "map/KxMapScanChangeDetails.h"

#include <list>
#include <map>
#include <string>
#include <vector>

class KxArgumentBuilder;

/// What one edit of a map deleted and added: lines per category, points and
/// line segments per scan type, and the map's identity before and after.
/// Change type 0 means deletions, 1 additions.
class KxMapChangeDetails
{
public:
  KxMapChangeDetails();
  KxMapChangeDetails(const KxMapChangeDetails &other);
  KxMapChangeDetails &operator=(const KxMapChangeDetails &) = delete;
  ~KxMapChangeDetails();

  bool getOrigMapId(KxMapId *mapId) const;
  void setOrigMapId(const KxMapId &mapId);
  bool getNewMapId(KxMapId *mapId) const;
  void setNewMapId(const KxMapId &mapId);

  std::list<std::string> getScanTypes() const { return myScanTypeList; }
  KxMapScanChangeDetails *getScanChangeDetails(const char *scanType);

  std::vector<KxPose> *getChangedPoints(int changeType, const char *scanType);
  std::vector<KxLineSegment> *getChangedLineSegments(int changeType, const char *scanType);
  KxMapFileLineSet *getChangedSummaryLines(int changeType, const char *scanType);
  KxMapFileLineSet *getChangedSupplementLines(int changeType);
  KxMapFileLineSet *getChangedObjectLines(int changeType);
  KxMapFileLineSet *getChangedInfoLines(const char *infoName, int changeType);
  std::list<std::string> getChangedInfoNames() const;

  bool isChildArg(const char *infoName, const KxArgumentBuilder *args) const;
  bool isChildArg(const char *infoName, const char *firstArg) const;

  bool isEmpty() const;
  void log();

  KxMutex &getMutex() { return myMutex; }

private:
  void createChildTypes();
  static int checkType(int changeType);

  KxMutex myMutex;
  KxMapId myOrigMapId;
  KxMapId myNewMapId;
  std::map<std::string, std::map<std::string, bool>> myChildTypes;
  std::list<std::string> myScanTypeList;
  std::map<std::string, KxMapScanChangeDetails *> myScanChangeDetails;
  KxMapScanChangeDetails myNullScanChangeDetails;
  KxMapFileLineSet mySupplementLines[2];
  KxMapFileLineSet myObjectLines[2];
  std::map<std::string, KxMapFileLineSet> myInfoLines[2];
};

#endif
