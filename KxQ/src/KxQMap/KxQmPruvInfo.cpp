// Type and object data lines of ceiling-light maps: clusters, intersection
// sets and robot readings.

#include "KxQMap/KxQmPruvCairnInfoCluster.h"
#include "KxQMap/KxQmPruvCairnInfoIntersectionSet.h"
#include "KxQMap/KxQmPruvCairnInfoRobotReadings.h"
#include "KxQMap/KxQmPruvMapInfoCluster.h"
#include "KxQMap/KxQmPruvMapInfoIntersectionSet.h"
#include "KxQMap/KxQmPruvMapInfoRobotReadings.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQmPruvIntersectionSetData.h"
#include "KxQCore/KxQmPruvRobotReadingsData.h"
#include "KxQMap/KxQmPruvClusterData.h"

#include "config/KxArgumentBuilder.h"

#include <QCoreApplication>
#include <QtDebug>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
const char *UNIT = "KxQMap/KxQmPruvCairnInfo";

// Coordinates go out as whole millimetres in full, the form the readers
// take back.
std::string wholeNumber(double value)
{
  return std::to_string(std::llround(value));
}
} // namespace

KxQmPruvMapInfoCluster::KxQmPruvMapInfoCluster(const char *parentType, KxQMapData *mapData,
                                               const char *keyword, const char *infoType)
    : KxQMapInfoLocation3d(parentType, mapData, keyword, infoType)
{
  setDefaultParamText(QStringLiteral("Heading"), "None");
  setDefaultParamInt(QStringLiteral("IsShowName"), 0);
}

KxQCoordDataSubject *KxQmPruvMapInfoCluster::createSubjectPrototype()
{
  auto *cluster = new KxQmPruvClusterData();
  cluster->setTag(QCoreApplication::translate("KxQmPruvClusterData", "%1")
                      .arg(getParam(QStringLiteral("Name"))));
  setTaskListInfo(cluster, false);
  return cluster;
}

KxQmPruvMapInfoIntersectionSet::KxQmPruvMapInfoIntersectionSet(const char *parentType,
                                                               KxQMapData *mapData,
                                                               const char *keyword,
                                                               const char *infoType)
    : KxQMapInfoPoly3d(parentType, mapData, keyword, infoType)
{
  setDefaultParamText(QStringLiteral("Shape"), "polyDots");
}

KxQCoordDataSubject *KxQmPruvMapInfoIntersectionSet::createSubjectPrototype()
{
  return finishSubject(new KxQmPruvIntersectionSetData());
}

KxQmPruvMapInfoRobotReadings::KxQmPruvMapInfoRobotReadings(const char *parentType,
                                                           KxQMapData *mapData, const char *keyword,
                                                           const char *infoType)
    : KxQMapInfoPolyPlusPoseZ(parentType, mapData, keyword, infoType)
{
  setDefaultParamText(QStringLiteral("Shape"), "polySpokesPlusPose");
}

KxQCoordDataSubject *KxQmPruvMapInfoRobotReadings::createSubjectPrototype()
{
  const bool excluded =
      getParam(QStringLiteral("Name")).contains(QLatin1String("Excluded"), Qt::CaseInsensitive);
  return finishSubject(new KxQmPruvRobotReadingsData(-1, excluded));
}

// ---------------------------------------------------------------------------
KxQmPruvCairnInfoCluster::KxQmPruvCairnInfoCluster(KxQMapData *mapData, const char *keyword,
                                                   const char *infoType)
    : KxQCairnInfo(mapData, keyword, infoType)
{
}

