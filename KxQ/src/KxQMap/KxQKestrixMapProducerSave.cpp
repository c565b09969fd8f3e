// Turning the map data back into the core map: scans, objects and info
// lines, for the categories that were edited.

#include "KxQMap/KxQKestrixMapProducer.h"

#include "KxQKestrixMapProducerImpl.h"

#include "KxQArgModel/KxQArgModel.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPoly3dData.h"
#include "KxQCore/KxQPolyData.h"
#include "KxQCore/KxQPolyPlusPoseData.h"
#include "KxQCore/KxQPolyPoseData.h"
#include "KxQCore/KxQPoseData.h"
#include "KxQCore/KxQRectData.h"
#include "KxQCore/KxQmPruvIntersectionSetData.h"
#include "KxQCore/KxQmPruvRobotReadingsData.h"
#include "KxQMap/KxQArgTaskBuilderSequence.h"
#include "KxQMap/KxQArgTaskBuilderSwitch.h"
#include "KxQMap/KxQCairnInfo.h"
#include "KxQMap/KxQGroupData.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapInfo.h"
#include "KxQMap/KxQMapInfoFeedbackType.h"
#include "KxQMap/KxQMapPrototypeMgr.h"
#include "KxQMap/KxQMapScan.h"
#include "KxQMap/KxQMapScanFileInfo.h"
#include "KxQMap/KxQMetaInfo.h"
#include "KxQMap/KxQMetaInfoScan.h"
#include "KxQMap/KxQRouteInfoEveryTaskList.h"
#include "KxQMap/KxQRouteInfoGoalAttr.h"
#include "KxQMap/KxQmPruvClusterData.h"
#include "KxQTaskModel/KxQGoalTaskData.h"
#include "KxQTaskModel/KxQTaskData.h"
#include "KxQTaskModel/KxQTaskListData.h"

#include "base/KxMath.h"
#include "base/KxUtil.h"
#include "config/KxArgumentBuilder.h"
#include "map/KxMapChangeDetails.h"
#include "map/KxMapId.h"
#include "map/KxMapObject.h"
#include "map/KxMapObjects.h"
#include "map/KxMapScan.h"
#include "map/KxMapSimple.h"

#include <QElapsedTimer>
#include <QtDebug>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace
{
/// A whole point as a key whose unsigned order is the order of poses made
/// of whole coordinates with no heading: x, then y.
inline uint64_t savePointKey(const QPoint &point)
{
  return (uint64_t(uint32_t(point.x()) ^ 0x80000000u) << 32) | (uint32_t(point.y()) ^ 0x80000000u);
}

/// Whether the points are in the order of their keys.
bool isSavePointOrder(const QPoint *points, size_t count)
{
  for (size_t i = 1; i < count; ++i)
    if (savePointKey(points[i]) < savePointKey(points[i - 1]))
      return false;
  return true;
}

/// Sorts the points into the order of their keys, in place: a big map's
/// points are not held a second and third time while they are sorted.
/// Equal points are alike, so the result is any sort's.
void sortSavePoints(std::vector<QPoint> *points)
{
  std::sort(points->begin(), points->end(),
            [](const QPoint &a, const QPoint &b) { return savePointKey(a) < savePointKey(b); });
}

bool isSameDoubleBits(double a, double b)
{
  return std::memcmp(&a, &b, sizeof(double)) == 0;
}

/// Whether poses holds exactly the poses (x, y, 0) of the count points.
bool isSameSavedPoints(const std::vector<KxPose> &poses, const QPoint *points, size_t count)
{
  if (poses.size() != count)
    return false;
  static const double noHeading = KxPose().getTh();
  for (size_t i = 0; i < count; ++i)
  {
    const KxPose &pose = poses[i];
    if (!isSameDoubleBits(pose.getX(), double(points[i].x())) ||
        !isSameDoubleBits(pose.getY(), double(points[i].y())) ||
        !isSameDoubleBits(pose.getTh(), noHeading))
      return false;
  }
  return true;
}

bool isSameWholePoints(const std::vector<KxMapScan::WholePoint> &whole, const QPoint *points,
                       size_t count)
{
  if (whole.size() != count)
    return false;
  for (size_t i = 0; i < count; ++i)
    if (whole[i].x != points[i].x() || whole[i].y != points[i].y())
      return false;
  return true;
}

bool isSameWholeLines(const std::vector<KxMapScan::WholeLine> &whole, const QVector<QLine> &lines)
{
  if (whole.size() != size_t(lines.size()))
    return false;
  for (size_t i = 0; i < whole.size(); ++i)
  {
    const QLine &line = lines.at(int(i));
    if (whole[i].x1 != line.x1() || whole[i].y1 != line.y1() || whole[i].x2 != line.x2() ||
        whole[i].y2 != line.y2())
      return false;
  }
  return true;
}

bool saveLineLess(const QLine &a, const QLine &b)
{
  if (a.x1() != b.x1())
    return a.x1() < b.x1();
  if (a.y1() != b.y1())
    return a.y1() < b.y1();
  if (a.x2() != b.x2())
    return a.x2() < b.x2();
  return a.y2() < b.y2();
}

/// Whether segments holds exactly the segments of lines, as
/// KxLineSegment(x1, y1, x2, y2) makes them.
bool isSameSavedLines(const std::vector<KxLineSegment> &segments, const QVector<QLine> &lines)
{
  if (segments.size() != size_t(lines.size()))
    return false;
  for (size_t i = 0; i < segments.size(); ++i)
  {
    const KxLineSegment &s = segments[i];
    const QLine &l = lines.at(int(i));
    const double x1 = l.x1(), y1 = l.y1(), x2 = l.x2(), y2 = l.y2();
    const KxLine *line = s.getLine();
    if (!isSameDoubleBits(s.getX1(), x1) || !isSameDoubleBits(s.getY1(), y1) ||
        !isSameDoubleBits(s.getX2(), x2) || !isSameDoubleBits(s.getY2(), y2) ||
        !isSameDoubleBits(line->getA(), y1 - y2) || !isSameDoubleBits(line->getB(), x2 - x1) ||
        !isSameDoubleBits(line->getC(), x2 * y1 - x1 * y2))
      return false;
  }
  return true;
}

const char *UNIT = "KxQMap/KxQKestrixMapProducer";
typedef std::lock_guard<KxMapSimple> CoreGuard;
typedef std::lock_guard<KxQDataSubject> MapGuard;

/// Run by the writer thread inside its copy step (tests hold it there).
std::mutex ourWriterCopyHookMutex;
std::function<void()> ourWriterCopyHook;

QByteArray utf8(const QString &text)
{
  return text.toUtf8();
}

/// The map-object order of the file; objects that tie keep their order.
bool objectLess(const KxMapObject *a, const KxMapObject *b)
{
  if (a == nullptr || b == nullptr)
    return a != nullptr && b == nullptr;
  if (a->hasFromTo() != b->hasFromTo())
    return !a->hasFromTo();
  if (a->hasFromTo())
  {
    if (!(a->getFromPose() == b->getFromPose()))
      return a->getFromPose() < b->getFromPose();
    if (!(a->getToPose() == b->getToPose()))
      return a->getToPose() < b->getToPose();
  }
  else if (!(a->getPose() == b->getPose()))
    return a->getPose() < b->getPose();
  if (a->getName()[0] == '\0' && b->getName()[0] == '\0')
    return KxUtil::compareText(a->getType(), b->getType()) < 0;
  return KxUtil::compareText(a->getName(), b->getName()) < 0;
}

/// Texts in order ignoring case; texts equal but for case keep their order.
QStringList sortedNoCase(QStringList texts)
{
  std::stable_sort(texts.begin(), texts.end(),
                   [](const QString &a, const QString &b)
                   { return a.compare(b, Qt::CaseInsensitive) < 0; });
  return texts;
}

int roundToInt(double value)
{
  const double r = std::floor(value + 0.49);
  if (r > double(INT_MAX))
    return INT_MAX;
  if (r < double(INT_MIN))
    return INT_MIN;
  return int(r);
}

/// Whether the map has a registered data-line type (its scans' lines are
/// written only then).
bool hasDataLineType(KxQMapData *mapData)
{
  for (const QString &type : mapData->prototypeMgr()->registeredTypes())
    if (mapData->isDataLineType(type))
      return true;
  return false;
}

/// The subjects' lock held for a pass over many of them (after the map's,
/// as always): each read in the pass then only counts it again.
std::unique_lock<KxQDataSubject> holdSubjects(const QList<KxQCoordDataSubject *> &subjects)
{
  for (KxQCoordDataSubject *subject : subjects)
    if (subject != nullptr)
      return std::unique_lock<KxQDataSubject>(*subject);
  return {};
}

/// Whether one of the object's task lists holds a task.
bool hasTaskToWrite(KxQCoordDataSubject *object)
{
  for (int i = 0; i < object->taskListCount(); ++i)
    if (!object->isTaskListEmpty(i))
      return true;
  return false;
}

struct LineList
{
  ~LineList()
  {
    for (KxArgumentBuilder *line : lines)
      delete line;
  }
  KxQKestrixMapProducer::Lines lines;
};
} // namespace

