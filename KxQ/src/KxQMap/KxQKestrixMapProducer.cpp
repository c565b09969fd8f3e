// The map producer frame: construction, descriptor registry, the core map
// object, and loading the core map into the map data.

#include "KxQMap/KxQKestrixMapProducer.h"

#include "KxQKestrixMapProducerImpl.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQLineData.h"
#include "KxQCore/KxQPolyData.h"
#include "KxQCore/KxQPolyPlusPoseData.h"
#include "KxQCore/KxQPoseData.h"
#include "KxQCore/KxQPostBatch.h"
#include "KxQCore/KxQRectData.h"
#include "KxQCore/KxQWorkerRelease.h"
#include "KxQMap/KxQCairnInfoGroupMember.h"
#include "KxQMap/KxQCairnInfoParams.h"
#include "KxQMap/KxQCairnInfoPolyPoints.h"
#include "KxQMap/KxQCairnInfoPolyPoints3d.h"
#include "KxQMap/KxQCairnInfoPolyPointsZ.h"
#include "KxQMap/KxQCairnInfoPolyPoses.h"
#include "KxQMap/KxQGroupData.h"
#include "KxQMap/KxQKestrixMapFileWriterThread.h"
#include "KxQMap/KxQMacroInfoTaskDesc.h"
#include "KxQMap/KxQMacroInfoTemplateArgDesc.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapInfoArgDesc.h"
#include "KxQMap/KxQMapInfoBoundary.h"
#include "KxQMap/KxQMapInfoDock.h"
#include "KxQMap/KxQMapInfoFeedbackType.h"
#include "KxQMap/KxQMapInfoGoal.h"
#include "KxQMap/KxQMapInfoGroup.h"
#include "KxQMap/KxQMapInfoLocation.h"
#include "KxQMap/KxQMapInfoLocation3d.h"
#include "KxQMap/KxQMapInfoPoly.h"
#include "KxQMap/KxQMapInfoPoly3d.h"
#include "KxQMap/KxQMapInfoPolyPlusPose.h"
#include "KxQMap/KxQMapInfoPolyPlusPoseZ.h"
#include "KxQMap/KxQMapInfoPolyPoses.h"
#include "KxQMap/KxQMapInfoSector.h"
#include "KxQMap/KxQMapPrototypeMgr.h"
#include "KxQMap/KxQMetaInfoFeature.h"
#include "KxQMap/KxQMetaInfoRotation.h"
#include "KxQMap/KxQMetaInfoScan.h"
#include "KxQMap/KxQRouteInfoCoordTaskList.h"
#include "KxQMap/KxQRouteInfoDefault.h"
#include "KxQMap/KxQRouteInfoEveryTaskList.h"
#include "KxQMap/KxQRouteInfoGoalAttr.h"
#include "KxQMap/KxQRouteInfoGoalDoTask.h"
#include "KxQMap/KxQRouteInfoGoalTask.h"
#include "KxQMap/KxQRouteInfoMacroTask.h"
#include "KxQMap/KxQRouteInfoMacroTaskList.h"
#include "KxQMap/KxQRouteInfoRoute.h"
#include "KxQMap/KxQRouteInfoTask.h"
#include "KxQMap/KxQTaskInfoArgDesc.h"
#include "KxQMap/KxQTaskInfoGoalTaskDesc.h"
#include "KxQMap/KxQTaskInfoTaskDesc.h"
#include "KxQMap/KxQmPruvCairnInfoCluster.h"
#include "KxQMap/KxQmPruvCairnInfoIntersectionSet.h"
#include "KxQMap/KxQmPruvCairnInfoRobotReadings.h"
#include "KxQMap/KxQmPruvMapInfoCluster.h"
#include "KxQMap/KxQmPruvMapInfoIntersectionSet.h"
#include "KxQMap/KxQmPruvMapInfoRobotReadings.h"
#include "KxQTaskModel/KxQTaskData.h"
#include "KxQTaskModel/KxQTaskListData.h"

#include "base/KxLog.h"
#include "base/KxMD5Calculator.h"
#include "base/KxUtil.h"
#include "config/KxArgumentBuilder.h"
#include "map/KxMapInfo.h"
#include "map/KxMapObject.h"
#include "map/KxMapObjects.h"
#include "map/KxMapScan.h"
#include "map/KxMapSimple.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QtDebug>

#include <algorithm>
#include <climits>
#include <mutex>

namespace
{
const char *UNIT = "KxQMap/KxQKestrixMapProducer";
typedef std::lock_guard<KxMapSimple> CoreGuard;
typedef std::lock_guard<KxQDataSubject> MapGuard;
/// A load's slice: the loop turns between two, so that a map of many
/// objects never holds the GUI thread for long.
int ourLoadSliceMsec = 15;
/// The loads under way that share the post batch the first of them opened:
/// it ends with the last, so that no receiver sees one of their maps half
/// made.
int ourBatchLoads = 0;

QByteArray utf8(const QString &text)
{
  return text.toUtf8();
}

std::string buildLogPrefix(const std::string &sourceName, const std::string &fileName)
{
  std::string prefix = sourceName;
  if (!sourceName.empty())
    prefix += ":";
  prefix += fileName;
  if (!fileName.empty())
    prefix += " ";
  return prefix;
}

// A core map point as the map data keeps it.
QPoint kestrixScanPoint(const KxPose &p)
{
  return QPoint(int(p.getX()), int(p.getY()));
}

QPoint kestrixScanPoint(const KxMapScan::WholePoint &p)
{
  return QPoint(p.x, p.y);
}

QLine kestrixScanLine(const KxLineSegment &s)
{
  return QLine(int(s.getX1()), int(s.getY1()), int(s.getX2()), int(s.getY2()));
}

QLine kestrixScanLine(const KxMapScan::WholeLine &l)
{
  return QLine(l.x1, l.y1, l.x2, l.y2);
}
} // namespace

KxQMapProducer::KxQMapProducer(QObject *parent) : KxQDataProducer(parent) {}

KxQMapProducer::~KxQMapProducer() = default;

KxQMapData *KxQMapProducer::mapData()
{
  return myMapDataPtr.data();
}

void KxQMapProducer::refreshMap() {}

// ---------------------------------------------------------------------------
KxQKestrixMapProducer::KxQKestrixMapProducer(const QString &sourceName,
                                             const QString &sourceFileName, bool isMapEditable,
                                             QObject *parent)
    : KxQMapProducer(parent), mySourceName(utf8(sourceName).toStdString()),
      mySourceFileName(utf8(sourceFileName).toStdString()),
      myLogPrefix(buildLogPrefix(mySourceName, mySourceFileName)), myKestrixMap(nullptr),
      myImpl(new KxQKestrixMapProducerImpl(isMapEditable))
{
}