int KxQmPruvCairnInfoCluster::process(KxArgumentBuilder *args)
{
  if (!KXQ_ASSERT_TEXT((args != nullptr) && (args->getArgc() >= 3),
                       "(args != NULL) && (args->getArgc() >= 3)", UNIT))
    return ERROR;
  const QString tag = argTag(args);
  if (!KXQ_ASSERT_TEXT(!tag.isEmpty(), "!KxQ::isStringEmpty(mapObjectName)", UNIT))
    return ERROR;
  KxQCoordDataSubject *object = findObjectByTag(tag);
  if (object == nullptr)
  {
    qWarning("KxQmPruvCairnInfoCluster::process() error finding object %s ",
             tag.toUtf8().constData());
    return ERROR;
  }
  auto *cluster = dynamic_cast<KxQmPruvClusterData *>(object);
  if (!KXQ_ASSERT_TEXT(cluster != nullptr, "clusterData != NULL", UNIT))
    return ERROR;
  bool ok = true;
  bool converted = false;
  const int id = args->getArgInt(2, &converted);
  ok = ok && converted;
  const int z = args->getArgInt(3, &converted);
  ok = ok && converted;
  const double density = args->getArgDouble(4, &converted);
  ok = ok && converted;
  const int sourceCount = args->getArgInt(5, &converted);
  ok = ok && converted && KXQ_ASSERT_TEXT(sourceCount >= 0, "sourceCount >= 0", UNIT);
  const int setCount = args->getArgInt(6, &converted);
  ok = ok && converted && KXQ_ASSERT_TEXT(setCount >= 0, "intSetCount >= 0", UNIT);
  std::vector<int> sources;
  std::vector<int> sets;
  ok = ok && readInts(args, 7, size_t(sourceCount), &sources) &&
       readInts(args, 7 + size_t(sourceCount), size_t(setCount), &sets);
  if (!ok)
    return ERROR;
  cluster->setPose3d(cluster->x(), cluster->y(), z, cluster->heading());
  cluster->setClusterId(id);
  cluster->setDensity(density);
  cluster->setSourceReadings(sources);
  cluster->setIntersectionSets(sets);
  return DONE;
}

int KxQmPruvCairnInfoCluster::addArgBuilder(Lines *lines, KxQCoordDataSubject *mapObject)
{
  if (!canWrite(lines, mapObject))
    return NOTHING_DONE;
  auto *cluster = dynamic_cast<KxQmPruvClusterData *>(mapObject);
  if (!KXQ_ASSERT_TEXT(cluster != nullptr, "clusterData != NULL", UNIT))
    return NOTHING_DONE;
  std::unique_ptr<KxArgumentBuilder> builder(startLine(mapObject));
  const std::vector<int> sources = cluster->sourceReadings();
  const std::vector<int> sets = cluster->intersectionSets();
  std::string text = std::to_string(cluster->clusterId()) + " " + std::to_string(cluster->z()) +
                     " " + QString::number(cluster->density(), 'g', 6).toStdString() + " " +
                     std::to_string(sources.size()) + " " + std::to_string(sets.size());
  for (int n : sources)
    text += " " + std::to_string(n);
  for (int n : sets)
    text += " " + std::to_string(n);
  builder->addPlain(text.c_str());
  lines->push_back(builder.release());
  return DONE;
}

// ---------------------------------------------------------------------------
KxQmPruvCairnInfoIntersectionSet::KxQmPruvCairnInfoIntersectionSet(KxQMapData *mapData,
                                                                   const char *keyword,
                                                                   const char *infoType)
    : KxQCairnInfoPolyPoints3d(mapData, keyword, infoType)
{
}

namespace
{
/// N, S1 and S2 of an "mPruvIntSet" line (arguments 3 to 5); false when one
/// does not convert or is negative.
bool readCounts(KxArgumentBuilder *args, int *n, int *s1, int *s2)
{
  bool a = false;
  bool b = false;
  bool c = false;
  *n = args->getArgInt(3, &a);
  *s1 = args->getArgInt(4, &b);
  *s2 = args->getArgInt(5, &c);
  if (!a || !b || !c)
    return false;
  return KXQ_ASSERT_TEXT((*n >= 0) && (*s1 >= 0) && (*s2 >= 0),
                         "(pointCount >= 0) && (sources1Count >= 0) && (sources2Count >= 0)", UNIT);
}
} // namespace