void KxQKestrixMapProducer::setWriterCopyHook(std::function<void()> hook)
{
  std::lock_guard<std::mutex> guard(ourWriterCopyHookMutex);
  ourWriterCopyHook = std::move(hook);
}

bool KxQKestrixMapProducer::runCopySlice(int msec)
{
  typedef KxQKestrixMapProducerImpl::CopyRun Run;
  Run &run = myImpl->myCopyRun;
  KxQMapData *map = mapData();
  if (!KXQ_ASSERT_TEXT(myImpl->myIsMapEditable && (myKestrixMap != nullptr) && (map != nullptr),
                       "(myImpl->myIsMapEditable) && (myKestrixMap != NULL) && (myMapDataPtr)",
                       UNIT))
  {
    myImpl->mySaveCopy = KxQKestrixMapProducerImpl::SaveCopy();
    myImpl->mySaveCopy.ok = false;
    myImpl->myReadLines.clear();
    run.phase = Run::DONE;
    return true;
  }
  QElapsedTimer clock;
  clock.start();
  // The core map first, then the map data, as a load takes them. Both are
  // held for the slice and no event runs meanwhile: no edit lands within
  // it.
  CoreGuard coreGuard(*myKestrixMap);
  MapGuard mapGuard(*map);
  if (run.phase != Run::BEGIN && !isCopyCurrent(map))
  {
    // An edit came between two slices: what was read may be stale, its
    // objects gone. Read again, in one go once the user has edited on
    // through a few tries.
    qDebug("%sKxQKestrixMapProducer::runCopySlice() map edited during the copy, read again",
           myLogPrefix.c_str());
    if (++run.restarts >= SAVE_COPY_RESTARTS_MAX)
      msec = -1;
    run.phase = Run::BEGIN;
  }
  if (run.phase == Run::BEGIN)
  {
    beginCopy(map);
    run.editSerial = map->editSerial();
    run.types = map->prototypeMgr()->registeredTypes();
    run.phase = Run::OBJECTS;
  }
  if (run.phase == Run::OBJECTS && readObjectParts(clock, msec))
    run.phase = Run::END;
  // The end in the next slice when this one is spent.
  if (run.phase == Run::END && (msec < 0 || clock.elapsed() < msec))
  {
    endCopy(map);
    run.phase = Run::DONE;
  }
  return run.phase == Run::DONE;
}

bool KxQKestrixMapProducer::isCopyCurrent(KxQMapData *map)
{
  const KxQKestrixMapProducerImpl::CopyRun &run = myImpl->myCopyRun;
  if (map->editSerial() != run.editSerial || map->prototypeMgr()->registeredTypes() != run.types)
    return false;
  // A list changed (an object added, taken or gone) is another list: the
  // map data's lists are shared with what was read until they change.
  for (const KxQKestrixMapProducerImpl::SavedPart &part : myImpl->mySaveCopy.parts)
    if (!map->objects(part.type, part.objectSet).isSharedWith(part.subjects))
      return false;
  return true;
}

bool KxQKestrixMapProducer::beginCopy(KxQMapData *map)
{
  KxQKestrixMapProducerImpl::SaveCopy &copy = myImpl->mySaveCopy;
  copy = KxQKestrixMapProducerImpl::SaveCopy();
  myImpl->myReadLines.clear();
  // The core map changes now: a checksum taken before is stale.
  myImpl->myHasLoadChecksum = false;
  dropLoadPoints();
  qDebug("%sKxQKestrixMapProducer::updateKestrixMap() about to save map. Edited:\n"
         "    POINT_DATA = %i,\n    LINE_DATA = %i,\n    MAP_OBJECT_DATA = %i,\n"
         "    CAIRN_INFO_DATA = %i,\n    CHILD_OBJECT_DATA = %i,\n    META_INFO_DATA = %i\n"
         "    MAP_INFO_DATA = %i,\n    TASK_INFO_DATA = %i,\n    ROUTE_INFO_DATA = %i\n",
         myLogPrefix.c_str(), map->isEdited(KxQMapData::POINT_DATA),
         map->isEdited(KxQMapData::LINE_DATA), map->isEdited(KxQMapData::MAP_OBJECT_DATA),
         map->isEdited(KxQMapData::CAIRN_INFO_DATA), map->isEdited(KxQMapData::CHILD_OBJECT_DATA),
         map->isEdited(KxQMapData::META_INFO_DATA), map->isEdited(KxQMapData::MAP_INFO_DATA),
         map->isEdited(KxQMapData::TASK_INFO_DATA), map->isEdited(KxQMapData::ROUTE_INFO_DATA));
  bool writeAll = hasTypeFilter();
  const QString changeProcessing = QString::fromLatin1(KxQMapData::CHANGE_PROCESSING_FEATURE);
  if (!map->isFeatureSupported(changeProcessing))
  {
    writeAll = true;
    qDebug("%sKxQKestrixMapProducer::updateKestrixMap() Feature ChangeProcessing not yet "
           "supported, updating all map",
           myLogPrefix.c_str());
    map->addSupportedFeature(changeProcessing);
  }
  copy.writeAll = writeAll;
  if (KxMapChangeDetails *details = changeDetails())
  {
    KxMapId id;
    myKestrixMap->getMapId(&id);
    details->setOrigMapId(id);
  }
  myKestrixMap->setSourceFileName(mySourceName.c_str(), mySourceFileName.c_str(), false);

  // Scan types: a change of letter case alone is none.
  const QStringList newTypes = map->scanTypeList();
  const std::list<std::string> coreTypes = myKestrixMap->getScanTypes();
  bool changed = size_t(newTypes.size()) != coreTypes.size();
  auto core = coreTypes.begin();
  std::list<std::string> typeList;
  for (const QString &type : newTypes)
  {
    if (!KXQ_ASSERT_TEXT(!type.isEmpty(), "!KxQ::isStringEmpty(newType)", UNIT))
      continue;
    if (!changed && core != coreTypes.end())
    {
      if (type.compare(QString::fromStdString(*core), Qt::CaseInsensitive) != 0)
        changed = true;
      ++core;
    }
    typeList.push_back(utf8(type).toStdString());
  }
  if (changed)
  {
    map->setEdited(KxQMapData::POINT_DATA, true);
    map->setEdited(KxQMapData::LINE_DATA, true);
    myKestrixMap->setScanTypes(typeList);
  }
  for (const QString &type : newTypes)
    myKestrixMap->setResolution(map->resolution(utf8(type).constData()), utf8(type).constData(),
                                changeDetails());

  bool ok = true;
  if (writeAll || map->isEdited(KxQMapData::META_INFO_DATA))
    ok = createMetaInfo(map);
  if (writeAll || map->isEdited(KxQMapData::MAP_INFO_DATA))
    ok = createMapInfo(map) && ok;
  const bool writesObjects = writeAll || map->isEdited(KxQMapData::CHILD_OBJECT_DATA) ||
                             map->isEdited(KxQMapData::MAP_OBJECT_DATA) ||
                             map->isEdited(KxQMapData::LINE_DATA);
  // The data lines of every scan type at once, whichever object sets follow.
  if (writesObjects && hasDataLineType(map) &&
      (map->isEdited(KxQMapData::LINE_DATA) || !myKestrixMap->getLinesAreSorted(nullptr) ||
       hasTypeFilter()))
  {
    copy.hasLines = true;
    ok = createScanLines(map) && ok;
  }
  if (writeAll || map->isEdited(KxQMapData::CHILD_OBJECT_DATA))
    ok = createMapObjects(map, KxQMapData::CHILD_OBJECTS) && ok;
  if (writeAll || map->isEdited(KxQMapData::MAP_OBJECT_DATA) ||
      map->isEdited(KxQMapData::LINE_DATA))
    ok = createMapObjects(map, KxQMapData::ACTIVE_OBJECTS) && ok;
  copy.ok = ok;
  return ok;
}