KxQKestrixMapProducer::~KxQKestrixMapProducer()
{
  endWriting();
  endLoad();
  clearInfoParsers(QString());
  delete myImpl;
  if (myKestrixMap != nullptr)
  {
    // The map's objects go on a worker: nothing else reads it from here
    // (the writer and the load have ended).
    KxMapSimple *map = myKestrixMap;
    myKestrixMap = nullptr;
    const std::string logPrefix = myLogPrefix;
    qDebug("%sKxQKestrixMapProducer::dtor about to delete Kestrix map", logPrefix.c_str());
    KxQWorkerRelease::run(
        [map, logPrefix]
        {
          QElapsedTimer timer;
          timer.start();
          delete map;
          qDebug("%s KxQKestrixMapProducer::dtor delete Kestrix map complete", logPrefix.c_str());
          KxLog::log(KxLog::Normal, "KxQKestrixMapProduer map delete PerfMetric took %dms",
                     int(timer.elapsed()));
        });
  }
}

void KxQKestrixMapProducer::endWriting()
{
  // The save asked for still gets its answer: its copy's later slices
  // would never run.
  if (isSaveCopying())
    continueCopy(-1);
  myImpl->dropWriteAfterLoad(myLogPrefix);
  KxQKestrixMapFileWriterThread *thread = myImpl->myWriterThread;
  if (thread == nullptr)
    return;
  // The thread uses this producer until its run ends.
  if (!thread->isQuitting())
    thread->handleQuit();
  thread->wait();
  delete thread;
  myImpl->myWriterThread = nullptr;
}

QString KxQKestrixMapProducer::logPrefix() const
{
  return QString::fromStdString(myLogPrefix);
}

bool KxQKestrixMapProducer::isMapEditable()
{
  return myImpl->myIsMapEditable;
}

QStringList KxQKestrixMapProducer::unparsedLines()
{
  QStringList result;
  for (const std::string &line : myImpl->myUnparsedLines)
    result.append(QString::fromStdString(line));
  return result;
}

void KxQKestrixMapProducer::setChecksumFileName(const QString &fileName)
{
  myImpl->myChecksumFileName = fileName;
}

QString KxQKestrixMapProducer::checksumFileName()
{
  return myImpl->myChecksumFileName;
}

void KxQKestrixMapProducer::createKestrixMap()
{
  if (myKestrixMap != nullptr)
  {
    qDebug("%sKxQKestrixMapProducer::createKestrixMap() about to delete Kestrix map",
           myLogPrefix.c_str());
    delete myKestrixMap;
    qDebug("%sKxQKestrixMapProducer::createKestrixMap() delete Kestrix map complete",
           myLogPrefix.c_str());
  }
  qDebug("%sKxQKestrixMapProducer::createKestrixMap() creating new Kestrix map",
         myLogPrefix.c_str());
  myImpl->myHasLoadChecksum = false;
  dropLoadPoints();
  // A load under way read the map just deleted.
  endLoad();
  myKestrixMap = new KxMapSimple("", nullptr, nullptr);
  myKestrixMap->setSourceFileName(mySourceName.c_str(), mySourceFileName.c_str(), false);
  myKestrixMap->setQuiet(true);
}

// ---------------------------------------------------------------------------
// Registry

void KxQKestrixMapProducer::addInfoParser(KxQArgInfo *info)
{
  if (!KXQ_ASSERT_TEXT(info != nullptr, "info != NULL", UNIT))
    return;
  info->setRegistered(true);
  if (myImpl->myObjectSet == KxQMapData::INACTIVE_OBJECTS)
    if (auto *mapInfo = dynamic_cast<KxQMapInfo *>(info))
      mapInfo->setActive(false);
  const std::string infoType = utf8(info->getInfoType()).toStdString();
  const std::string keyword = utf8(info->getKeyword()).toStdString();
  std::unique_ptr<KxQKestrixMapProducerImpl::KeywordMap> &keywords =
      myImpl->myInfoParsers[infoType];
  if (keywords == nullptr)
    keywords.reset(new KxQKestrixMapProducerImpl::KeywordMap());
  auto it = keywords->find(keyword);
  if (it != keywords->end())
  {
    delete it->second;
    it->second = info;
  }
  else
    keywords->emplace(keyword, info);
}

void KxQKestrixMapProducer::addMapInfoParsers(KxQMapData *mapData, const QString &infoType)
{
  const QByteArray type = utf8(infoType);
  const char *t = type.constData();
  addInfoParser(new KxQMapInfoGoal(mapData, "GoalType", t));
  addInfoParser(new KxQMapInfoDock(mapData, "DockType", t));
  addInfoParser(new KxQMapInfoLocation(mapData, "LocationType", t));
  addInfoParser(new KxQMapInfoLocation3d(mapData, "Location3dType", t));
  addInfoParser(new KxQMapInfoBoundary(mapData, "BoundaryType", t));
  addInfoParser(new KxQMapInfoSector(mapData, "SectorType", t));
  addInfoParser(new KxQMapInfoPoly("PolyPoints", mapData, "PolyPointsType", t));
  addInfoParser(new KxQMapInfoPoly3d("PolyPoints3d", mapData, "PolyPoints3dType", t));
  addInfoParser(new KxQMapInfoPolyPlusPose("PolyPlusPose", mapData, "PolyPlusPoseType", t));
  addInfoParser(new KxQMapInfoPolyPlusPoseZ("PolyPlusPoseZ", mapData, "PolyPlusPoseZType", t));
  addInfoParser(new KxQMapInfoPolyPoses("PolyPoses", mapData, "PolyPosesType", t));
  addInfoParser(new KxQMapInfoGroup("CairnGroup", mapData, "CairnGroupType", t));
  addInfoParser(new KxQMapInfoArgDesc(mapData, "ArgDesc", t));
  addInfoParser(new KxQMapInfoFeedbackType(mapData, "FeedbackType", t));
  addInfoParser(new KxQmPruvMapInfoCluster("mPruvCluster", mapData, "mPruvClusterType", t));
  addInfoParser(new KxQmPruvMapInfoIntersectionSet("mPruvIntSet", mapData, "mPruvIntSetType", t));
  addInfoParser(new KxQmPruvMapInfoRobotReadings("mPruvReadings", mapData, "mPruvReadingsType", t));
}

