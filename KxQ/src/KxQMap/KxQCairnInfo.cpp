#include "KxQMap/KxQCairnInfo.h"
#include "KxQMap/KxQCairnInfoGroupMember.h"
#include "KxQMap/KxQCairnInfoParams.h"
#include "KxQMap/KxQCairnInfoPolyPoints.h"
#include "KxQMap/KxQCairnInfoPolyPoints3d.h"
#include "KxQMap/KxQCairnInfoPolyPointsZ.h"

#include "KxQCore/KxQCoordDataSubject.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPoly3dData.h"
#include "KxQCore/KxQPolyData.h"
#include "KxQCore/KxQPolyPlusPoseData.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapPrototypeMgr.h"

#include "config/KxArgumentBuilder.h"

#include <QPolygon>
#include <QtDebug>

#include <cmath>
#include <memory>

namespace
{
const char *UNIT = "KxQMap/KxQCairnInfo";

// Coordinates go out as whole millimetres in full, the form the readers
// take back (no exponent, no fraction).
QString wholeText(double value)
{
  return QString::number(static_cast<long long>(std::llround(value)));
}

bool pointCountOk(int count)
{
  return KXQ_ASSERT_TEXT(count >= 0, "pointCount >= 0", UNIT);
}
} // namespace

// ---------------------------------------------------------------------------
KxQCairnInfo::KxQCairnInfo(KxQMapData *mapData, const char *keyword, const char *infoType)
    : KxQArgInfo(mapData, keyword, infoType)
{
}

bool KxQCairnInfo::processParams()
{
  return false;
}

int KxQCairnInfo::copyArgs(const QTransform &, KxArgumentBuilder *argsIn,
                           KxArgumentBuilder *argsOut)
{
  if (!KXQ_ASSERT_TEXT((argsIn != nullptr) && (argsOut != nullptr),
                       "(argsIn != NULL) && (argsOut != NULL)", UNIT))
    return ERROR;
  *argsOut = *argsIn;
  return DONE;
}

QString KxQCairnInfo::argTag(KxArgumentBuilder *args)
{
  if (args == nullptr || args->getArgc() < 2)
    return QString();
  return unquote(QString::fromUtf8(args->getArg(1)), QLatin1Char('"'));
}

KxQCoordDataSubject *KxQCairnInfo::findObjectByTag(const QString &tag, const QString &type)
{
  if (myMapData == nullptr)
    return nullptr;
  for (int set = 0; set <= 2; ++set)
  {
    KxQCoordDataSubject *object = myMapData->findObject(tag, set, true, type);
    if (object != nullptr)
      return object;
  }
  return nullptr;
}

KxQCoordDataSubject *KxQCairnInfo::lineObject(KxArgumentBuilder *args, int minArgs,
                                              const char *argsText)
{
  if (!KXQ_ASSERT_TEXT((args != nullptr) && (args->getArgc() >= size_t(minArgs)), argsText, UNIT))
    return nullptr;
  const QString tag = argTag(args);
  if (!KXQ_ASSERT_TEXT(!tag.isEmpty(), "!KxQ::isStringEmpty(mapObjectName)", UNIT))
    return nullptr;
  KxQCoordDataSubject *object = findObjectByTag(tag);
  KXQ_ASSERT_TEXT(object != nullptr, "coordSubject != NULL", UNIT);
  return object;
}

bool KxQCairnInfo::canWrite(Lines *lines, KxQCoordDataSubject *mapObject)
{
  if (!KXQ_ASSERT_TEXT(mapObject != nullptr, "coordData != NULL", UNIT))
    return false;
  if (!KXQ_ASSERT_TEXT(mapData() != nullptr, "mapData() != NULL", UNIT))
    return false;
  return lines != nullptr;
}

KxArgumentBuilder *KxQCairnInfo::startLine(KxQCoordDataSubject *mapObject)
{
  KxArgumentBuilder *builder = createArgumentBuilder();
  addKeyword(builder);
  // The tag in double quotes, made without a format pass.
  const QByteArray tag = mapObject->tag().toUtf8();
  QByteArray quoted;
  quoted.reserve(tag.size() + 2);
  quoted.append('"').append(tag).append('"');
  builder->addPlain(quoted.constData());
  return builder;
}

bool KxQCairnInfo::readPointInts(KxArgumentBuilder *args, size_t countIndex, size_t width,
                                 std::vector<int> *out)
{
  bool ok = false;
  const int count = args->getArgInt(countIndex, &ok);
  if (!ok || !pointCountOk(count))
    return false;
  return readInts(args, countIndex + 1, size_t(count) * width, out);
}