bool KxQKestrixMapProducer::endCopy(KxQMapData *map)
{
  KxQKestrixMapProducerImpl::SaveCopy &copy = myImpl->mySaveCopy;
  const bool writeAll = copy.writeAll;
  bool ok = copy.ok;
  if (writeAll || map->isEdited(KxQMapData::CAIRN_INFO_DATA))
    ok = createCairnInfo(map) && ok;
  // Lines read by this save only serve this save.
  myImpl->myReadLines.clear();
  if (writeAll || map->isEdited(KxQMapData::TASK_INFO_DATA))
    ok = createTaskInfo(map) && ok;
  if (writeAll || map->isEdited(KxQMapData::ROUTE_INFO_DATA))
  {
    const bool macros = createMacroInfo(map) && ok;
    ok = createRouteInfo(map) && macros;
  }
  if (writeAll || map->isEdited(KxQMapData::POINT_DATA) ||
      !myKestrixMap->getPointsAreSorted(nullptr))
  {
    copy.hasPoints = true;
    ok = createScanPoints(map) && ok;
  }
  // The lists read are let go: the map's next edit of them copies nothing.
  copy.parts.clear();
  copy.ok = ok;
  // What is marked edited from here on is not in this save.
  map->noteSaveCopy();
  return ok;
}

bool KxQKestrixMapProducer::updateKestrixMap()
{
  if (!KXQ_ASSERT_TEXT(myKestrixMap != nullptr, "myKestrixMap != NULL", UNIT))
    return false;
  KxQKestrixMapProducerImpl::SaveCopy &copy = myImpl->mySaveCopy;
  bool ok = copy.ok;
  {
    CoreGuard coreGuard(*myKestrixMap);
    std::function<void()> hook;
    {
      std::lock_guard<std::mutex> guard(ourWriterCopyHookMutex);
      hook = ourWriterCopyHook;
    }
    if (hook)
      hook();
    ok = putMapObjects() && ok;
    if (copy.hasLines)
      ok = putScanLines() && ok;
    if (copy.hasPoints)
      ok = putScanPoints() && ok;
  }
  // The points taken are freed here too.
  copy = KxQKestrixMapProducerImpl::SaveCopy();
  return ok;
}

QString KxQKestrixMapProducer::mapObjectFileName(KxQCoordDataSubject *subject)
{
  if (subject == nullptr || subject->objectId() <= 0)
    return QStringLiteral("ICON");
  return QStringLiteral("ID=%1").arg(subject->objectId());
}

bool KxQKestrixMapProducer::createMapObjects(KxQMapData *mapData, int objectSet)
{
  if (!KXQ_ASSERT_TEXT(myImpl->myIsMapEditable && (myKestrixMap != nullptr) && (mapData != nullptr),
                       "(myImpl->myIsMapEditable) && (myKestrixMap != NULL) && (mapData)", UNIT))
    return false;
  // Read by the copy's slices here, made, ordered and put into the core
  // map by the writer.
  myImpl->mySaveCopy.objectSets.emplace_back();
  KxQKestrixMapProducerImpl::SavedObjects &saved = myImpl->mySaveCopy.objectSets.back();
  saved.objectSet = objectSet;
  const size_t firstPart = myImpl->mySaveCopy.parts.size();
  bool ok = true;
  for (const QString &type : mapData->prototypeMgr()->registeredTypes())
  {
    // Data lines are the scans' (updateKestrixMap writes them).
    if (mapData->isDataLineType(type))
      continue;
    if (!isObjectTypeIncluded(type))
      continue;
    ok = planObjectsOfType(mapData, type) && ok;
  }
  // Room for them all at once, not type by type.
  size_t count = 0;
  for (size_t i = firstPart; i < myImpl->mySaveCopy.parts.size(); ++i)
    count += size_t(myImpl->mySaveCopy.parts[i].subjects.size());
  saved.objects.reserve(count);
  if (!ok)
    qWarning("KxQKestrixMapProducer::createMapObjects() an error occurred while saving the map "
             "items");
  return ok;
}

bool KxQKestrixMapProducer::putMapObjects()
{
  for (KxQKestrixMapProducerImpl::SavedObjects &saved : myImpl->mySaveCopy.objectSets)
  {
    std::vector<KxMapObject *> objects;
    objects.reserve(saved.objects.size());
    for (const KxQKestrixMapProducerImpl::SavedObject &object : saved.objects)
      objects.push_back(new KxMapObject(
          saved.types[size_t(object.type)].constData(), object.pose,
          utf8(object.description).constData(), utf8(object.fileName).constData(),
          utf8(object.name).constData(), object.hasFromTo, object.fromPose(), object.toPose()));
    // What was read goes as soon as it is made: the save keeps no copy.
    std::vector<KxQKestrixMapProducerImpl::SavedObject>().swap(saved.objects);
    std::stable_sort(objects.begin(), objects.end(), objectLess);
    std::list<KxMapObject *> list(objects.begin(), objects.end());
    // The core map keeps these objects themselves (no copies).
    KxMapObjects *part =
        saved.objectSet == KxQMapData::ACTIVE_OBJECTS     ? myKestrixMap->getMainObjects()
        : saved.objectSet == KxQMapData::INACTIVE_OBJECTS ? myKestrixMap->getInactiveObjects()
                                                          : myKestrixMap->getChildObjects();
    if (part != nullptr)
      part->adoptMapObjects(&list, changeDetails());
    for (KxMapObject *object : list)
      delete object;
  }
  return true;
}

namespace
{
/// How a type's objects are written.
enum SavedShape
{
  SAVED_POSE,
  SAVED_LINE,
  SAVED_RECT,
  SAVED_POLY,
  SAVED_GROUP
};

/// See KxQKestrixMapProducer::setSaveCopySliceObjects (GUI thread).
int ourCopySliceObjects = 0;
} // namespace

void KxQKestrixMapProducer::setSaveCopySliceObjects(int count)
{
  ourCopySliceObjects = std::max(0, count);
}

bool KxQKestrixMapProducer::isSaveCopying() const
{
  return myImpl->myCopyRun.phase != KxQKestrixMapProducerImpl::CopyRun::DONE;
}

