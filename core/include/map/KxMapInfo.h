#ifndef KXMAPINFO_H
#define KXMAPINFO_H

#include "base/KxTime.h"
#include "map/KxMapInfoInterface.h"

#include <cstdint>
#include <map>
#include <string>

class KxFileParser;
class KxMapFileLineSet;
class KxMapInfo;

/// Compares texts without regard to case (map keys).
struct KxMapNoCaseLess
{
  bool operator()(const std::string &a, const std::string &b) const;
};

/// The lines of one info kind.
class KxMapInfoData
{
public:
  KxMapInfoData(KxMapInfo *owner, int number, const std::string &keyword);
  ~KxMapInfoData();
  KxMapInfoData(const KxMapInfoData &) = delete;
  KxMapInfoData &operator=(const KxMapInfoData &) = delete;

  KxMapInfo *myOwner;
  int myNumber;
  std::string myKeyword;
  std::list<KxArgumentBuilder *> myLines;
  KxRetFunctor1C<bool, KxMapInfo, KxArgumentBuilder *> *myHandler;
};

/// The info lines of a map; keywords are the prefix ("" or "_") followed by
/// the kind name.
class KxMapInfo : public KxMapInfoInterface
{
public:
  /// Null names give the nine default kinds.
  KxMapInfo(const char **infoNames = nullptr, size_t infoNameCount = 0,
            const char *prefix = nullptr);
  KxMapInfo(const KxMapInfo &other);
  KxMapInfo &operator=(const KxMapInfo &) = delete;
  ~KxMapInfo() override;

  int getInfoCount() override;
  std::list<std::string> getInfoNames() override;
  const std::list<KxArgumentBuilder *> *getInfo(int infoType) override;
  const std::list<KxArgumentBuilder *> *getInfo(const char *infoName) override;
  const std::list<KxArgumentBuilder *> *getMapInfo() override;
  bool setInfo(int infoType, const std::list<KxArgumentBuilder *> *infoList,
               KxMapChangeDetails *changeDetails = nullptr) override;
  bool setInfo(const char *infoName, const std::list<KxArgumentBuilder *> *infoList,
               KxMapChangeDetails *changeDetails = nullptr) override;
  bool setMapInfo(const std::list<KxArgumentBuilder *> *mapInfoList,
                  KxMapChangeDetails *changeDetails = nullptr) override;
  /// As setInfo, but keeps the given lines themselves rather than copies;
  /// the list is left empty when they were taken.
  bool adoptInfo(const char *infoName, std::list<KxArgumentBuilder *> *infoList,
                 KxMapChangeDetails *changeDetails = nullptr);
  void writeInfoToFunctor(KxFunctor1<const char *> *functor, const char *endOfLineChars) override;
  const char *getInfoName(int infoType) override;

  virtual void clear();
  virtual bool addToFileParser(KxFileParser *fileParser);
  virtual bool remFromFileParser(KxFileParser *fileParser);
  virtual KxTime getTimeChanged() { return myTimeChanged; }

  bool handleInfo(KxArgumentBuilder *args);
  KxMapInfoData *findInfo(const char *infoName);
  KxMapInfoData *findInfoByKeyword(const char *keyword);
  void writeInfoToLineSet(const char *infoName, KxMapFileLineSet *lineSet,
                          KxMapChangeDetails *changeDetails);
  /// Moves the change time to now (used when a part of the lines is
  /// replaced from outside, e.g. an object type's parameter line).
  void touch();
  /// Mutable access to one kind's lines for the map model.
  std::list<KxArgumentBuilder *> *getInfoLines(const char *infoName);
  const char *getPrefix() const { return myPrefix.c_str(); }
  uint64_t getChangeCount() const { return myChangeCount; }

protected:
  /// The kind's data when it may be replaced by these lines (not its own).
  KxMapInfoData *infoToReplace(const char *infoName,
                               const std::list<KxArgumentBuilder *> *infoList);
  /// Puts the given lines (taken, the list left empty) in place of a kind's.
  void replaceInfo(KxMapInfoData *data, const char *infoName, std::list<KxArgumentBuilder *> *lines,
                   KxMapChangeDetails *changeDetails);

  KxTime myTimeChanged;
  int myNumInfos;
  std::string myPrefix;
  std::map<int, std::string> myNumberToName;
  std::map<std::string, KxMapInfoData *, KxMapNoCaseLess> myNameToData;
  std::map<std::string, std::string, KxMapNoCaseLess> myKeywordToName;
  uint64_t myChangeCount;
};

#endif