KxQArgInfo *KxQKestrixMapProducer::findInfoParser(const QString &infoType, const QString &keyword)
{
  const QByteArray type = utf8(infoType);
  const QByteArray key = utf8(keyword);
  auto typeIt = myImpl->myInfoParsers.find(type.toStdString());
  if (typeIt == myImpl->myInfoParsers.end() || typeIt->second == nullptr)
  {
    qDebug("%sKxQKestrixMapProducer::findInfoParser() cannot find map for %s %s",
           myLogPrefix.c_str(), type.constData(), key.constData());
    return nullptr;
  }
  const KxQKestrixMapProducerImpl::KeywordMap &keywords = *typeIt->second;
  auto it = keywords.find(key.toStdString());
  if (it != keywords.end())
  {
    if (it->second == nullptr)
      qDebug("%sKxQKestrixMapProducer::findInfoParser() found null parser for %s %s",
             myLogPrefix.c_str(), type.constData(), key.constData());
    return it->second;
  }
  it = keywords.find(std::string());
  if (it != keywords.end())
  {
    qDebug("%sKxQKestrixMapProducer::findInfoParser() returning default parser for %s %s",
           myLogPrefix.c_str(), type.constData(), key.constData());
    return it->second;
  }
  qDebug("%sKxQKestrixMapProducer::findInfoParser() no parser or default for %s %s",
         myLogPrefix.c_str(), type.constData(), key.constData());
  return nullptr;
}

KxQArgTaskBuilder *KxQKestrixMapProducer::findTaskBuilder(const QString &infoType,
                                                          const QString &keyword)
{
  KxQArgInfo *info = findInfoParser(infoType, keyword);
  if (info == nullptr)
    qDebug("%sKxQKestrixMapProducer::findTaskBuilder(%s, %s) could not find builder",
           myLogPrefix.c_str(), utf8(infoType).constData(), utf8(keyword).constData());
  return info;
}

void KxQKestrixMapProducer::clearInfoParsers(const QString &infoType)
{
  qDebug("%sKxQKestrixMapProducer::clearInfoParsers() for %s", myLogPrefix.c_str(),
         utf8(infoType).constData());
  const std::string type = utf8(infoType).toStdString();
  for (auto &entry : myImpl->myInfoParsers)
  {
    if (!type.empty() && entry.first != type)
      continue;
    if (entry.second == nullptr)
      continue;
    for (auto &keyword : *entry.second)
      delete keyword.second;
    entry.second->clear();
  }
}

bool KxQKestrixMapProducer::checkCustomInfo(const std::list<KxArgumentBuilder *> *lines)
{
  if (lines == nullptr)
    return true;
  for (KxArgumentBuilder *line : *lines)
  {
    if (line == nullptr || line->getArgc() != 1)
      continue;
    const std::string text = line->getArg(0);
    if (text != "ReadOnlyDataLines=true" && text != "ReadOnlyDataLines=false")
      continue;
    const bool value = text == "ReadOnlyDataLines=true";
    qDebug("KxQKestrixMapProducer::checkCustomInfo found %s", text.c_str());
    if (KxQMapData *map = mapData())
      map->setDataLinesReadOnly(value);
    break;
  }
  return true;
}

bool KxQKestrixMapProducer::isScanTypeIncluded(const QString &type)
{
  return myImpl->myScanTypeFilter == nullptr || myImpl->myScanTypeFilter->contains(type);
}

bool KxQKestrixMapProducer::isObjectTypeIncluded(const QString &type)
{
  return myImpl->myObjectTypeFilter == nullptr || myImpl->myObjectTypeFilter->contains(type);
}

bool KxQKestrixMapProducer::hasTypeFilter()
{
  return myImpl->myScanTypeFilter != nullptr || myImpl->myObjectTypeFilter != nullptr;
}

KxMapChangeDetails *KxQKestrixMapProducer::changeDetails()
{
  return nullptr;
}

// ---------------------------------------------------------------------------
// Loading

bool KxQKestrixMapProducer::processInfoLines(const QString &infoType,
                                             const std::list<KxArgumentBuilder *> *lines)
{
  if (lines == nullptr)
    return true;
  bool ok = true;
  const QByteArray type = utf8(infoType);
  for (KxArgumentBuilder *line : *lines)
  {
    if (line == nullptr || line->getArgc() == 0)
      continue;
    const QString keyword = QString::fromLatin1(line->getArg(0));
    KxQArgInfo *info = findInfoParser(infoType, keyword);
    if (info != nullptr)
    {
      // The descriptor reads the line's arguments without disturbing the
      // core map's copy.
      KxArgumentBuilder copy(*line);
      if (info->process(&copy) != KxQArgInfo::ERROR)
        continue;
      qWarning("KxQKestrixMapProducer::processInfoLines(%s) failed on \"%s\"", type.constData(),
               line->getFullString());
    }
    else
      qWarning("KxQKestrixMapProducer::processInfoLines(%s) ignored \"%s\"", type.constData(),
               line->getFullString());
    ok = false;
    myImpl->myUnparsedLines.push_back(type.toStdString() + ": " + line->getFullString());
  }
  return ok;
}

void KxQKestrixMapProducer::computeLoadChecksum()
{
  unsigned char digest[16];
  myImpl->myLoadChecksum[0] = '\0';
  // A file read just as the writer writes this map has its read digest for
  // checksum; any other is formatted again.
  myImpl->myIsLoadChecksumOk = myKestrixMap->takeReadChecksumIfWriterForm(digest, sizeof(digest)) ||
                               myKestrixMap->calculateChecksum(digest, sizeof(digest));
  if (myImpl->myIsLoadChecksumOk)
    KxMD5Calculator::toDisplay(digest, sizeof(digest), myImpl->myLoadChecksum,
                               sizeof(myImpl->myLoadChecksum));
  myImpl->myHasLoadChecksum = true;
}

void KxQKestrixMapProducer::prepareLoadChecksum()
{
  if (!KXQ_ASSERT_TEXT(myKestrixMap != nullptr, "myKestrixMap != NULL", UNIT))
    return;
  CoreGuard coreGuard(*myKestrixMap);
  computeLoadChecksum();
}

void KxQKestrixMapProducer::prepareLoadPoints()
{
  if (!KXQ_ASSERT_TEXT(myKestrixMap != nullptr, "myKestrixMap != NULL", UNIT))
    return;
  CoreGuard coreGuard(*myKestrixMap);
  dropLoadPoints();
  auto convert = [](const auto &list)
  {
    std::vector<QPoint> points;
    points.reserve(list.size());
    for (const auto &p : list)
      points.push_back(kestrixScanPoint(p));
    return points;
  };
  for (const std::string &type : myKestrixMap->getScanTypes())
  {
    KxMapScan *scan = myKestrixMap->getScan(type.c_str());
    // Put in save order here, off the GUI thread, as a save would: the
    // map's points are then in that order too, and a save reads them
    // where they are instead of a copy to sort. (Points, unlike lines, are
    // nothing's members: their order is their own.)
    if (scan != nullptr)
      scan->sortWholePoints();
    if (const std::vector<KxMapScan::WholePoint> *whole =
            scan != nullptr ? scan->getWholePoints() : nullptr)
      myImpl->myLoadPoints[type] = convert(*whole);
    else if (std::vector<KxPose> *list = myKestrixMap->getPoints(type.c_str()))
      myImpl->myLoadPoints[type] = convert(*list);
  }
  myImpl->myHasLoadPoints = true;
}