int KxQCairnInfo::startCopy(const QTransform &transform, KxArgumentBuilder *argsIn,
                            KxArgumentBuilder *argsOut)
{
  if (!KXQ_ASSERT_TEXT((argsIn != nullptr) && (argsOut != nullptr),
                       "(argsIn != NULL) && (argsOut != NULL)", UNIT))
    return ERROR;
  if (transform.isIdentity())
  {
    *argsOut = *argsIn;
    return DONE;
  }
  if (!KXQ_ASSERT_TEXT(argsIn->getArgc() >= 3, "(argsIn != NULL) && (argsIn->getArgc() >= 3)",
                       UNIT) ||
      argTag(argsIn).isEmpty())
    return ERROR;
  return NOTHING_DONE;
}

bool KxQCairnInfo::readInts(KxArgumentBuilder *args, size_t first, size_t count,
                            std::vector<int> *out)
{
  out->clear();
  out->reserve(count);
  for (size_t i = 0; i < count; ++i)
  {
    bool ok = false;
    const int value = args->getArgInt(first + i, &ok);
    if (!ok)
      return false;
    out->push_back(value);
  }
  return true;
}

// ---------------------------------------------------------------------------
KxQCairnInfoParams::KxQCairnInfoParams(KxQMapData *mapData, const char *keyword,
                                       const char *infoType)
    : KxQCairnInfo(mapData, keyword, infoType)
{
}

int KxQCairnInfoParams::process(KxArgumentBuilder *args)
{
  KxQCoordDataSubject *object = lineObject(args, 2, "(args != NULL) && (args->getArgc() >= 2)");
  if (object == nullptr)
    return ERROR;
  return myHelper.parseParams(object, object->tag(), args, 2) ? DONE : ERROR;
}

int KxQCairnInfoParams::addArgBuilder(Lines *lines, KxQCoordDataSubject *mapObject)
{
  if (!canWrite(lines, mapObject))
    return NOTHING_DONE;
  std::unique_ptr<KxArgumentBuilder> builder(startLine(mapObject));
  if (mapObject->params() != nullptr &&
      !myHelper.addParamsToBuilder(mapObject, nullptr, builder.get()))
  {
    qWarning("KxQCairnInfoParams::addArgBuilder() error saving map object %s",
             qPrintable(mapObject->tag()));
    return ERROR;
  }
  lines->push_back(builder.release());
  return DONE;
}

// ---------------------------------------------------------------------------
KxQCairnInfoGroupMember::KxQCairnInfoGroupMember(KxQMapData *mapData, const char *keyword,
                                                 const char *infoType)
    : KxQCairnInfo(mapData, keyword, infoType)
{
}

int KxQCairnInfoGroupMember::process(KxArgumentBuilder *args)
{
  if (!KXQ_ASSERT_TEXT((args != nullptr) && (args->getArgc() >= 5),
                       "(args != NULL) && (args->getArgc() >= 5)", UNIT))
    return ERROR;
  const QChar quote(QLatin1Char('"'));
  const QString childName = unquote(QString::fromUtf8(args->getArg(1)), quote);
  const QString childType = unquote(QString::fromUtf8(args->getArg(2)), quote);
  const QString parentName = unquote(QString::fromUtf8(args->getArg(3)), quote);
  const QString paramName = unquote(QString::fromUtf8(args->getArg(4)), quote);
  if (!KXQ_ASSERT_TEXT(!childName.isEmpty(), "!KxQ::isStringEmpty(childObjectName)", UNIT) ||
      !KXQ_ASSERT_TEXT(!childType.isEmpty(), "!KxQ::isStringEmpty(childObjectType)", UNIT) ||
      !KXQ_ASSERT_TEXT(!parentName.isEmpty(), "!KxQ::isStringEmpty(parentObjectName)", UNIT) ||
      !KXQ_ASSERT_TEXT(!paramName.isEmpty(), "!KxQ::isStringEmpty(parentParamName)", UNIT))
    return ERROR;
  KxQCoordDataSubject *child = findObjectByTag(childName);
  if (!KXQ_ASSERT_TEXT(child != nullptr, "childSubject != NULL", UNIT))
    return ERROR;
  if (!KXQ_ASSERT_TEXT(child->type() == childType, "childSubject->type() == childObjectType", UNIT))
    return ERROR;
  KxQCoordDataSubject *parent = findObjectByTag(parentName);
  if (parent == nullptr && myMapData != nullptr)
    parent = myMapData->prototypeMgr()->subjectPrototype(parentName);
  if (parent != nullptr)
    parent->addChildObject(paramName, child);
  child->setParentObjectTags(parentName, paramName);
  return DONE;
}