bool KxQKestrixMapProducer::planObjectsOfType(KxQMapData *mapData, const QString &type)
{
  KxQKestrixMapProducerImpl::SaveCopy &copy = myImpl->mySaveCopy;
  KxQKestrixMapProducerImpl::SavedObjects *saved = &copy.objectSets.back();
  QString fileType = type;
  SavedShape shape = SAVED_LINE;
  if (type == QLatin1String("HomeArea") || type == QLatin1String("HomePoint"))
  {
    shape = type == QLatin1String("HomeArea") ? SAVED_RECT : SAVED_POSE;
    fileType = QStringLiteral("RobotHome");
  }
  else
  {
    KxQCoordDataSubject *proto = mapData->prototypeMgr()->subjectPrototype(type);
    if (!KXQ_ASSERT_TEXT(proto != nullptr, "subject != NULL", UNIT))
      return true;
    if (qobject_cast<KxQPoseData *>(proto) != nullptr)
      shape = SAVED_POSE;
    else if (qobject_cast<KxQRectData *>(proto) != nullptr)
      shape = SAVED_RECT;
    else if (qobject_cast<KxQPolyData *>(proto) != nullptr)
      shape = SAVED_POLY;
    else if (qobject_cast<KxQGroupData *>(proto) != nullptr)
      shape = SAVED_GROUP;
  }
  // The type's texts once, not per object.
  KxQKestrixMapProducerImpl::SavedPart part;
  part.objectSets = copy.objectSets.size() - 1;
  part.objectSet = saved->objectSet;
  part.type = type;
  part.shape = shape;
  part.typeIndex = int(saved->types.size());
  saved->types.push_back(utf8(fileType));
  saved->types.push_back(saved->types.back() + "WithHeading");
  part.subjects = mapData->objects(type, saved->objectSet);
  copy.parts.push_back(std::move(part));
  return true;
}

bool KxQKestrixMapProducer::readObjectParts(const QElapsedTimer &clock, int msec)
{
  KxQKestrixMapProducerImpl::SaveCopy &copy = myImpl->mySaveCopy;
  // The clock is asked every so many objects; a test's count is exact.
  const int CLOCK_EVERY = 64;
  // The objects read ahead, and how many cache lines of each (an object's
  // fields the copy reads lie in its first few hundred bytes).
  const int PREFETCH_AHEAD = 8;
  const int PREFETCH_LINES = 6;
  int left = msec >= 0 && ourCopySliceObjects > 0 ? ourCopySliceObjects : -1;
  for (; copy.nextPart < copy.parts.size(); ++copy.nextPart)
  {
    KxQKestrixMapProducerImpl::SavedPart &part = copy.parts[copy.nextPart];
    KxQKestrixMapProducerImpl::SavedObjects *saved = &copy.objectSets[part.objectSets];
    const QList<KxQCoordDataSubject *> &subjects = part.subjects;
    const int typeIndex = part.typeIndex;
    const auto held = holdSubjects(subjects);
    for (; part.next < subjects.size(); ++part.next)
    {
      if (left == 0 ||
          (left < 0 && msec >= 0 && part.next % CLOCK_EVERY == 0 && clock.elapsed() >= msec))
        return false;
      if (left > 0)
        --left;
      // A large map's objects lie apart in memory: those a few ahead are
      // asked for now, so that each read does not wait for its own.
      if (part.next + PREFETCH_AHEAD < subjects.size())
        if (const char *ahead =
                reinterpret_cast<const char *>(subjects.at(part.next + PREFETCH_AHEAD)))
          for (int line = 0; line < PREFETCH_LINES; ++line)
            __builtin_prefetch(ahead + 64 * line);
      KxQCoordDataSubject *subject = subjects.at(part.next);
      if (subject == nullptr)
        continue;
      // Filled in place; dropped again when the subject cannot be read.
      saved->objects.emplace_back();
      KxQKestrixMapProducerImpl::SavedObject &object = saved->objects.back();
      object.type = typeIndex;
      KxPose &pose = object.pose;
      auto setEnds = [&object](double fromX, double fromY, double toX, double toY)
      {
        object.hasFromTo = true;
        object.from[0] = fromX;
        object.from[1] = fromY;
        object.to[0] = toX;
        object.to[1] = toY;
      };
      switch (part.shape)
      {
      case SAVED_POSE:
      {
        auto *p = qobject_cast<KxQPoseData *>(subject);
        if (!KXQ_ASSERT_TEXT(p != nullptr, "poseData != NULL", UNIT))
        {
          saved->objects.pop_back();
          continue;
        }
        if (p->headingMode() == 1 && p->hasHeading())
          object.type = typeIndex + 1;
        pose = KxPose(p->x(), p->y(), KxMath::wrapDegrees(p->heading()));
        break;
      }
      case SAVED_LINE:
      {
        const QPolygon points = subject->points();
        if (!KXQ_ASSERT_TEXT(points.count() == 2, "points.count() == 2", UNIT))
        {
          saved->objects.pop_back();
          continue;
        }
        pose = KxPose(points.at(0).x(), points.at(0).y(), 0);
        setEnds(points.at(0).x(), points.at(0).y(), points.at(1).x(), points.at(1).y());
        break;
      }
      case SAVED_RECT:
      {
        auto *r = qobject_cast<KxQRectData *>(subject);
        if (!KXQ_ASSERT_TEXT(r != nullptr, "rectData != NULL", UNIT))
        {
          saved->objects.pop_back();
          continue;
        }
        r->normalizeLocalCoords();
        const KxQDoubleRect local = r->localRect();
        pose = KxPose(0, 0, KxMath::wrapDegrees(r->rotation()));
        setEnds(local.minX, local.minY, local.maxX, local.maxY);
        break;
      }
      case SAVED_POLY:
      {
        if (auto *withPose = qobject_cast<KxQPolyPlusPoseData *>(subject))
          pose = withPose->pose();
        const KxQDoubleRect box = subject->boundingRect();
        setEnds(int(box.minX), int(box.minY), int(box.maxX), int(box.maxY));
        break;
      }
      case SAVED_GROUP:
      {
        auto *g = qobject_cast<KxQGroupData *>(subject);
        if (!KXQ_ASSERT_TEXT(g != nullptr, "group != NULL", UNIT))
        {
          saved->objects.pop_back();
          continue;
        }
        pose = KxPose(roundToInt(g->x()), roundToInt(g->y()),
                      KxMath::wrapDegrees(roundToInt(g->rotation())));
        break;
      }
      }
      object.description = subject->description();
      object.fileName = mapObjectFileName(subject);
      object.name = subject->tag();
    }
  }
  return true;
}

bool KxQKestrixMapProducer::createScanPoints(KxQMapData *mapData)
{
  if (!KXQ_ASSERT_TEXT(myImpl->myIsMapEditable && (myKestrixMap != nullptr) && (mapData != nullptr),
                       "(myImpl->myIsMapEditable) && (myKestrixMap != NULL) && (mapData)", UNIT))
    return false;
  KxQKestrixMapProducerImpl::SaveCopy &copy = myImpl->mySaveCopy;
  copy.pointTypes.clear();
  QStringList lent;
  for (const QString &type : mapData->scanTypeList())
  {
    const bool isIncluded = isScanTypeIncluded(type);
    copy.pointTypes.emplace_back(utf8(type).toStdString(), isIncluded ? lent.size() : -1);
    if (isIncluded)
      lent.append(type);
  }
  // Lent, not copied: the writer thread copies them.
  copy.lentPoints = mapData->lendPoints(lent);
  return true;
}