void KxQKestrixMapProducer::prepareLoadObjects()
{
  if (!KXQ_ASSERT_TEXT(myKestrixMap != nullptr, "myKestrixMap != NULL", UNIT))
    return;
  CoreGuard coreGuard(*myKestrixMap);
  myKestrixMap->getMapObjects();
  for (KxMapObjects *objects :
       {myKestrixMap->getChildObjects(), myKestrixMap->getInactiveObjects()})
    if (objects != nullptr)
      objects->getMapObjects();
}

void KxQKestrixMapProducer::dropLoadPoints()
{
  myImpl->myHasLoadPoints = false;
  myImpl->myLoadPoints.clear();
}

bool KxQKestrixMapProducer::processMap(QString &errorText)
{
  if (!beginLoad())
    return false;
  bool ok = false;
  applyLoadSlice(-1, &ok, errorText);
  startWriteAfterLoad();
  return ok;
}

bool KxQKestrixMapProducer::beginLoad()
{
  KxQMapData *map = mapData();
  if (!KXQ_ASSERT_TEXT((map != nullptr) && (myKestrixMap != nullptr),
                       "(myMapDataPtr) && (myKestrixMap != NULL)", UNIT))
    return false;
  {
    CoreGuard coreGuard(*myKestrixMap);
    if (!KXQ_ASSERT_TEXT(!myKestrixMap->getScanTypes().empty(), "(!scanTypeList.empty())", UNIT))
      return false;
  }
  endLoad();
  myImpl->myLoad.reset(new KxQKestrixMapProducerImpl::Load());
  // The notifications of the objects a slice makes go as one event before
  // the next slice: posted one by one, each would wake the event loop, and
  // all of them at the end would hold one turn long. The map's own notice
  // comes with the last slice, after all its objects'. Loads that overlap
  // (a fleet's robots downloading) share one batch.
  if (ourBatchLoads > 0 || !KxQPostBatch::isOpen())
  {
    if (ourBatchLoads++ == 0)
      KxQPostBatch::begin();
    myImpl->myLoad->isOwnBatch = true;
  }
  return true;
}

void KxQKestrixMapProducer::setMakingGoalTasks(bool isMaking)
{
  myImpl->myIsMakingGoalTasks = isMaking;
}

void KxQKestrixMapProducer::setLoadSliceMsec(int msec)
{
  ourLoadSliceMsec = msec;
}

int KxQKestrixMapProducer::loadSliceMsec()
{
  return ourLoadSliceMsec;
}

void KxQKestrixMapProducer::endLoad()
{
  if (myImpl->myLoad == nullptr)
    return;
  const bool isOwnBatch = myImpl->myLoad->isOwnBatch;
  myImpl->myLoad.reset();
  if (isOwnBatch && --ourBatchLoads == 0)
    KxQPostBatch::end();
}

bool KxQKestrixMapProducer::isLoading() const
{
  return myImpl->myLoad != nullptr;
}

bool KxQKestrixMapProducer::applyLoadSlice(int msec, bool *ok, QString &errorText)
{
  typedef KxQKestrixMapProducerImpl::Load Load;
  *ok = false;
  Load *load = myImpl->myLoad.get();
  if (load == nullptr)
    return true;
  KxQMapData *map = mapData();
  if (map == nullptr || myKestrixMap == nullptr)
  {
    qDebug("%sKxQKestrixMapProducer::applyLoadSlice() map data gone, load ended",
           myLogPrefix.c_str());
    endLoad();
    myImpl->dropWriteAfterLoad(myLogPrefix);
    return true;
  }
  QElapsedTimer clock;
  clock.start();
  {
    // Order: the core map, then the map data (a write takes them alike).
    CoreGuard coreGuard(*myKestrixMap);
    MapGuard mapGuard(*map);
    load->isWhole = msec < 0;
    load->sliceSteps = 0;
    do
    {
      load->isWaiting = false;
      runLoadStep(map);
      ++load->sliceSteps;
    } while (load->phase != Load::DONE && (msec < 0 || clock.elapsed() < msec) && !load->isWaiting);
  }
  if (load->phase != Load::DONE)
  {
    if (load->isOwnBatch)
      KxQPostBatch::flush();
    return false;
  }
  *ok = load->ok && load->mapInfoOk && load->taskInfoOk && load->routeInfoOk;
  errorText += load->errorText;
  endLoad();
  return true;
}

void KxQKestrixMapProducer::startWriteAfterLoad()
{
  std::function<void()> write = std::move(myImpl->myWriteAfterLoad);
  myImpl->myWriteAfterLoad = nullptr;
  myImpl->myWriteAfterLoadMap.clear();
  if (write)
    write();
}