int KxQCairnInfoGroupMember::addArgBuilder(Lines *lines, KxQCoordDataSubject *mapObject)
{
  if (!canWrite(lines, mapObject) || mapObject->parentObject() == nullptr)
    return NOTHING_DONE;
  std::unique_ptr<KxArgumentBuilder> builder(startLine(mapObject));
  for (const QString &text :
       {mapObject->type(), mapObject->parentObjectTag(), mapObject->parentParamName()})
    builder->addPlain(QStringLiteral("\"%1\"").arg(text).toUtf8().constData());
  lines->push_back(builder.release());
  return DONE;
}

// ---------------------------------------------------------------------------
KxQCairnInfoPolyPoints::KxQCairnInfoPolyPoints(KxQMapData *mapData, const char *keyword,
                                               const char *infoType)
    : KxQCairnInfo(mapData, keyword, infoType)
{
}

int KxQCairnInfoPolyPoints::pointCountIndex()
{
  return 2;
}

bool KxQCairnInfoPolyPoints::readExtraArgs(KxArgumentBuilder *, KxQPolyData *)
{
  return true;
}

bool KxQCairnInfoPolyPoints::writeExtraArgs(KxArgumentBuilder *, KxQPolyData *)
{
  return true;
}

int KxQCairnInfoPolyPoints::process(KxArgumentBuilder *args)
{
  KxQCoordDataSubject *object = lineObject(args, 3, "(args != NULL) && (args->getArgc() >= 3)");
  if (object == nullptr)
    return ERROR;
  auto *polyData = dynamic_cast<KxQPolyData *>(object);
  if (!KXQ_ASSERT_TEXT(polyData != nullptr, "polyData != NULL", UNIT))
    return ERROR;
  if (!readExtraArgs(args, polyData))
    return ERROR;
  std::vector<int> values;
  if (!readPointInts(args, size_t(pointCountIndex()), 2, &values))
    return ERROR;
  const int count = int(values.size() / 2);
  QVector<QPoint> points;
  points.reserve(count);
  for (int i = 0; i < count; ++i)
    points.append(QPoint(values[size_t(2 * i)], values[size_t(2 * i + 1)]));
  polyData->setPoints(points);
  polyData->setInitialized(true);
  return DONE;
}

int KxQCairnInfoPolyPoints::copyArgs(const QTransform &transform, KxArgumentBuilder *argsIn,
                                     KxArgumentBuilder *argsOut)
{
  const int started = startCopy(transform, argsIn, argsOut);
  if (started != NOTHING_DONE)
    return started;
  const size_t countIndex = size_t(pointCountIndex());
  std::vector<int> values;
  if (!readPointInts(argsIn, countIndex, 2, &values))
    return ERROR;
  const int count = int(values.size() / 2);
  QPolygon polygon;
  for (int i = 0; i < count; ++i)
    polygon.append(QPoint(values[size_t(2 * i)], values[size_t(2 * i + 1)]));
  polygon = transform.map(polygon);
  for (size_t i = 0; i <= countIndex; ++i)
    argsOut->addPlain(argsIn->getArg(i));
  for (const QPoint &p : polygon)
    argsOut->addPlain(QStringLiteral("%1 %2").arg(p.x()).arg(p.y()).toUtf8().constData());
  return DONE;
}

int KxQCairnInfoPolyPoints::addArgBuilder(Lines *lines, KxQCoordDataSubject *mapObject)
{
  if (!canWrite(lines, mapObject))
    return NOTHING_DONE;
  auto *polyData = dynamic_cast<KxQPolyData *>(mapObject);
  if (!KXQ_ASSERT_TEXT(polyData != nullptr, "polyData != NULL", UNIT))
    return NOTHING_DONE;
  std::unique_ptr<KxArgumentBuilder> builder(startLine(mapObject));
  if (!writeExtraArgs(builder.get(), polyData))
    return NOTHING_DONE;
  const QPolygon points = polyData->points();
  std::string text = std::to_string(points.size());
  for (const QPoint &p : points)
  {
    text += ' ';
    text += std::to_string(p.x());
    text += ' ';
    text += std::to_string(p.y());
  }
  builder->addPlain(text.c_str());
  lines->push_back(builder.release());
  return DONE;
}

// ---------------------------------------------------------------------------
KxQCairnInfoPolyPointsZ::KxQCairnInfoPolyPointsZ(KxQMapData *mapData, const char *keyword,
                                                 const char *infoType)
    : KxQCairnInfoPolyPoints(mapData, keyword, infoType)
{
}

int KxQCairnInfoPolyPointsZ::pointCountIndex()
{
  return 3;
}

