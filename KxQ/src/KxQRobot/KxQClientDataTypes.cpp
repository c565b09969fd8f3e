#include "KxQRobot/KxQClientDataTypes.h"

#include <atomic>
#include <mutex>

namespace
{
std::atomic<KxQClientDataTypes *> ourClientDataTypes{nullptr};

struct Row
{
  const char *name;
  const char *displayText;
  bool flag;
  bool isListed;
};

const Row ROWS[] = {
    {"audioRecLev",
     QT_TRANSLATE_NOOP("KxQClientDataTypes", "Audio Record Level (current robot level)"), true,
     false},
    {"audioVolume",
     QT_TRANSLATE_NOOP("KxQClientDataTypes", "Audio Volume Level (current robot level)"), true,
     false},
    {"robotData", QT_TRANSLATE_NOOP("KxQClientDataTypes", "Robot"), false, true},
    {"auxPolyData", QT_TRANSLATE_NOOP("KxQClientDataTypes", "Custom Drawings"), true, true},
    {"blockDrivingData", QT_TRANSLATE_NOOP("KxQClientDataTypes", "Block Driving"), false, true},
    {"ClientActionData", QT_TRANSLATE_NOOP("KxQClientDataTypes", "Beep"), true, true},
    {"cameraCollectionData", QT_TRANSLATE_NOOP("KxQClientDataTypes", "Camera List"), true, true},
    {"cameraData", QT_TRANSLATE_NOOP("KxQClientDataTypes", "Camera"), false, true},
    {"commMonitorData", QT_TRANSLATE_NOOP("KxQClientDataTypes", "Comm Monitoring"), false, true},
    {"configData", QT_TRANSLATE_NOOP("KxQClientDataTypes", "Configuration"), true, true},
    {"dataStoreData", QT_TRANSLATE_NOOP("KxQClientDataTypes", "Data Store"), true, true},
    {"debugReplayData", QT_TRANSLATE_NOOP("KxQClientDataTypes", "Debug Replay"), true, true},
    {"digitalInputData", QT_TRANSLATE_NOOP("KxQClientDataTypes", "Digital Inputs"), true, true},
    {"digitalOutputData", QT_TRANSLATE_NOOP("KxQClientDataTypes", "Digital Outputs"), true, true},
    {"dirData", QT_TRANSLATE_NOOP("KxQClientDataTypes", "Directories and Files"), true, true},
    {"dockData", QT_TRANSLATE_NOOP("KxQClientDataTypes", "Docking Status"), false, true},
    {"faultData", QT_TRANSLATE_NOOP("KxQClientDataTypes", "Faults"), false, true},
    {"locData", QT_TRANSLATE_NOOP("KxQClientDataTypes", "Localization"), false, true},
    {"mapCategoryList", QT_TRANSLATE_NOOP("KxQClientDataTypes", "Map Categories"), true, true},
    {"mapData", QT_TRANSLATE_NOOP("KxQClientDataTypes", "Map"), true, true},
    {"mappingData", QT_TRANSLATE_NOOP("KxQClientDataTypes", "Mapping Status"), false, true},
    {"pathData", QT_TRANSLATE_NOOP("KxQClientDataTypes", "Path"), false, true},
    {"payloadData", QT_TRANSLATE_NOOP("KxQClientDataTypes", "Payload"), true, true},
    {"queueDataLocal", QT_TRANSLATE_NOOP("KxQClientDataTypes", "Local Queue"), true, true},
    {"queueDataCentral", QT_TRANSLATE_NOOP("KxQClientDataTypes", "Central Queue"), true, true},
    {"routeListData", QT_TRANSLATE_NOOP("KxQClientDataTypes", "Routes"), true, true},
    {"safetyStatusEStop", QT_TRANSLATE_NOOP("KxQClientDataTypes", "ESTOP Status"), false, true},
    {"safetyStatusSafetyLaser", QT_TRANSLATE_NOOP("KxQClientDataTypes", "Safety Laser Status"),
     false, true},
    {"scheduleData", QT_TRANSLATE_NOOP("KxQClientDataTypes", "Schedule Status"), false, true},
    {"schedTaskListData", QT_TRANSLATE_NOOP("KxQClientDataTypes", "Schedule Tasks"), true, true},
    // The robots behind a fleet server share the task list's text.
    {"subRobotListData", QT_TRANSLATE_NOOP("KxQClientDataTypes", "Task List"), true, true},
    {"taskListData", QT_TRANSLATE_NOOP("KxQClientDataTypes", "Task List"), true, true},
    {"videoData", QT_TRANSLATE_NOOP("KxQClientDataTypes", "Video"), false, true},
    {"slowVideoData", QT_TRANSLATE_NOOP("KxQClientDataTypes", "Slow Video"), false, true},
    {"statusSafeDriveData", QT_TRANSLATE_NOOP("KxQClientDataTypes", "Safe Drive Mode"), false,
     true},
    {"waitState", QT_TRANSLATE_NOOP("KxQClientDataTypes", "Wait State"), true, true},
    {"pauseState", QT_TRANSLATE_NOOP("KxQClientDataTypes", "Pause State"), true, true},
    {"pathPlannerStatus", QT_TRANSLATE_NOOP("KxQClientDataTypes", "Path Planner Status"), false,
     true},
    {"goalName", QT_TRANSLATE_NOOP("KxQClientDataTypes", "Current Goal Name"), false, true},
    {"queryMotors", QT_TRANSLATE_NOOP("KxQClientDataTypes", "Motors Status"), true, true},
    {"locState", QT_TRANSLATE_NOOP("KxQClientDataTypes", "Localization Status"), false, true},
    {"autoDockInfo", QT_TRANSLATE_NOOP("KxQClientDataTypes", "Auto-Dock Status"), false, true},
    {"deliveryState", QT_TRANSLATE_NOOP("KxQClientDataTypes", "Delivery Status"), false, true},
    {"modeBusyChanged", QT_TRANSLATE_NOOP("KxQClientDataTypes", "Busy State"), true, true},
    {"idleProcessingPending", QT_TRANSLATE_NOOP("KxQClientDataTypes", "Idle Processing State"),
     true, true},
    {"mapChangeInProgress", QT_TRANSLATE_NOOP("KxQClientDataTypes", "Map Change State"), true,
     true},
    {"startupGetState", QT_TRANSLATE_NOOP("KxQClientDataTypes", "Startup State"), true, true},
    {"configCausingRestart", QT_TRANSLATE_NOOP("KxQClientDataTypes", "Config Restart State"), true,
     true},
    {"distRemaining", QT_TRANSLATE_NOOP("KxQClientDataTypes", "Distance Remaining"), true, true},
};
} // namespace