bool KxQKestrixMapProducer::putScanPoints()
{
  KxQKestrixMapProducerImpl::SaveCopy &copy = myImpl->mySaveCopy;
  const std::vector<std::pair<std::string, int>> &types = copy.pointTypes;
  // Sets the core map's points of a type to the count points, given in
  // save order.
  const auto put = [this](const char *typeText, const QPoint *source, size_t count)
  {
    // Points the core map keeps whole are compared and set as they are,
    // without making its poses.
    KxMapScan *coreScan = myKestrixMap->getScan(typeText);
    if (const std::vector<KxMapScan::WholePoint> *whole =
            coreScan != nullptr ? coreScan->getWholePoints() : nullptr)
    {
      // Points loaded in the file's order are put in pose order in place,
      // as the set below would: unchanged ones then need no copy made.
      coreScan->sortWholePoints();
      if (isSameWholePoints(*whole, source, count))
      {
        coreScan->setWholePoints(whole->data(), whole->size(), changeDetails());
        return;
      }
      // Reserved, not sized: a sized vector is zeroed before it is written.
      std::vector<KxMapScan::WholePoint> converted;
      converted.reserve(count);
      for (size_t i = 0; i < count; ++i)
        converted.push_back(KxMapScan::WholePoint{source[i].x(), source[i].y()});
      coreScan->setWholePoints(converted.data(), count, changeDetails());
      return;
    }
    // The core map's points as they are when they equal the new ones: set
    // again without building a million poses.
    std::vector<KxPose> *current = myKestrixMap->getPoints(typeText);
    if (current != nullptr && isSameSavedPoints(*current, source, count))
    {
      myKestrixMap->setPoints(current, typeText, true, changeDetails());
      return;
    }
    std::vector<KxPose> poses;
    poses.reserve(count);
    // Copies of KxPose(0, 0, 0): the pose KxPose(x, y, 0) gives, without
    // wrapping a zero heading a million times.
    static const KxPose noHeading;
    for (size_t i = 0; i < count; ++i)
    {
      poses.push_back(noHeading);
      poses.back().setX(source[i].x());
      poses.back().setY(source[i].y());
    }
    myKestrixMap->setPoints(&poses, typeText, true, changeDetails());
  };
  // Whole coordinates and no heading: the poses' order is that of x, then
  // y. Points lent in that order (as a load leaves them) are put where the
  // map keeps them, a change of them waiting meanwhile; the others are
  // copied and sorted after. A type not written gets no points.
  std::vector<bool> isPut(types.size(), false);
  std::vector<std::vector<QPoint>> unsorted(types.size());
  KxQMapData::readLentPoints(copy.lentPoints.get(),
                             [&](size_t index, const QPoint *points, size_t count)
                             {
                               for (size_t t = 0; t < types.size(); ++t)
                               {
                                 if (types[t].second != int(index))
                                   continue;
                                 if (isSavePointOrder(points, count))
                                 {
                                   put(types[t].first.c_str(), points, count);
                                   isPut[t] = true;
                                 }
                                 else
                                   unsorted[t].assign(points, points + count);
                               }
                             });
  copy.lentPoints.reset();
  for (size_t t = 0; t < types.size(); ++t)
  {
    if (isPut[t])
      continue;
    std::vector<QPoint> points;
    points.swap(unsorted[t]);
    sortSavePoints(&points);
    put(types[t].first.c_str(), points.data(), points.size());
  }
  return true;
}

bool KxQKestrixMapProducer::createScanLines(KxQMapData *mapData)
{
  if (!KXQ_ASSERT_TEXT(myImpl->myIsMapEditable && (myKestrixMap != nullptr) && (mapData != nullptr),
                       "(myImpl->myIsMapEditable) && (myKestrixMap != NULL) && (mapData)", UNIT))
    return false;
  std::vector<std::string> &types = myImpl->mySaveCopy.lineTypes;
  types.clear();
  for (const QString &type : mapData->scanTypeList())
  {
    const QByteArray typeText = utf8(type);
    types.push_back(typeText.toStdString());
    QVector<QLine> &lines = myImpl->mySaveLines[types.back()];
    if (!lines.isDetached())
      lines = QVector<QLine>();
    lines.clear();
    if (!isScanTypeIncluded(type))
      continue;
    // Lines kept as segments are taken shared, in no time: an edit of
    // them meanwhile copies them first.
    const QString lineType = mapData->getDataLineType(typeText.constData());
    KxQKestrixMapProducerImpl::ReadLines read;
    read.parentChangeCount = KxQCoordDataSubject::parentChangeCount();
    mapData->dataLineSegments(lineType, &lines, &read.objects, &read.withParent);
    myImpl->myReadLines[lineType] = std::move(read);
  }
  return true;
}

bool KxQKestrixMapProducer::putScanLines()
{
  for (const std::string &type : myImpl->mySaveCopy.lineTypes)
  {
    const char *typeText = type.c_str();
    QVector<QLine> &lines = myImpl->mySaveLines[type];
    // Lines taken shared are let go here: kept, they would be freed on the
    // copy's thread at the next save (or copied by the map's next edit).
    struct SharedLinesDropper
    {
      ~SharedLinesDropper()
      {
        if (isShared)
          *lines = QVector<QLine>();
      }
      QVector<QLine> *lines;
      bool isShared;
    } dropShared{&lines, !lines.isDetached()};
    KxMapScan *coreScan = myKestrixMap->getScan(typeText);
    const std::vector<KxMapScan::WholeLine> *whole =
        coreScan != nullptr ? coreScan->getWholeLines() : nullptr;
    // Lines as they were read, in the file's order (their order is the data
    // lines' own): the core map's are put in order in place, and the map's
    // are not copied to be sorted.
    if (whole != nullptr && isSameWholeLines(*whole, lines))
    {
      coreScan->sortWholeLines();
      coreScan->setWholeLines(whole->data(), whole->size(), changeDetails());
      continue;
    }
    // Whole coordinates: the segments' order is that of x1, y1, x2, y2.
    if (!std::is_sorted(lines.cbegin(), lines.cend(), saveLineLess))
      std::sort(lines.begin(), lines.end(), saveLineLess);
    // Lines the core map keeps whole are compared and set as they are.
    if (whole != nullptr)
    {
      if (isSameWholeLines(*whole, lines))
      {
        coreScan->setWholeLines(whole->data(), whole->size(), changeDetails());
        continue;
      }
      std::vector<KxMapScan::WholeLine> segments;
      segments.reserve(size_t(lines.size()));
      for (const QLine &line : qAsConst(lines))
        segments.push_back(KxMapScan::WholeLine{line.x1(), line.y1(), line.x2(), line.y2()});
      coreScan->setWholeLines(segments.data(), segments.size(), changeDetails());
      continue;
    }
    // The core map's lines as they are when they equal the new ones.
    std::vector<KxLineSegment> *current = myKestrixMap->getLines(typeText);
    if (current != nullptr && isSameSavedLines(*current, lines))
    {
      myKestrixMap->setLines(current, typeText, true, changeDetails());
      continue;
    }
    std::vector<KxLineSegment> segments;
    segments.reserve(size_t(lines.size()));
    for (const QLine &line : qAsConst(lines))
      segments.emplace_back(line.x1(), line.y1(), line.x2(), line.y2());
    myKestrixMap->setLines(&segments, typeText, true, changeDetails());
  }
  return true;
}

// ---------------------------------------------------------------------------
// Info lines

void KxQKestrixMapProducer::setInfoLines(const char *keyword, Lines *lines)
{
  // The core map keeps these lines themselves (no copies).
  if (std::strcmp(keyword, "MapInfo:") == 0)
    myKestrixMap->adoptInfo(KxMapInfoInterface::MAP_INFO_NAME, lines, changeDetails());
  else
    myKestrixMap->adoptInfo(keyword, lines, changeDetails());
}