int KxQmPruvCairnInfoIntersectionSet::process(KxArgumentBuilder *args)
{
  if (!KXQ_ASSERT_TEXT((args != nullptr) && (args->getArgc() >= 3),
                       "(args != NULL) && (args->getArgc() >= 3)", UNIT))
    return ERROR;
  const QString tag = argTag(args);
  if (!KXQ_ASSERT_TEXT(!tag.isEmpty(), "!KxQ::isStringEmpty(mapObjectName)", UNIT))
    return ERROR;
  KxQCoordDataSubject *object = findObjectByTag(tag, QStringLiteral("mPruvIntSet"));
  if (!KXQ_ASSERT_TEXT(object != nullptr, "coordSubject != NULL", UNIT))
    return ERROR;
  auto *set = dynamic_cast<KxQmPruvIntersectionSetData *>(object);
  if (!KXQ_ASSERT_TEXT(set != nullptr, "intSetData != NULL", UNIT))
    return ERROR;
  bool converted = false;
  const int number = args->getArgInt(2, &converted);
  int n = 0;
  int s1 = 0;
  int s2 = 0;
  if (!converted || !readCounts(args, &n, &s1, &s2))
    return ERROR;
  std::vector<int> values;
  if (!readInts(args, 6, size_t(n) * 3, &values))
    return ERROR;
  std::vector<QVector3D> points;
  points.reserve(size_t(n));
  for (size_t i = 0; i < size_t(n); ++i)
    points.emplace_back(float(values[3 * i]), float(values[3 * i + 1]), float(values[3 * i + 2]));
  KxQmPruvIntersectionSetData::SourceReadings lists[2];
  size_t index = 6 + size_t(n) * 3;
  const int counts[2] = {s1, s2};
  for (int list = 0; list < 2; ++list)
    for (int i = 0; i < counts[list]; ++i, index += 2)
    {
      bool a = false;
      bool b = false;
      const int reading = args->getArgInt(index, &a);
      const int at = args->getArgInt(index + 1, &b);
      if (!a || !b)
      {
        qDebug("KxQmPruvCairnInfoIntersectionSet::process() error adding robot reading source = "
               "%i argIndex = %i",
               list, int(index));
        return ERROR;
      }
      lists[list].emplace_back(reading, at);
    }
  // Sources that do not fit the points would leave the set as it was.
  if (!set->setPoints3d(points, lists[0], lists[1]))
  {
    qWarning("KxQmPruvCairnInfoIntersectionSet::process() %s: %i points with %i and %i sources",
             tag.toUtf8().constData(), n, s1, s2);
    return ERROR;
  }
  set->setNumber(number);
  set->setInitialized(true);
  return DONE;
}

int KxQmPruvCairnInfoIntersectionSet::copyArgs(const QTransform &transform,
                                               KxArgumentBuilder *argsIn,
                                               KxArgumentBuilder *argsOut)
{
  const int started = startCopy(transform, argsIn, argsOut);
  if (started != NOTHING_DONE)
    return started;
  int n = 0;
  int s1 = 0;
  int s2 = 0;
  if (!readCounts(argsIn, &n, &s1, &s2))
    return ERROR;
  std::vector<int> values;
  if (!readInts(argsIn, 6, size_t(n) * 3, &values))
    return ERROR;
  for (size_t i = 0; i < 6; ++i)
    argsOut->addPlain(argsIn->getArg(i));
  for (size_t i = 0; i < size_t(n); ++i)
  {
    const QPoint p = transform.map(QPoint(values[3 * i], values[3 * i + 1]));
    argsOut->addPlain(QStringLiteral("%1 %2 %3")
                          .arg(p.x())
                          .arg(p.y())
                          .arg(values[3 * i + 2])
                          .toUtf8()
                          .constData());
  }
  for (size_t i = 6 + size_t(n) * 3; i < argsIn->getArgc(); ++i)
    argsOut->addPlain(argsIn->getArg(i));
  return DONE;
}

int KxQmPruvCairnInfoIntersectionSet::addArgBuilder(Lines *lines, KxQCoordDataSubject *mapObject)
{
  if (!canWrite(lines, mapObject))
    return NOTHING_DONE;
  auto *set = dynamic_cast<KxQmPruvIntersectionSetData *>(mapObject);
  if (!KXQ_ASSERT_TEXT(set != nullptr, "intSetData != NULL", UNIT))
    return NOTHING_DONE;
  std::unique_ptr<KxArgumentBuilder> builder(startLine(mapObject));
  const std::vector<QVector3D> points = set->points3d();
  const KxQmPruvIntersectionSetData::SourceReadings first = set->sourceReadings1();
  const KxQmPruvIntersectionSetData::SourceReadings second = set->sourceReadings2();
  std::string text = std::to_string(set->number()) + " " + std::to_string(points.size()) + " " +
                     std::to_string(first.size()) + " " + std::to_string(second.size());
  for (const QVector3D &p : points)
    text += " " + wholeNumber(p.x()) + " " + wholeNumber(p.y()) + " " + wholeNumber(p.z());
  for (const auto *list : {&first, &second})
    for (const auto &source : *list)
      text += " " + std::to_string(source.myReadingNumber) + " " + std::to_string(source.myIndex);
  builder->addPlain(text.c_str());
  lines->push_back(builder.release());
  return DONE;
}

// ---------------------------------------------------------------------------
KxQmPruvCairnInfoRobotReadings::KxQmPruvCairnInfoRobotReadings(KxQMapData *mapData,
                                                               const char *keyword,
                                                               const char *infoType)
    : KxQCairnInfoPolyPointsZ(mapData, keyword, infoType)
{
}