bool KxQCairnInfoPolyPointsZ::readExtraArgs(KxArgumentBuilder *args, KxQPolyData *polyData)
{
  auto *pzData = dynamic_cast<KxQPolyPlusPoseZData *>(polyData);
  if (!KXQ_ASSERT_TEXT(pzData != nullptr, "pzData != NULL", UNIT))
    return false;
  bool ok = false;
  const int z = args->getArgInt(2, &ok);
  if (!ok)
    return false;
  pzData->setZ(z);
  return true;
}

bool KxQCairnInfoPolyPointsZ::writeExtraArgs(KxArgumentBuilder *builder, KxQPolyData *polyData)
{
  auto *pzData = dynamic_cast<KxQPolyPlusPoseZData *>(polyData);
  if (!KXQ_ASSERT_TEXT(pzData != nullptr, "pzData != NULL", UNIT) ||
      !KXQ_ASSERT_TEXT(builder != nullptr, "builder != NULL", UNIT))
    return false;
  builder->addPlain(wholeText(pzData->z()).toUtf8().constData());
  return true;
}

// ---------------------------------------------------------------------------
KxQCairnInfoPolyPoints3d::KxQCairnInfoPolyPoints3d(KxQMapData *mapData, const char *keyword,
                                                   const char *infoType)
    : KxQCairnInfo(mapData, keyword, infoType)
{
}

int KxQCairnInfoPolyPoints3d::pointCountIndex()
{
  return 2;
}

bool KxQCairnInfoPolyPoints3d::readExtraArgs(KxArgumentBuilder *, KxQPolyData *)
{
  return true;
}

bool KxQCairnInfoPolyPoints3d::writeExtraArgs(KxArgumentBuilder *, KxQPolyData *)
{
  return true;
}

int KxQCairnInfoPolyPoints3d::process(KxArgumentBuilder *args)
{
  KxQCoordDataSubject *object = lineObject(args, 3, "(args != NULL) && (args->getArgc() >= 3)");
  if (object == nullptr)
    return ERROR;
  auto *polyData = dynamic_cast<KxQPoly3dData *>(object);
  if (!KXQ_ASSERT_TEXT(polyData != nullptr, "polyData != NULL", UNIT))
    return ERROR;
  if (!readExtraArgs(args, polyData))
    return ERROR;
  std::vector<int> values;
  if (!readPointInts(args, size_t(pointCountIndex()), 3, &values))
    return ERROR;
  const int count = int(values.size() / 3);
  std::vector<QVector3D> points;
  points.reserve(size_t(count));
  for (size_t i = 0; i < size_t(count); ++i)
    points.emplace_back(float(values[3 * i]), float(values[3 * i + 1]), float(values[3 * i + 2]));
  polyData->setPoints3d(points);
  polyData->setInitialized(true);
  return DONE;
}

int KxQCairnInfoPolyPoints3d::copyArgs(const QTransform &transform, KxArgumentBuilder *argsIn,
                                       KxArgumentBuilder *argsOut)
{
  const int started = startCopy(transform, argsIn, argsOut);
  if (started != NOTHING_DONE)
    return started;
  const size_t countIndex = size_t(pointCountIndex());
  std::vector<int> values;
  if (!readPointInts(argsIn, countIndex, 3, &values))
    return ERROR;
  const int count = int(values.size() / 3);
  for (size_t i = 0; i <= countIndex; ++i)
    argsOut->addPlain(argsIn->getArg(i));
  for (size_t i = 0; i < size_t(count); ++i)
  {
    const QPoint p = transform.map(QPoint(values[3 * i], values[3 * i + 1]));
    argsOut->addPlain(QStringLiteral("%1 %2 %3")
                          .arg(p.x())
                          .arg(p.y())
                          .arg(values[3 * i + 2])
                          .toUtf8()
                          .constData());
  }
  return DONE;
}

int KxQCairnInfoPolyPoints3d::addArgBuilder(Lines *lines, KxQCoordDataSubject *mapObject)
{
  if (!canWrite(lines, mapObject))
    return NOTHING_DONE;
  auto *polyData = dynamic_cast<KxQPoly3dData *>(mapObject);
  if (!KXQ_ASSERT_TEXT(polyData != nullptr, "polyData != NULL", UNIT))
    return NOTHING_DONE;
  std::unique_ptr<KxArgumentBuilder> builder(startLine(mapObject));
  const std::vector<QVector3D> points = polyData->points3d();
  std::string text = std::to_string(points.size());
  for (const QVector3D &p : points)
  {
    for (float v : {p.x(), p.y(), p.z()})
    {
      text += ' ';
      text += std::to_string(std::llround(double(v)));
    }
  }
  builder->addPlain(text.c_str());
  lines->push_back(builder.release());
  return DONE;
}