bool KxQKestrixMapProducer::createMapInfo(KxQMapData *mapData)
{
  if (!KXQ_ASSERT_TEXT((mapData != nullptr) && (myKestrixMap != nullptr),
                       "(mapData) && (myKestrixMap != NULL)", UNIT))
    return false;
  static const char *const PAIRS[][2] = {{"GoalType", "Goal"},
                                         {"DockType", "Dock"},
                                         {"LocationType", "Location"},
                                         {"Location3dType", "Location3d"},
                                         {"BoundaryType", "Boundary"},
                                         {"SectorType", "Sector"},
                                         {"PolyPointsType", "PolyPoints"},
                                         {"PolyPoints3dType", "PolyPoints3d"},
                                         {"PolyPlusPoseType", "PolyPlusPose"},
                                         {"PolyPlusPoseZType", "PolyPlusPoseZ"},
                                         {"PolyPosesType", "PolyPoses"},
                                         {"CairnGroupType", "CairnGroup"},
                                         {"mPruvClusterType", "mPruvCluster"},
                                         {"mPruvIntSetType", "mPruvIntSet"},
                                         {"mPruvReadingsType", "mPruvReadings"}};
  std::map<std::string, KxQMapInfo *> byBase;
  for (const auto &pair : PAIRS)
  {
    auto *info = dynamic_cast<KxQMapInfo *>(
        findInfoParser(QStringLiteral("MapInfo"), QString::fromLatin1(pair[0])));
    if (info == nullptr)
    {
      qDebug("%sKxQKestrixMapProducer::createMapInfo() cannot find parser for %s %s (type = %s)",
             myLogPrefix.c_str(), "MapInfo", pair[0], pair[1]);
      continue;
    }
    byBase[pair[1]] = info;
  }
  KxQMapPrototypeMgr *mgr = mapData->prototypeMgr();
  QStringList types;
  for (const QString &type : mgr->registeredTypes())
    if (isObjectTypeIncluded(type) && mgr->isActive(type))
      types.append(type);
  bool ok = true;
  LineList out;
  for (const QString &type : sortedNoCase(types))
  {
    QString base = mgr->parentType(type);
    if (base.isEmpty())
      base = type;
    auto it = byBase.find(utf8(base).toStdString());
    if (it == byBase.end())
    {
      qDebug("%sKxQKestrixMapProducer::createMapInfo() no info found for parent %s of type %s",
             myLogPrefix.c_str(), utf8(base).constData(), utf8(type).constData());
      continue;
    }
    if (it->second->addArgBuilder(&out.lines, type) == KxQArgInfo::ERROR)
    {
      qDebug("%sKxQKestrixMapProducer::createMapInfo() error saving map info for %s",
             myLogPrefix.c_str(), utf8(type).constData());
      ok = false;
    }
  }
  if (auto *feedback = dynamic_cast<KxQMapInfoFeedbackType *>(
          findInfoParser(QStringLiteral("MapInfo"), QStringLiteral("FeedbackType"))))
    feedback->addArgBuilder(&out.lines);
  if (!ok)
  {
    // The type's line would be missing from the file: keep the old file.
    qWarning("KxQKestrixMapProducer::createMapInfo() a type cannot be written; the map is not "
             "saved");
    return false;
  }
  setInfoLines("MapInfo:", &out.lines);
  return true;
}

bool KxQKestrixMapProducer::createCairnInfo(KxQMapData *mapData)
{
  if (!KXQ_ASSERT_TEXT((mapData != nullptr) && (myKestrixMap != nullptr),
                       "(mapData) && (myKestrixMap != NULL)", UNIT))
    return false;
  static const char *const KINDS[] = {"Params",       "PolyPoints",  "PolyPoints3d",
                                      "PolyPointsZ",  "PolyPoses",   "mPruvReadings",
                                      "mPruvCluster", "mPruvIntSet", "GroupMember"};
  const int kindCount = int(sizeof(KINDS) / sizeof(KINDS[0]));
  std::vector<QList<KxQCoordDataSubject *>> subjects(static_cast<size_t>(kindCount));
  KxQMapPrototypeMgr *mgr = mapData->prototypeMgr();
  for (const QString &type : mgr->registeredTypes())
  {
    if (!isObjectTypeIncluded(type))
      continue;
    KxQCoordDataSubject *proto = mgr->subjectPrototype(type);
    if (proto == nullptr)
      continue;
    // Lines not made into objects yet carry nothing written here.
    if (mapData->hasBareDataLines(type) && !proto->hasParams())
      continue;
    QList<KxQCoordDataSubject *> all;
    for (int set = 0; set < KxQMapData::OBJECT_SET_COUNT; ++set)
      all += mapData->objects(type, set);
    if (proto->hasParams())
      subjects[0] += all;
    // Data lines whose parents this save read with their points, while
    // neither the list nor any parent changed since, are not asked again.
    int askFrom = 0;
    const auto read = myImpl->myReadLines.find(type);
    if (read != myImpl->myReadLines.end() &&
        read->second.parentChangeCount == KxQCoordDataSubject::parentChangeCount())
    {
      const QList<KxQCoordDataSubject *> active =
          mapData->objects(type, KxQMapData::ACTIVE_OBJECTS);
      if (active.isSharedWith(read->second.objects))
      {
        subjects[8] += read->second.withParent;
        askFrom = active.size();
      }
    }
    {
      const auto held = holdSubjects(all);
      for (int i = askFrom; i < all.size(); ++i)
      {
        KxQCoordDataSubject *object = all.at(i);
        if (object != nullptr && object->parentObject() != nullptr)
          subjects[8].append(object);
      }
    }
    int kind = -1;
    if (qobject_cast<KxQmPruvIntersectionSetData *>(proto) != nullptr)
      kind = 7;
    else if (qobject_cast<KxQmPruvClusterData *>(proto) != nullptr)
      kind = 6;
    else if (qobject_cast<KxQmPruvRobotReadingsData *>(proto) != nullptr)
      kind = 5;
    else if (qobject_cast<KxQPolyPoseData *>(proto) != nullptr)
      kind = 4;
    else if (qobject_cast<KxQPolyPlusPoseZData *>(proto) != nullptr)
      kind = 3;
    else if (qobject_cast<KxQPoly3dData *>(proto) != nullptr)
      kind = 2;
    else if (qobject_cast<KxQPolyData *>(proto) != nullptr)
      kind = 1;
    if (kind >= 0)
      subjects[size_t(kind)] += all;
  }
  bool ok = true;
  LineList out;
  for (int kind = 0; kind < kindCount; ++kind)
  {
    auto *info = dynamic_cast<KxQCairnInfo *>(
        findTaskBuilder(QStringLiteral("CairnInfo"), QString::fromLatin1(KINDS[kind])));
    if (info == nullptr)
    {
      if (!subjects[size_t(kind)].isEmpty())
      {
        // Data of a kind no descriptor writes would be lost: refuse.
        KXQ_ASSERT_TEXT(false, "cairnInfos[c] != NULL", UNIT);
        ok = false;
      }
      continue;
    }
    for (KxQCoordDataSubject *subject : subjects[size_t(kind)])
      if (info->addArgBuilder(&out.lines, subject) == KxQArgInfo::ERROR)
        ok = false;
  }
  out.lines.sort(
      [](KxArgumentBuilder *a, KxArgumentBuilder *b)
      {
        if (a == nullptr || b == nullptr)
          return a == nullptr && b != nullptr;
        return std::strcmp(a->getFullString(), b->getFullString()) < 0;
      });
  setInfoLines("CairnInfo:", &out.lines);
  if (!ok)
    qWarning("KxQKestrixMapProducer::createCairnInfo() an error occurred while saving the map's "
             "cairn info");
  return ok;
}

bool KxQKestrixMapProducer::createMetaInfo(KxQMapData *mapData)
{
  if (!KXQ_ASSERT_TEXT((mapData != nullptr) && (myKestrixMap != nullptr),
                       "(mapData) && (myKestrixMap != NULL)", UNIT))
    return false;
  auto *scanInfo = dynamic_cast<KxQMetaInfoScan *>(
      findTaskBuilder(QStringLiteral("MetaInfo"), QStringLiteral("Scan")));
  auto *rotationInfo = dynamic_cast<KxQMetaInfo *>(
      findTaskBuilder(QStringLiteral("MetaInfo"), QStringLiteral("Rotation")));
  auto *featureInfo = dynamic_cast<KxQMetaInfo *>(
      findTaskBuilder(QStringLiteral("MetaInfo"), QStringLiteral("Feature")));
  if (!KXQ_ASSERT_TEXT((rotationInfo != nullptr) && (featureInfo != nullptr),
                       "(rotationInfo != NULL) && (featureInfo != NULL)", UNIT))
    return false;
  LineList out;
  bool ok = true;
  KxQMapScanFileInfo record;
  if (scanInfo != nullptr && mapData->hasScanFileInfo() && mapData->scanFileInfo(&record))
    ok = scanInfo->addArgBuilder(&out.lines, record) != KxQArgInfo::ERROR;
  ok = rotationInfo->addArgBuilder(&out.lines, KxQ::toDoubleString(mapData->defaultRotation(), 'g',
                                                                   6)) != KxQArgInfo::ERROR &&
       ok;
  for (const QString &feature : sortedNoCase(mapData->featureList()))
    featureInfo->addArgBuilder(&out.lines, feature);
  setInfoLines("MetaInfo:", &out.lines);
  if (!ok)
    qWarning("KxQKestrixMapProducer::createMetaInfo() an error occurred while saving the map's "
             "meta info");
  return ok;
}