KxQClientDataTypes *KxQClientDataTypes::getIt()
{
  if (ourClientDataTypes.load() == nullptr)
  {
    static std::mutex mutex;
    std::lock_guard<std::mutex> locker(mutex);
    if (ourClientDataTypes.load() == nullptr)
      ourClientDataTypes.store(new KxQClientDataTypes());
  }
  return ourClientDataTypes.load();
}

KxQClientDataTypes::KxQClientDataTypes() : QObject(nullptr)
{
  for (const Row &row : ROWS)
  {
    const QByteArray name(row.name);
    if (row.isListed)
    {
      myNames.append(name);
      myNameTexts.append(QString::fromUtf8(name));
    }
    myDisplayNames.insert(name, tr(row.displayText));
    myFlags.insert(name, row.flag);
  }
}

KxQClientDataTypes::~KxQClientDataTypes() = default;

QStringList KxQClientDataTypes::dataTypeNames()
{
  return myNameTexts;
}

QString KxQClientDataTypes::displayName(const QString &name)
{
  if (name.isEmpty())
    return QString();
  auto it = myDisplayNames.constFind(name.toUtf8());
  return it != myDisplayNames.constEnd() ? it.value() : name;
}

bool KxQClientDataTypes::dataTypeFlag(const QString &name)
{
  if (name.isEmpty())
    return true;
  return myFlags.value(name.toUtf8(), false);
}

bool KxQClientDataTypes::isUnlistedName(const QString &name)
{
  return !name.isEmpty() && !myNames.contains(name.toUtf8());
}
