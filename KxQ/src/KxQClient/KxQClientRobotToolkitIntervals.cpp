#include "KxQClient/KxQClientRobotToolkit.h"

#include "KxQClient/KxQClientRobotUserPrefs.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"

#include "base/KxLog.h"

#include <algorithm>

namespace
{
const char* UNIT = "KxQClient/KxQClientRobotToolkit";
}

KxQClientRobotToolkit::KxQClientRobotToolkit(int robotId) : KxQRobotToolkit(robotId)
{
}

KxQClientRobotToolkit::~KxQClientRobotToolkit() = default;

int KxQClientRobotToolkit::getRequestInterval(const QString& dataTypeName)
{
  KxQClientRobotUserPrefs* prefs = KxQClientRobotUserPrefs::getIt();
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

int KxQClientRobotToolkit::getRequestInterval(const QString& dataTypeName, int robotId)
{
  const int interval = getRequestInterval(dataTypeName);
  if (robotId == KxQ::NULL_ROBOT_ID)
    return interval;
  // A plain look-up: asking about a robot without a toolkit is no fault here.
  KxQRobotToolkit* toolkit = KxQEnv::getIt()->getRobotToolkit(robotId);
  if (qobject_cast<KxQClientRobotToolkit*>(toolkit) == nullptr)
    return interval;
  return modulateTimingInterval(interval);
}

int KxQClientRobotToolkit::getFleetSize()
{
  KxQClientRobotUserPrefs* prefs = KxQClientRobotUserPrefs::getIt();
  if (prefs == nullptr)
    return SMALL_FLEET;
  const int count = KxQEnv::getIt()->robotIds(true).size();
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
  KxQClientRobotUserPrefs* prefs = KxQClientRobotUserPrefs::getIt();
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