QList<KxQTaskData *> KxQKestrixMapProducer::sortedTasks(KxQTaskListData *taskList)
{
  QList<KxQTaskData *> result;
  if (!KXQ_ASSERT_TEXT(taskList != nullptr, "(taskList != NULL) && (sortedListOut != NULL)", UNIT))
    return result;
  if (taskList->isSorted())
  {
    // By name without case; names equal but for case are all kept.
    for (const QString &name : sortedNoCase(taskList->taskNames()))
    {
      KxQTaskData *task = taskList->findTask(name);
      if (KXQ_ASSERT_TEXT(task != nullptr, "task != NULL", UNIT))
        result.append(task);
    }
    return result;
  }
  for (int i = 0; i < taskList->taskCount(); ++i)
  {
    KxQTaskData *task = taskList->taskAt(i);
    if (KXQ_ASSERT_TEXT(task != nullptr, "task != NULL", UNIT))
      result.append(task);
  }
  return result;
}

bool KxQKestrixMapProducer::processTaskList(KxQTaskListData *taskList,
                                            KxQArgTaskBuilder *listBuilder,
                                            KxQArgTaskBuilder *taskBuilder,
                                            KxQArgTaskBuilder *argBuilder, Lines *lines,
                                            bool skipMacros)
{
  if (!KXQ_ASSERT_TEXT(taskList != nullptr, "taskList != NULL", UNIT))
    return false;
  bool ok = true;
  if (listBuilder != nullptr)
    ok = listBuilder->addArgBuilder(lines, taskList, nullptr, nullptr) != KxQArgInfo::ERROR;
  for (KxQTaskData *task : sortedTasks(taskList))
  {
    if (skipMacros && task->isMacro())
      continue;
    if (!task->isValid())
    {
      // Kept in the model for the user to mend; only the file goes without.
      const bool isGoto = task->taskName() == QLatin1String("goto");
      if (!isGoto)
      {
        qWarning("KxQKestrixMapProducer::processTaskList() %s task %s not saved because it is "
                 "invalid",
                 utf8(taskList->taskListName()).constData(), utf8(task->className()).constData());
        continue;
      }
      KxQMapData *map = mapData();
      if (task->isGoalTask() &&
          (map == nullptr || taskList != map->taskList(KxQMapData::ROBOT_TASK_LIST)))
      {
        qWarning("KxQKestrixMapProducer::processTaskList() %s goal task %s not saved because it "
                 "is invalid",
                 utf8(taskList->taskListName()).constData(), utf8(task->className()).constData());
        continue;
      }
    }
    if (taskBuilder != nullptr)
      ok = taskBuilder->addArgBuilder(lines, taskList, task, nullptr) != KxQArgInfo::ERROR && ok;
    KxQArgModel *model = argBuilder != nullptr ? task->params() : nullptr;
    for (int row = 0; model != nullptr && row < model->rowCount(); ++row)
      ok = writeTaskParams(argBuilder, lines, taskList, task,
                           model->argForIndex(model->index(row, 0))) &&
           ok;
  }
  return ok;
}

bool KxQKestrixMapProducer::writeTaskParams(KxQArgTaskBuilder *argBuilder, Lines *lines,
                                            KxQTaskListData *taskList, KxQTaskData *task,
                                            KxConfigArg *param)
{
  if (!KXQ_ASSERT_TEXT(argBuilder != nullptr, "taskParamInfo != NULL", UNIT) || param == nullptr)
    return false;
  const int r = argBuilder->addArgBuilder(lines, taskList, task, param);
  bool ok = true;
  if (r != KxQArgInfo::NOTHING_DONE && param->isListType())
    if (std::list<KxConfigArg> *children = param->getArgList())
      for (KxConfigArg &child : *children)
        ok = writeTaskParams(argBuilder, lines, taskList, task, &child) && ok;
  return r == KxQArgInfo::ERROR ? false : ok;
}

bool KxQKestrixMapProducer::createTaskInfo(KxQMapData *mapData)
{
  if (!KXQ_ASSERT_TEXT((mapData != nullptr) && (myKestrixMap != nullptr),
                       "(mapData) && (myKestrixMap != NULL)", UNIT))
    return false;
  KxQArgTaskBuilder *taskDesc =
      findTaskBuilder(QStringLiteral("TaskInfo"), QStringLiteral("TaskDesc"));
  KxQArgTaskBuilder *goalDesc =
      findTaskBuilder(QStringLiteral("TaskInfo"), QStringLiteral("GoalTaskDesc"));
  KxQArgTaskBuilder *argDesc =
      findTaskBuilder(QStringLiteral("TaskInfo"), QStringLiteral("ArgDesc"));
  if (!KXQ_ASSERT_TEXT((taskDesc != nullptr) && (goalDesc != nullptr) && (argDesc != nullptr),
                       "(taskDescInfo != NULL) && (goalTaskDescInfo != NULL) && (argDescInfo != "
                       "NULL)",
                       UNIT))
    return false;
  KxQArgTaskBuilderSwitch taskSwitch(taskDesc);
  taskSwitch.addTaskBuilder(goalDesc);
  LineList out;
  const bool ok = processTaskList(mapData->taskList(KxQMapData::ROBOT_TASK_LIST), nullptr,
                                  &taskSwitch, argDesc, &out.lines, false);
  setInfoLines("TaskInfo:", &out.lines);
  if (!ok)
    qWarning("KxQKestrixMapProducer::createTaskInfo() an error occurred while saving the master "
             "task list");
  return ok;
}

bool KxQKestrixMapProducer::createMacroInfo(KxQMapData *mapData)
{
  if (!KXQ_ASSERT_TEXT((mapData != nullptr) && (myKestrixMap != nullptr),
                       "(mapData) && (myKestrixMap != NULL)", UNIT))
    return false;
  KxQArgTaskBuilder *macroDesc =
      findTaskBuilder(QStringLiteral("MacroInfo"), QStringLiteral("MacroDesc"));
  KxQArgTaskBuilder *templateDesc =
      findTaskBuilder(QStringLiteral("MacroInfo"), QStringLiteral("MacroTemplateDesc"));
  KxQArgTaskBuilder *argDesc =
      findTaskBuilder(QStringLiteral("MacroInfo"), QStringLiteral("ArgDesc"));
  if (!KXQ_ASSERT_TEXT((macroDesc != nullptr) && (templateDesc != nullptr) && (argDesc != nullptr),
                       "(macroDescInfo != NULL) && (macroTemplateDescInfo != NULL) && "
                       "(argDescInfo != NULL)",
                       UNIT))
    return false;
  KxQArgTaskBuilderSwitch taskSwitch(macroDesc);
  taskSwitch.addTaskBuilder(templateDesc);
  LineList out;
  const bool ok = processTaskList(mapData->taskList(KxQMapData::MACRO_TASK_LIST), nullptr,
                                  &taskSwitch, argDesc, &out.lines, false);
  setInfoLines("MacroInfo:", &out.lines);
  if (!ok)
    qWarning("KxQKestrixMapProducer::createMacroInfo() an error occurred while saving the master "
             "task list");
  return ok;
}

