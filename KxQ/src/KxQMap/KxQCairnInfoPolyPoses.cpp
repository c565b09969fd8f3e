#include "KxQMap/KxQCairnInfoPolyPoses.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPolyPoseData.h"
#include "KxQCore/KxQWMatrix.h"

#include "base/KxMath.h"
#include "config/KxArgumentBuilder.h"

#include <memory>

namespace
{
const char *UNIT = "KxQMap/KxQCairnInfo";
const size_t COUNT_INDEX = 2;

QString poseText(double x, double y, const QString &th)
{
  return QStringLiteral("%1 %2 %3").arg(x, 0, 'g', 6).arg(y, 0, 'g', 6).arg(th);
}
} // namespace

KxQCairnInfoPolyPoses::KxQCairnInfoPolyPoses(KxQMapData *mapData, const char *keyword,
                                             const char *infoType)
    : KxQCairnInfo(mapData, keyword, infoType)
{
}

bool KxQCairnInfoPolyPoses::readPoses(KxArgumentBuilder *args, bool isIntPosition,
                                      std::vector<KxPose> *out)
{
  out->clear();
  bool ok = false;
  const int count = args->getArgInt(COUNT_INDEX, &ok);
  if (!ok || !KXQ_ASSERT_TEXT(count >= 0, "poseCount >= 0", UNIT))
    return false;
  // The count must match the arguments the line really has.
  if (size_t(count) * 3 > args->getArgc() - COUNT_INDEX - 1)
    return false;
  out->reserve(size_t(count));
  for (size_t i = 0; i < size_t(count); ++i)
  {
    const size_t at = COUNT_INDEX + 1 + 3 * i;
    bool okX = false;
    bool okY = false;
    bool okTh = false;
    double x = 0;
    double y = 0;
    if (isIntPosition)
    {
      x = args->getArgInt(at, &okX);
      y = args->getArgInt(at + 1, &okY);
    }
    else
    {
      x = args->getArgDouble(at, &okX);
      y = args->getArgDouble(at + 1, &okY);
    }
    const double th = args->getArgDouble(at + 2, &okTh);
    if (!okX || !okY || !okTh)
      return false;
    out->emplace_back(x, y, KxMath::wrapDegrees(th));
  }
  return true;
}

int KxQCairnInfoPolyPoses::process(KxArgumentBuilder *args)
{
  KxQCoordDataSubject *object = lineObject(args, 3, "(args != NULL) && (args->getArgc() >= 3)");
  if (object == nullptr)
    return ERROR;
  auto *polyData = dynamic_cast<KxQPolyPoseData *>(object);
  if (!KXQ_ASSERT_TEXT(polyData != nullptr, "polyData != NULL", UNIT))
    return ERROR;
  std::vector<KxPose> poses;
  if (!readPoses(args, true, &poses))
    return ERROR;
  polyData->setPoses(poses);
  polyData->setInitialized(true);
  return DONE;
}

int KxQCairnInfoPolyPoses::copyArgs(const QTransform &transform, KxArgumentBuilder *argsIn,
                                    KxArgumentBuilder *argsOut)
{
  const int started = startCopy(transform, argsIn, argsOut);
  if (started != NOTHING_DONE)
    return started;
  std::vector<KxPose> poses;
  if (!readPoses(argsIn, false, &poses))
    return ERROR;
  for (size_t i = 0; i <= COUNT_INDEX; ++i)
    argsOut->addPlain(argsIn->getArg(i));
  const KxQWMatrix matrix(transform);
  for (const KxPose &pose : poses)
  {
    const KxPose p = matrix.mapPose(pose);
    argsOut->addPlain(
        poseText(p.getX(), p.getY(), QString::number(p.getTh(), 'g', 6)).toUtf8().constData());
  }
  return DONE;
}

int KxQCairnInfoPolyPoses::addArgBuilder(Lines *lines, KxQCoordDataSubject *mapObject)
{
  if (!canWrite(lines, mapObject))
    return NOTHING_DONE;
  auto *polyData = dynamic_cast<KxQPolyPoseData *>(mapObject);
  if (!KXQ_ASSERT_TEXT(polyData != nullptr, "polyData != NULL", UNIT))
    return NOTHING_DONE;
  std::unique_ptr<KxArgumentBuilder> builder(startLine(mapObject));
  const std::vector<KxPose> poses = polyData->poses();
  builder->addPlain(std::to_string(poses.size()).c_str());
  for (const KxPose &pose : poses)
    builder->addPlain(poseText(pose.getX(), pose.getY(), KxQ::toDoubleString(pose.getTh(), 'g', 6))
                          .toUtf8()
                          .constData());
  lines->push_back(builder.release());
  return DONE;
}