void KxQKestrixMapProducer::runLoadStep(KxQMapData *map)
{
  typedef KxQKestrixMapProducerImpl::Load Load;
  Load &load = *myImpl->myLoad;
  bool isGroup = false;
  bool isUnknown = false;
  // The objects of a list phase one at a time; false once the list is done.
  auto nextObject = [&load](std::list<KxMapObject *> *list) -> KxMapObject *
  {
    if (!load.isListBegun)
    {
      load.isListBegun = true;
      if (list == nullptr)
        return nullptr;
      load.next = list->begin();
      load.end = list->end();
    }
    if (load.next == load.end)
      return nullptr;
    return *load.next++;
  };
  auto endList = [&load](int nextPhase)
  {
    load.isListBegun = false;
    load.phase = nextPhase;
  };
  auto listOf = [](KxMapObjects *objects)
  { return objects != nullptr ? objects->getMapObjects() : nullptr; };
  switch (load.phase)
  {
  case Load::SCANS:
  {
    myImpl->myUnparsedLines.clear();
    if (!myImpl->myHasLoadChecksum)
      computeLoadChecksum();
    myImpl->myHasLoadChecksum = false;
    if (myImpl->myIsLoadChecksumOk)
      qDebug("KxQKestrixMapProducer::processMap() md5 digest = \"%s\"", myImpl->myLoadChecksum);
    else
      qDebug("KxQKestrixMapProducer::processMap() error calculating checksum");
    const std::list<std::string> scanTypes = myKestrixMap->getScanTypes();
    map->setChecksum(myImpl->myLoadChecksum, KxMD5Calculator::DISPLAY_LENGTH);
    map->setScanTypes(scanTypes);
    for (const std::string &type : scanTypes)
      load.ok = processMapScanData(type.c_str()) && load.ok;
    dropLoadPoints();

    KxQRouteInfo::resetParseState();
    clearInfoParsers(QString());
    myImpl->myObjectSet = KxQMapData::ACTIVE_OBJECTS;
    addMapInfoParsers(map, QStringLiteral("MapInfo"));
    load.mapInfoOk = processInfoLines(QStringLiteral("MapInfo"), myKestrixMap->getMapInfo());
    if (!load.mapInfoOk)
      load.errorText += QStringLiteral("Errors were detected in the MapInfo lines.\n");
    load.phase = Load::CHILD_OBJECTS;
    return;
  }
  case Load::CHILD_OBJECTS:
  {
    myImpl->myObjectSet = KxQMapData::CHILD_OBJECTS;
    if (KxMapObject *object = nextObject(listOf(myKestrixMap->getChildObjects())))
    {
      const bool r = processMapObject(object, isGroup, isUnknown);
      if (r && load.ok)
      {
        if (isGroup)
          load.childGroups.push_back(object);
        if (isUnknown)
          load.childUnknown.push_back(object);
      }
      else
        load.ok = false;
      return;
    }
    if (!load.ok && listOf(myKestrixMap->getChildObjects()) != nullptr)
      qDebug("%sKxQKestrixMapProducer::processMap(%s) error processing child map objects",
             myLogPrefix.c_str(), utf8(map->mapId()).constData());
    endList(Load::ACTIVE_OBJECTS);
    return;
  }
  case Load::ACTIVE_OBJECTS:
  {
    myImpl->myObjectSet = KxQMapData::ACTIVE_OBJECTS;
    std::list<KxMapObject *> *list = myKestrixMap->getMapObjects();
    if (KxMapObject *object = nextObject(list))
    {
      load.ok = processMapObject(object, isGroup, isUnknown) && load.ok;
      if (isGroup)
        load.activeGroups.push_back(object);
      if (isUnknown)
        load.activeUnknown.push_back(object);
      return;
    }
    if (!load.ok && list != nullptr)
      load.errorText += tr("Errors were detected in the map object definitions.\n");
    endList(Load::INACTIVE_OBJECTS);
    return;
  }
  case Load::INACTIVE_OBJECTS:
  {
    myImpl->myObjectSet = KxQMapData::INACTIVE_OBJECTS;
    if (!load.isListBegun)
    {
      addMapInfoParsers(map, QStringLiteral("_MapInfo"));
      KxMapInfo *inactiveInfo = myKestrixMap->getInactiveInfo();
      if (!processInfoLines(QStringLiteral("_MapInfo"),
                            inactiveInfo != nullptr ? inactiveInfo->getMapInfo() : nullptr))
        load.errorText += QStringLiteral("Errors were detected in the inactive MapInfo lines.\n");
    }
    if (KxMapObject *object = nextObject(listOf(myKestrixMap->getInactiveObjects())))
    {
      const bool r = processMapObject(object, isGroup, isUnknown);
      if (isGroup)
        load.inactiveGroups.push_back(object);
      load.ok = load.ok && r && !isUnknown;
      return;
    }
    if (!load.ok && listOf(myKestrixMap->getInactiveObjects()) != nullptr)
      qDebug("%sKxQKestrixMapProducer::processMap(%s) error processing inactive map objects",
             myLogPrefix.c_str(), utf8(map->mapId()).constData());
    endList(Load::GROUPS);
    return;
  }
  case Load::GROUPS:
  {
    bool &ok = load.ok;
    myImpl->myObjectSet = KxQMapData::CHILD_OBJECTS;
    for (KxMapObject *object : load.childUnknown)
      if (ok)
        ok = processMapObject(object, isGroup, isUnknown);
    for (KxMapObject *object : load.childGroups)
      processGroupObject(object);
    myImpl->myObjectSet = KxQMapData::ACTIVE_OBJECTS;
    for (KxMapObject *object : load.activeUnknown)
      if (ok)
        ok = processMapObject(object, isGroup, isUnknown);
    for (KxMapObject *object : load.activeGroups)
      processGroupObject(object);
    myImpl->myObjectSet = KxQMapData::INACTIVE_OBJECTS;
    for (KxMapObject *object : load.inactiveGroups)
      processGroupObject(object);
    myImpl->myObjectSet = KxQMapData::ACTIVE_OBJECTS;
    load.phase = Load::TASKS;
    return;
  }
  case Load::TASKS:
  {
    addInfoParser(new KxQTaskInfoArgDesc(map, "ArgDesc", "TaskInfo", KxQMapData::ROBOT_TASK_LIST));
    addInfoParser(
        new KxQTaskInfoTaskDesc(map, "TaskDesc", "TaskInfo", KxQMapData::ROBOT_TASK_LIST));
    addInfoParser(
        new KxQTaskInfoGoalTaskDesc(map, "GoalTaskDesc", "TaskInfo", KxQMapData::ROBOT_TASK_LIST));
    load.taskInfoOk =
        processInfoLines(QStringLiteral("TaskInfo"), myKestrixMap->getInfo("TaskInfo:"));
    if (!load.taskInfoOk)
      load.errorText += tr("Errors were detected in the task definitions.  Select Routes, "
                           "Download Robot Tasks to replace the task definitions.\n");
    if (KxQTaskListData *robotTasks = map->taskList(KxQMapData::ROBOT_TASK_LIST))
      if (robotTasks->taskCount() > 0)
        robotTasks->setInitialized(true);

    addInfoParser(
        new KxQMacroInfoTemplateArgDesc(map, "ArgDesc", "MacroInfo", KxQMapData::MACRO_TASK_LIST));
    addInfoParser(new KxQMacroInfoTaskDesc(map, false, "MacroDesc", "MacroInfo",
                                           KxQMapData::MACRO_TASK_LIST));
    auto *templateDesc = new KxQMacroInfoTaskDesc(map, true, "MacroTemplateDesc", "MacroInfo",
                                                  KxQMapData::MACRO_TASK_LIST);
    addInfoParser(templateDesc);
    if (!processInfoLines(QStringLiteral("MacroInfo"), myKestrixMap->getInfo("MacroInfo:")))
      load.errorText += tr("Errors were detected in the macro definitions.");
    templateDesc->updateMacros();
    load.phase = Load::ROUTES;
    return;
  }
  case Load::ROUTES:
  {
    addInfoParser(new KxQRouteInfoRoute(map, "Route", "RouteInfo"));
    addInfoParser(new KxQRouteInfoEveryTaskList(map, 0, "RouteInfo"));
    addInfoParser(new KxQRouteInfoEveryTaskList(map, 1, "RouteInfo"));
    for (const QString &id : map->prototypeMgr()->registeredTaskListIds())
      addInfoParser(new KxQRouteInfoCoordTaskList(map, utf8(id).constData(), "RouteInfo"));
    addInfoParser(new KxQRouteInfoMacroTaskList(map, "MacroTemplate", "RouteInfo", true));
    addInfoParser(new KxQRouteInfoMacroTaskList(map, "Macro", "RouteInfo", false));
    addInfoParser(new KxQRouteInfoTask(map, "Task", "RouteInfo", false));
    addInfoParser(new KxQRouteInfoGoalTask(map, "GoalTask", "RouteInfo", true));
    auto *macroTask = new KxQRouteInfoMacroTask(map, "MacroTask", "RouteInfo");
    addInfoParser(macroTask);
    addInfoParser(new KxQRouteInfoGoalAttr(map, 0, "RouteInfo"));
    addInfoParser(new KxQRouteInfoGoalAttr(map, 1, "RouteInfo"));
    addInfoParser(new KxQRouteInfoGoalDoTask(map, "_goto", "RouteInfo"));
    addInfoParser(new KxQRouteInfoGoalAttr(map, 2, "RouteInfo"));
    addInfoParser(new KxQRouteInfoGoalAttr(map, 3, "RouteInfo"));
    addInfoParser(new KxQRouteInfoDefault(map, "RouteInfo"));
    // The parse state is shared by every load: reset, used and reset again
    // within this one step.
    KxQRouteInfo::resetParseState();
    bool routeInfoOk =
        processInfoLines(QStringLiteral("RouteInfo"), myKestrixMap->getInfo("RouteInfo:"));
    // A reference to a macro the file never defines is an error in the file.
    routeInfoOk = macroTask->resolveMacroReferences() && routeInfoOk;
    load.routeInfoOk = routeInfoOk;
    if (!routeInfoOk)
      load.errorText += tr("Errors were detected in the route / macro definitions.\nPlease "
                           "review the information in the  RouteBuilder and\ncorrect any "
                           "errors before saving the map on the robot.\n\n");
    KxQRouteInfo::resetParseState();
    if (KxQTaskListData *routes = map->taskList(KxQMapData::ROUTE_LIST))
      routes->setInitialized(true);
    load.phase = Load::PARAMS;
    return;
  }
  case Load::PARAMS:
  {
    addInfoParser(new KxQMetaInfoScan(map, "Scan", "MetaInfo"));
    addInfoParser(new KxQMetaInfoFeature(map, "Feature", "MetaInfo"));
    addInfoParser(new KxQMetaInfoRotation(map, "Rotation", "MetaInfo"));
    if (!processInfoLines(QStringLiteral("MetaInfo"), myKestrixMap->getInfo("MetaInfo:")))
      load.errorText += tr("Errors were detected in the meta info definitions. \n");

    addInfoParser(new KxQCairnInfoParams(map, "Params", "CairnInfo"));
    addInfoParser(new KxQCairnInfoPolyPoints(map, "PolyPoints", "CairnInfo"));
    addInfoParser(new KxQCairnInfoPolyPoints3d(map, "PolyPoints3d", "CairnInfo"));
    addInfoParser(new KxQCairnInfoPolyPoses(map, "PolyPoses", "CairnInfo"));
    addInfoParser(new KxQCairnInfoGroupMember(map, "GroupMember", "CairnInfo"));
    addInfoParser(new KxQCairnInfoPolyPointsZ(map, "PolyPointsZ", "CairnInfo"));
    addInfoParser(new KxQmPruvCairnInfoCluster(map, "mPruvCluster", "CairnInfo"));
    addInfoParser(new KxQmPruvCairnInfoIntersectionSet(map, "mPruvIntSet", "CairnInfo"));
    addInfoParser(new KxQmPruvCairnInfoRobotReadings(map, "mPruvReadings", "CairnInfo"));
    if (!processInfoLines(QStringLiteral("CairnInfo"), myKestrixMap->getInfo("CairnInfo:")))
      load.errorText += tr("Errors were detected in the map object parameter definitions. \n");
    load.phase = Load::FINISH;
    return;
  }
  case Load::GOAL_TASKS:
  {
    // A window's task panes show every goal's goal task, sorted by name:
    // made here a slice at a time, in that order (their names ranked by a
    // thread of the load's own), so that the panes neither wait for them
    // nor sort a list in another order.
    if (!myImpl->myIsMakingGoalTasks)
    {
      load.phase = Load::INITIALIZE;
      return;
    }
    // A long step begins a slice: after others it would make it too long.
    const bool isLongStepDue = load.goalStep < 2 || load.goalRanks.valid();
    if (isLongStepDue && load.sliceSteps > 0 && !load.isWhole)
    {
      load.isWaiting = true;
      return;
    }
    if (load.goalStep == 0)
    {
      load.goalStep = 1;
      map->updateMasterGoalTask();
      return;
    }
    if (load.goalStep == 1)
    {
      load.goalStep = 2;
      load.goalNames = map->dueGoalTaskNames();
      if (load.goalNames.size() > 1)
        load.goalRanks = std::async(std::launch::async, [names = load.goalNames]
                                    { return KxQMapData::rankTaskNames(names); });
      return;
    }
    if (load.goalRanks.valid())
    {
      if (load.isWhole)
        load.goalRanks.wait();
      else if (load.goalRanks.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
      {
        load.isWaiting = true;
        return;
      }
      map->orderDueGoalTasks(load.goalNames, load.goalRanks.get());
      load.goalNames.clear();
    }
    // A few at a time: the slice's clock is read between steps.
    if (map->makeSomeDueGoalTasks(100))
      load.phase = Load::INITIALIZE;
    return;
  }
  case Load::INITIALIZE:
  {
    map->setInitialized(true);
    qDebug("KxQKestrixMapProducer::processMap() complete");
    load.phase = Load::DONE;
    return;
  }
  case Load::FINISH:
  {
    KxQMapPrototypeMgr *mgr = map->prototypeMgr();
    QStringList groupTypes;
    for (const QString &type : mgr->registeredTypes())
      if (auto *proto = qobject_cast<KxQGroupData *>(mgr->subjectPrototype(type)))
      {
        proto->createFullParams(map, false);
        groupTypes.append(type);
      }
    for (const QString &type : groupTypes)
      for (int set = 0; set < KxQMapData::OBJECT_SET_COUNT; ++set)
        for (KxQCoordDataSubject *object : map->objects(type, set))
          object->createFullParams(map, false);

    // The goals' due copies stay unmade, as the map's users ask for them.
    for (int kind = KxQMapData::ROBOT_TASK_LIST; kind <= KxQMapData::ROUTE_LIST; ++kind)
    {
      KxQTaskListData *list = map->ownTaskList(kind);
      if (list == nullptr)
        continue;
      list->setMapData(map);
      for (int i = 0; i < list->taskCount(); ++i)
        if (KxQTaskData *task = list->taskAt(i))
        {
          task->setOwner(map);
          if (kind != KxQMapData::ROBOT_TASK_LIST)
            task->validateParams(true);
        }
    }
    checkCustomInfo(myKestrixMap->getInfo("CustomInfo:"));
    for (KxArgumentBuilder *line : *myKestrixMap->getRemainder())
      if (line != nullptr)
        map->addRemainderLine(line->getFullString());
    load.phase = Load::GOAL_TASKS;
    return;
  }
  default:
    load.phase = Load::DONE;
    return;
  }
}

bool KxQKestrixMapProducer::processMapScanData(const char *scanType)
{
  KxQMapData *map = mapData();
  if (!KXQ_ASSERT_TEXT(scanType != nullptr, "scanType != NULL", UNIT) || map == nullptr)
    return false;
  const KxPose pMin = myKestrixMap->getMinPos(scanType);
  const KxPose pMax = myKestrixMap->getMaxPos(scanType);
  const KxPose lMin = myKestrixMap->getLineMinPos(scanType);
  const KxPose lMax = myKestrixMap->getLineMaxPos(scanType);
  KxQDoubleRect points;
  if (!(int(pMin.getX()) == INT_MAX || int(pMax.getX()) == INT_MIN))
    points = KxQDoubleRect::fromCorners(int(pMin.getX()), int(pMin.getY()), int(pMax.getX()),
                                        int(pMax.getY()));
  KxQDoubleRect lines;
  if (int(lMin.getX()) != INT_MAX && int(lMin.getX()) != INT_MIN)
    lines = KxQDoubleRect::fromCorners(int(lMin.getX()), int(lMin.getY()), int(lMax.getX()),
                                       int(lMax.getY()));
  const double eps = KxUtil::epsilon();
  auto isFlat = [eps](const KxQDoubleRect &r)
  { return r.maxX - r.minX < eps || r.maxY - r.minY < eps; };
  KxQDoubleRect bounds;
  if (isFlat(points))
    bounds = lines;
  else if (isFlat(lines))
    bounds = points;
  else
    bounds = points.united(lines);
  const char *display = myKestrixMap->getDisplayString(scanType);
  if (display != nullptr && display[0] != '\0')
    map->setScanTypeDisplay(scanType, display);
  map->setMinPos(QPoint(int(bounds.minX), int(bounds.minY)), scanType);
  map->setMaxPos(QPoint(int(bounds.maxX), int(bounds.maxY)), scanType);
  map->setResolution(myKestrixMap->getResolution(scanType), scanType);
  // In blocks: one call of the map per block, not per point.
  auto addPoints = [&](const auto &list)
  {
    map->setNumPoints(int(list.size()), scanType);
    // Made ready by the thread that read the core map: taken whole.
    const auto ready =
        myImpl->myHasLoadPoints ? myImpl->myLoadPoints.find(scanType) : myImpl->myLoadPoints.end();
    if (ready != myImpl->myLoadPoints.end() && ready->second.size() == list.size())
    {
      std::vector<QPoint> points = std::move(ready->second);
      myImpl->myLoadPoints.erase(ready);
      if (!map->addNextPoints(std::move(points), scanType))
        qDebug("%sKxQKestrixMapProducer::processMapScanData(%s) error adding point",
               myLogPrefix.c_str(), utf8(map->mapId()).constData());
      return;
    }
    const size_t BLOCK = 4096;
    QPoint block[BLOCK];
    for (size_t start = 0; start < list.size(); start += BLOCK)
    {
      const size_t count = std::min(BLOCK, list.size() - start);
      for (size_t i = 0; i < count; ++i)
        block[i] = kestrixScanPoint(list[start + i]);
      if (!map->addNextPoints(block, int(count), scanType))
        qDebug("%sKxQKestrixMapProducer::processMapScanData(%s) error adding point",
               myLogPrefix.c_str(), utf8(map->mapId()).constData());
    }
  };
  // Points the core map keeps whole are read as they are, without making
  // its poses.
  KxMapScan *scan = myKestrixMap->getScan(scanType);
  if (const std::vector<KxMapScan::WholePoint> *whole =
          scan != nullptr ? scan->getWholePoints() : nullptr)
    addPoints(*whole);
  else if (std::vector<KxPose> *list = myKestrixMap->getPoints(scanType))
    addPoints(*list);
  else
    map->setNumPoints(0, scanType);
  const QString lineType = map->getDataLineType(scanType);
  auto addLines = [&](const auto &segments)
  {
    QVector<QLine> lines;
    lines.reserve(int(segments.size()));
    for (const auto &s : segments)
      lines.append(kestrixScanLine(s));
    map->addDataLines(lineType, std::move(lines));
  };
  if (const std::vector<KxMapScan::WholeLine> *whole =
          scan != nullptr ? scan->getWholeLines() : nullptr)
    addLines(*whole);
  else if (std::vector<KxLineSegment> *segments = myKestrixMap->getLines(scanType))
    addLines(*segments);
  return true;
}

bool KxQKestrixMapProducer::processMapObject(KxMapObject *object, bool &isGroup,
                                             bool &isUnknownShape)
{
  isGroup = false;
  isUnknownShape = false;
  if (!KXQ_ASSERT_TEXT(object != nullptr, "mapObject != NULL", UNIT) || mapData() == nullptr)
    return false;
  QString type = QString::fromUtf8(object->getType());
  if (type == QLatin1String("RobotHome"))
    return processRobotHome(object);
  if (type.endsWith(QLatin1String("WithHeading")))
    type.chop(11);
  KxQCoordDataSubject *proto = mapData()->prototypeMgr()->subjectPrototype(type);
  bool result = true;
  if (qobject_cast<KxQPoseData *>(proto) != nullptr)
    result = processPoseObject(object);
  else if (qobject_cast<KxQLineData *>(proto) != nullptr)
    result = processLineObject(object);
  else if (qobject_cast<KxQRectData *>(proto) != nullptr)
    result = processRectObject(object);
  else if (qobject_cast<KxQPolyData *>(proto) != nullptr)
    result = processPolyObject(object);
  else if (qobject_cast<KxQGroupData *>(proto) != nullptr)
  {
    isGroup = true;
    return true;
  }
  else
  {
    isUnknownShape = true;
    qDebug("%sKxQKestrixMapProducer::processMapObject() could not find shape for %s",
           myLogPrefix.c_str(), utf8(type).constData());
    return true;
  }
  if (!result)
    myImpl->myUnparsedLines.push_back(object->toString());
  return result;
}

namespace
{
/// A clone of the type's prototype for an object of the map file, or null
/// (logged) when the type has no prototype of the class.
template <class T>
T *cloneFor(KxQMapData *map, KxMapObject *object, const QString &type, const char *what)
{
  KxQCoordDataSubject *proto = map->prototypeMgr()->subjectPrototype(type);
  T *subject = proto != nullptr ? qobject_cast<T *>(proto->clone(object->getName())) : nullptr;
  if (!KXQ_ASSERT_TEXT(subject != nullptr, what, UNIT))
  {
    KxLog::log(KxLog::Normal,
               "Map object %s %s could not be created because there is no prototype; probably "
               "a MapInfo error",
               utf8(type).constData(), object->getName());
    return nullptr;
  }
  subject->setDescription(QString::fromUtf8(object->getDescription()));
  subject->setType(type);
  subject->setObjectId(object->getIdFromFileName());
  return subject;
}

/// The from and to points of a line or rectangle object; both at its pose
/// (logged, false) when it has none.
bool endpoints(KxMapObject *object, QPoint *from, QPoint *to)
{
  KxPose a = object->getFromPose();
  KxPose b = object->getToPose();
  bool result = true;
  if (!KXQ_ASSERT_TEXT(object->hasFromTo(), "mapObject->hasFromTo()", UNIT))
  {
    a = b = object->getPose();
    KxLog::log(KxLog::Normal,
               "Map object %s %s is missing an endpoint; creating empty area at (%i, %i)",
               object->getType(), object->getName(), int(a.getX()), int(a.getY()));
    result = false;
  }
  *from = QPoint(int(a.getX()), int(a.getY()));
  *to = QPoint(int(b.getX()), int(b.getY()));
  return result;
}
} // namespace

bool KxQKestrixMapProducer::processPoseObject(KxMapObject *object)
{
  if (!KXQ_ASSERT_TEXT(object != nullptr, "mapObject != NULL", UNIT) || mapData() == nullptr)
    return false;
  QString type = QString::fromUtf8(object->getType());
  const bool withHeading = type.endsWith(QLatin1String("WithHeading"));
  if (withHeading)
    type.chop(11);
  auto *pose = cloneFor<KxQPoseData>(mapData(), object, type, "poseData != NULL");
  if (pose == nullptr)
    return false;
  KXQ_ASSERT_TEXT(!object->hasFromTo(), "!mapObject->hasFromTo()", UNIT);
  pose->setPoint(int(object->getPose().getX()), int(object->getPose().getY()));
  if (pose->headingMode() == 1)
    pose->setHasHeading(withHeading);
  pose->setHeading(object->getPose().getTh());
  pose->setInitialized(true);
  mapData()->addObject(type, pose, false, myImpl->myObjectSet);
  return true;
}

bool KxQKestrixMapProducer::processLineObject(KxMapObject *object)
{
  if (!KXQ_ASSERT_TEXT(object != nullptr, "mapObject != NULL", UNIT) || mapData() == nullptr)
    return false;
  const QString type = QString::fromUtf8(object->getType());
  auto *line = cloneFor<KxQLineData>(mapData(), object, type, "lineData != NULL");
  if (line == nullptr)
    return false;
  QPoint from;
  QPoint to;
  const bool result = endpoints(object, &from, &to);
  line->setPoints(from, to);
  line->setInitialized(true);
  mapData()->addObject(type, line, false, myImpl->myObjectSet);
  return result;
}

bool KxQKestrixMapProducer::processRectObject(KxMapObject *object)
{
  if (!KXQ_ASSERT_TEXT(object != nullptr, "mapObject != NULL", UNIT) || mapData() == nullptr)
    return false;
  const QString type = QString::fromUtf8(object->getType());
  auto *rect = cloneFor<KxQRectData>(mapData(), object, type, "rectData != NULL");
  if (rect == nullptr)
    return false;
  QPoint from;
  QPoint to;
  const bool result = endpoints(object, &from, &to);
  rect->setRect(from, to, object->getPose().getTh());
  rect->setInitialized(true);
  mapData()->addObject(type, rect, false, myImpl->myObjectSet);
  return result;
}

bool KxQKestrixMapProducer::processPolyObject(KxMapObject *object)
{
  if (!KXQ_ASSERT_TEXT(object != nullptr, "mapObject != NULL", UNIT) || mapData() == nullptr)
    return false;
  const QString type = QString::fromUtf8(object->getType());
  auto *poly = cloneFor<KxQPolyData>(mapData(), object, type, "polyData != NULL");
  if (poly == nullptr)
    return false;
  if (auto *withPose = qobject_cast<KxQPolyPlusPoseData *>(poly))
    withPose->setPose(object->getPose());
  mapData()->addObject(type, poly, false, myImpl->myObjectSet);
  return true;
}

bool KxQKestrixMapProducer::processGroupObject(KxMapObject *object)
{
  if (!KXQ_ASSERT_TEXT(object != nullptr, "mapObject != NULL", UNIT) || mapData() == nullptr)
    return false;
  const QString type = QString::fromUtf8(object->getType());
  auto *group = cloneFor<KxQGroupData>(mapData(), object, type, "groupData != NULL");
  if (group == nullptr)
    return false;
  const KxPose pose = object->getPose();
  group->setPose(int(pose.getX()), int(pose.getY()), pose.getTh());
  mapData()->addObject(type, group, false, myImpl->myObjectSet);
  return true;
}

bool KxQKestrixMapProducer::processRobotHome(KxMapObject *object)
{
  if (!KXQ_ASSERT_TEXT(object != nullptr, "mapObject != NULL", UNIT) || mapData() == nullptr)
    return false;
  KxQCoordDataSubject *subject = nullptr;
  QString type;
  if (object->hasFromTo())
  {
    auto *rect = new KxQRectData();
    const KxPose from = object->getFromPose();
    const KxPose to = object->getToPose();
    rect->setRect(QPoint(int(from.getX()), int(from.getY())),
                  QPoint(int(to.getX()), int(to.getY())), object->getPose().getTh());
    subject = rect;
    type = QStringLiteral("HomeArea");
  }
  else
  {
    auto *pose = new KxQPoseData(0, 0, false);
    pose->setPoint(int(object->getPose().getX()), int(object->getPose().getY()));
    pose->setHeading(object->getPose().getTh());
    subject = pose;
    type = QStringLiteral("HomePoint");
  }
  subject->setTag(QString::fromUtf8(object->getName()));
  subject->setDescription(QString::fromUtf8(object->getDescription()));
  subject->setObjectId(object->getIdFromFileName());
  subject->setInitialized(true);
  subject->setType(type);
  mapData()->addObject(type, subject, false, myImpl->myObjectSet);
  return true;
}