bool KxQKestrixMapProducer::createRouteInfo(KxQMapData *mapData)
{
  if (!KXQ_ASSERT_TEXT((mapData != nullptr) && (myKestrixMap != nullptr),
                       "(mapData) && (myKestrixMap != NULL)", UNIT))
    return false;
  const QString type = QStringLiteral("RouteInfo");
  KxQArgTaskBuilder *routeInfo = findTaskBuilder(type, QStringLiteral("Route"));
  KxQArgTaskBuilder *macroAssoc = findTaskBuilder(type, QStringLiteral("Macro"));
  KxQArgTaskBuilder *templateAssoc = findTaskBuilder(type, QStringLiteral("MacroTemplate"));
  KxQArgTaskBuilder *taskInfo = findTaskBuilder(type, QStringLiteral("Task"));
  KxQArgTaskBuilder *goalTaskInfo = findTaskBuilder(type, QStringLiteral("GoalTask"));
  KxQArgTaskBuilder *macroTaskInfo = findTaskBuilder(type, QStringLiteral("MacroTask"));
  if (!KXQ_ASSERT_TEXT((routeInfo != nullptr) && (macroAssoc != nullptr) &&
                           (templateAssoc != nullptr) && (taskInfo != nullptr) &&
                           (goalTaskInfo != nullptr) && (macroTaskInfo != nullptr),
                       "(routeInfo != NULL) && (macroAssocInfo != NULL) && "
                       "(macroWithParamsAssocInfo != NULL) && (taskInfo != NULL) && "
                       "(goalTaskInfo != NULL) && (macroTaskInfo != NULL)",
                       UNIT))
    return false;
  KxQArgTaskBuilderSequence goalSequence;
  goalSequence.addTaskBuilder(goalTaskInfo);
  for (int i = 0; i < 4; ++i)
  {
    const char *keyword = KxQRouteInfoGoalAttr::keywordForTaskListType(i);
    if (KxQArgTaskBuilder *attr = findTaskBuilder(type, QString::fromLatin1(keyword)))
      goalSequence.addTaskBuilder(attr);
    else
      qDebug("%sKxQKestrixMapProducer::createRouteInfo() could not find goal attr #%i = %s",
             myLogPrefix.c_str(), i, keyword);
    if (i == 1)
    {
      if (KxQArgTaskBuilder *go = findTaskBuilder(type, QStringLiteral("_goto")))
        goalSequence.addTaskBuilder(go);
      else
        qDebug("%sKxQKestrixMapProducer::createRouteInfo() could not find goto builder",
               myLogPrefix.c_str());
    }
  }
  KxQArgTaskBuilderSwitch taskSwitch(taskInfo);
  taskSwitch.addTaskBuilder(&goalSequence);
  taskSwitch.addTaskBuilder(macroTaskInfo);
  LineList out;
  bool ok = true;
  if (KxQTaskListData *special = mapData->taskList(KxQMapData::SPECIAL_TASK_LIST))
    for (int i = 0; i < 2; ++i)
    {
      KxQTaskData *parent = special->taskAt(i);
      if (!KXQ_ASSERT_TEXT((parent != nullptr) && (parent->taskListCount() > 0),
                           "(parentTask != NULL) && (parentTask->taskListCount() > 0)", UNIT))
        continue;
      const QString keyword =
          QString::fromLatin1(KxQRouteInfoEveryTaskList::everyTaskListKeyword(i));
      KxQArgTaskBuilder *every = findTaskBuilder(type, keyword);
      if (!KXQ_ASSERT_TEXT(every != nullptr, "everyAssocInfo != NULL", UNIT))
      {
        ok = false;
        continue;
      }
      ok = processTaskList(parent->taskList(0), every, &taskSwitch, nullptr, &out.lines, false) &&
           ok;
    }
  KxQMapPrototypeMgr *mgr = mapData->prototypeMgr();
  QStringList types = mgr->registeredTypes() + mgr->inactiveTypes();
  types.sort(Qt::CaseSensitive);
  types.removeDuplicates();
  for (const QString &objectType : types)
  {
    if (!isObjectTypeIncluded(objectType) || mapData->hasBareDataLines(objectType))
      continue;
    QList<KxQCoordDataSubject *> objects;
    for (int set = 0; set < KxQMapData::OBJECT_SET_COUNT; ++set)
    {
      const QList<KxQCoordDataSubject *> inSet = mapData->objects(objectType, set);
      if (!inSet.isEmpty() && inSet.first() != nullptr && inSet.first()->taskListCount() > 0)
        objects += inSet;
    }
    // By tag, each read once (the map is locked, no tag changes meanwhile);
    // only those with a task to write are ordered: most objects have none,
    // and those without a task model are not even read.
    std::vector<std::pair<QString, KxQCoordDataSubject *>> byTag;
    {
      const auto held = holdSubjects(objects);
      const QList<KxQCoordDataSubject *> withModel = KxQCoordDataSubject::withTaskModel(objects);
      for (KxQCoordDataSubject *object : withModel)
        if (object == nullptr || hasTaskToWrite(object))
          byTag.emplace_back(object != nullptr ? object->tag() : QString(), object);
    }
    std::stable_sort(byTag.begin(), byTag.end(),
                     [](const std::pair<QString, KxQCoordDataSubject *> &a,
                        const std::pair<QString, KxQCoordDataSubject *> &b)
                     {
                       if (a.second == nullptr || b.second == nullptr)
                         return a.second == nullptr && b.second != nullptr;
                       return a.first.compare(b.first, Qt::CaseSensitive) < 0;
                     });
    for (const auto &tagged : byTag)
    {
      KxQCoordDataSubject *object = tagged.second;
      if (!KXQ_ASSERT_TEXT(object != nullptr, "coordData != NULL", UNIT))
      {
        ok = false;
        continue;
      }
      for (int i = 0; i < object->taskListCount(); ++i)
      {
        if (object->isTaskListEmpty(i))
          continue;
        const QString keyword = object->taskListId(i);
        KxQArgTaskBuilder *assoc = keyword.isEmpty() ? nullptr : findTaskBuilder(type, keyword);
        if (!KXQ_ASSERT_TEXT(assoc != nullptr, "coordAssocInfo != NULL", UNIT) ||
            !processTaskList(object->taskList(i), assoc, &taskSwitch, nullptr, &out.lines, false))
        {
          qDebug() << "KxQKestrixMapProducer::createRouteInfo()"
                   << "error processing task list for coordData" << object->tag();
          ok = false;
        }
      }
    }
  }
  if (!hasTypeFilter())
  {
    if (KxQTaskListData *macros = mapData->taskList(KxQMapData::MACRO_TASK_LIST))
      for (KxQTaskData *macro : sortedTasks(macros))
      {
        if (!KXQ_ASSERT_TEXT(macro->taskListCount() > 0,
                             "(parentTask != NULL) && (parentTask->taskListCount() > 0)", UNIT))
        {
          ok = false;
          continue;
        }
        const bool withParams = macro->hasParams();
        if (!processTaskList(macro->taskList(0), withParams ? templateAssoc : macroAssoc,
                             &taskSwitch, nullptr, &out.lines, false))
        {
          qDebug() << "KxQKestrixMapProducer::createRouteInfo()"
                   << (withParams ? "error processing task list for macro with params"
                                  : "error processing task list for macro")
                   << macro->taskName();
          ok = false;
        }
      }
    KxQTaskListData *routes = mapData->taskList(KxQMapData::ROUTE_LIST);
    if (!KXQ_ASSERT_TEXT(routes != nullptr, "routeListData != NULL", UNIT))
      return false;
    for (KxQTaskData *route : sortedTasks(routes))
    {
      if (!KXQ_ASSERT_TEXT(route->taskListCount() > 0,
                           "(route != NULL) && (route->taskListCount() > 0)", UNIT))
        continue;
      if (!processTaskList(route->taskList(0), routeInfo, &taskSwitch, nullptr, &out.lines, false))
      {
        qDebug() << "KxQKestrixMapProducer::createRouteInfo()"
                 << "error processing task list for route" << route->taskName();
        ok = false;
      }
    }
  }
  setInfoLines("RouteInfo:", &out.lines);
  if (!ok)
    qWarning("KxQKestrixMapProducer::createRouteInfo() an error occurred while saving the route "
             "list");
  return ok;
}
