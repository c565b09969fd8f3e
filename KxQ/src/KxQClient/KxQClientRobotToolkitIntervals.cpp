// Request intervals and production control of a client toolkit.

#include "KxQClient/KxQClientRobotToolkit.h"

#include "KxQClient/KxQClientRobotUserPrefs.h"
#include "KxQCore/KxQDataProducer.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQRobot/KxQDockingStatusProducer.h"
#include "KxQRobot/KxQMappingStatusProducer.h"
#include "KxQRobot/KxQRobotAuxPolyProducer.h"
#include "KxQRobot/KxQRobotProducer.h"

#include "base/KxLog.h"

#include <algorithm>

namespace
{
const char *UNIT = "KxQClient/KxQClientRobotToolkit";
}

int KxQClientRobotToolkit::getRequestInterval(const QString &dataTypeName)
{
  KxQClientRobotUserPrefs *prefs = KxQClientRobotUserPrefs::getIt();
  if (prefs == nullptr)
  {
    KxLog::log(KxLog::Normal,
               "KxQClientRobotToolkit::getRequestInterval(%s) failed to get user prefs, "
               "returning %i",
               dataTypeName.toUtf8().constData(), 1000);
    return 1000;
  }
  return prefs->getRequestInterval(dataTypeName);
}

int KxQClientRobotToolkit::getRequestInterval(const QString &dataTypeName, int robotId)
{
  const int interval = getRequestInterval(dataTypeName);
  if (robotId == KxQ::NULL_ROBOT_ID)
    return interval;
  // A plain look-up: asking about a robot without a toolkit is no fault here.
  KxQRobotToolkit *toolkit = KxQEnv::getIt()->getRobotToolkit(robotId);
  if (qobject_cast<KxQClientRobotToolkit *>(toolkit) == nullptr)
    return interval;
  return modulateTimingInterval(interval);
}

int KxQClientRobotToolkit::getFleetSize()
{
  KxQClientRobotUserPrefs *prefs = KxQClientRobotUserPrefs::getIt();
  if (prefs == nullptr)
    return SMALL_FLEET;
  const int count = KxQEnv::getIt()->robotCount(true);
  if (count >= prefs->getLargeFleetSize())
    return LARGE_FLEET;
  if (count >= prefs->getModerateFleetSize())
    return MODERATE_FLEET;
  return SMALL_FLEET;
}

QString KxQClientRobotToolkit::fleetSizeName(int fleetSize)
{
  switch (fleetSize)
  {
  case SMALL_FLEET:
    return tr("Small Fleet");
  case MODERATE_FLEET:
    return tr("Moderate Fleet");
  case LARGE_FLEET:
    return tr("Large Fleet");
  default:
    return QString();
  }
}

int KxQClientRobotToolkit::modulateTimingInterval(int interval)
{
  if (interval <= 0)
    return interval;
  float factor = 1.0f;
  KxQClientRobotUserPrefs *prefs = KxQClientRobotUserPrefs::getIt();
  if (!KXQ_ASSERT_TEXT(prefs != nullptr, "up != NULL", UNIT))
    KxLog::log(KxLog::Normal,
               "KxQClientRobotToolkit::modulateTimingInterval failed to get user prefs, "
               "returning %.2f",
               double(factor));
  else
  {
    switch (getFleetSize())
    {
    case LARGE_FLEET:
      factor = prefs->getLargeFleetTimingMod();
      break;
    case MODERATE_FLEET:
      factor = prefs->getModerateFleetTimingMod();
      break;
    default:
      break;
    }
  }
  // Clamped before the conversion, which a huge product would overflow.
  const float product = float(interval) * factor;
  const int result =
      product >= float(MAX_MODULATED_INTERVAL) ? int(MAX_MODULATED_INTERVAL) : int(product);
  return std::max(int(MIN_MODULATED_INTERVAL), result);
}

KxQClientRobotUserPrefs *KxQClientRobotToolkit::connectRequestIntervalPrefs()
{
  KxQClientRobotUserPrefs *prefs = KxQClientRobotUserPrefs::getIt();
  if (prefs != nullptr)
    connect(prefs, SIGNAL(requestIntervalChanged(const QString &, int)), this,
            SLOT(handleDataRequestIntervalChanged(const QString &, int)), Qt::UniqueConnection);
  return prefs;
}

void KxQClientRobotToolkit::restartKeepingPause(KxQDataProducer *producer, bool isResumeFirst)
{
  if (producer == nullptr)
    return;
  const bool isPaused = producer->isPaused();
  if (isPaused && isResumeFirst)
    producer->resumeProduction();
  producer->restartProduction();
  if (isPaused)
    producer->pauseProduction();
}

void KxQClientRobotToolkit::handleDataRequestIntervalChanged(const QString &type, int interval)
{
  KxLog::log(KxLog::Normal, "%shandleDataRequestIntervalChanged() type %s interval = %i",
             logPrefix().c_str(), type.toUtf8().constData(), interval);
  KxQDataProducer *producer = nullptr;
  if (auxDataNames().contains(type))
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    producer = myAuxProducers.value(type).data();
  }
  else if (type == QLatin1String("robotData"))
    producer = getRobotProducer();
  else if (type == QLatin1String("dockData"))
    producer = getDockingStatusProducer();
  else if (type == QLatin1String("mappingData"))
    producer = getMappingStatusProducer();
  else if (type == QLatin1String("pathData"))
    producer = getPathProducer();
  else if (type == QLatin1String("locData"))
    producer = getLocalizationProducer();
  else if (type == QLatin1String("audioRecLev"))
    KxLog::log(KxLog::Normal, "%sSetting audio record level request interval is unimplemented.",
               logPrefix().c_str());
  else if (type == QLatin1String("audioVolume"))
    KxLog::log(KxLog::Normal, "%sSetting audio volume level request interval is unimplemented.",
               logPrefix().c_str());
  else if (type.contains(QLatin1String("CameraData")))
    restartCameraProducers(false);
  else if (type.contains(QLatin1String("VideoData")))
    restartCameraProducers(true);
  // The kinds whose producers ask once ("payloadData", "routeListData",
  // ...) change nothing until they restart for another reason.
  restartKeepingPause(producer, true);
}

void KxQClientRobotToolkit::setDataProductionFlags(int flags)
{
  KXQ_ASSERT_TEXT(isInit(), "isInit()", UNIT);
  QList<QPointer<KxQDataProducer>> producers;
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    if (flags == myDataProductionFlags)
      return;
    myDataProductionFlags = flags;
    if (flags != ALL_PRODUCTION && flags != NO_PRODUCTION)
      return;
    producers = myProducerTable.values() + myAuxProducers.values();
  }
  // All on resumes the drawing producers too: they were paused with the
  // rest.
  for (const QPointer<KxQDataProducer> &producer : producers)
  {
    if (producer.isNull())
      continue;
    if (flags == NO_PRODUCTION)
      producer->pauseProduction();
    else
      producer->resumeProduction();
  }
}
