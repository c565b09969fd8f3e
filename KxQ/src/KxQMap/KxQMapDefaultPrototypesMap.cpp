#include "KxQMap/KxQMapDefaultPrototypesMap.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQGoalData.h"
#include "KxQCore/KxQLineData.h"
#include "KxQCore/KxQPoseData.h"
#include "KxQCore/KxQRectData.h"
#include "KxQMap/KxQMapDataLine.h"
#include "KxQMap/KxQMapGoal.h"
#include "KxQMap/KxQMapItemUserPrefs.h"
#include "KxQMap/KxQMapLine.h"
#include "KxQMap/KxQMapPose.h"
#include "KxQMap/KxQMapPrototypeMgr.h"
#include "KxQMap/KxQMapRect.h"

#include <QtDebug>

#include <atomic>
#include <mutex>

namespace
{
const char *UNIT = "KxQMap/KxQMapDefaultPrototypesMap";
const int DEFAULT_POSE_LAYER = 10;
const int AREA_LAYER = -80;
const int DEFAULT_LINE_LAYER = -10;

struct ParentText
{
  const char *type;
  const char *display;
  const char *plural;
};
const ParentText PARENT_TYPES[] = {
    {"Goal", QT_TRANSLATE_NOOP("KxQMapDefaultPrototypesMap", "Goal"),
     QT_TRANSLATE_NOOP("KxQMapDefaultPrototypesMap", "Goals")},
    {"Dock", QT_TRANSLATE_NOOP("KxQMapDefaultPrototypesMap", "Dock"),
     QT_TRANSLATE_NOOP("KxQMapDefaultPrototypesMap", "Docks")},
    {"Location", QT_TRANSLATE_NOOP("KxQMapDefaultPrototypesMap", "Advanced Point"),
     QT_TRANSLATE_NOOP("KxQMapDefaultPrototypesMap", "Advanced Points")},
    {"Boundary", QT_TRANSLATE_NOOP("KxQMapDefaultPrototypesMap", "Advanced Line"),
     QT_TRANSLATE_NOOP("KxQMapDefaultPrototypesMap", "Advanced Lines")},
    {"Sector", QT_TRANSLATE_NOOP("KxQMapDefaultPrototypesMap", "Advanced Area"),
     QT_TRANSLATE_NOOP("KxQMapDefaultPrototypesMap", "Advanced Areas")},
    {"CairnGroup", QT_TRANSLATE_NOOP("KxQMapDefaultPrototypesMap", "Custom Group"),
     QT_TRANSLATE_NOOP("KxQMapDefaultPrototypesMap", "Custom Groups")},
    {"PolyPoints", QT_TRANSLATE_NOOP("KxQMapDefaultPrototypesMap", "Poly Points"),
     QT_TRANSLATE_NOOP("KxQMapDefaultPrototypesMap", "Poly Points Objects")},
    {"PolyPoints3d", QT_TRANSLATE_NOOP("KxQMapDefaultPrototypesMap", "Poly Points 3D"),
     QT_TRANSLATE_NOOP("KxQMapDefaultPrototypesMap", "Poly Points 3D Objects")},
    {"PolyPlusPose", QT_TRANSLATE_NOOP("KxQMapDefaultPrototypesMap", "Poly Plus Pose"),
     QT_TRANSLATE_NOOP("KxQMapDefaultPrototypesMap", "Poly Plus Pose Objects")},
    {"PolyPlusPoseZ", QT_TRANSLATE_NOOP("KxQMapDefaultPrototypesMap", "Poly Plus Pose and Z"),
     QT_TRANSLATE_NOOP("KxQMapDefaultPrototypesMap", "Poly Plus Pose and Z Objects")},
    {"PolyPoses", QT_TRANSLATE_NOOP("KxQMapDefaultPrototypesMap", "Poly Poses"),
     QT_TRANSLATE_NOOP("KxQMapDefaultPrototypesMap", "Poly Poses Objects")},
    {"mPruvCluster", QT_TRANSLATE_NOOP("KxQMapDefaultPrototypesMap", "mPRUV Cluster"),
     QT_TRANSLATE_NOOP("KxQMapDefaultPrototypesMap", "mPRUV Clusters")},
    {"mPruvIntSet", QT_TRANSLATE_NOOP("KxQMapDefaultPrototypesMap", "mPRUV Intersections"),
     QT_TRANSLATE_NOOP("KxQMapDefaultPrototypesMap", "mPRUV Intersections Objects")},
    {"mPruvReadings", QT_TRANSLATE_NOOP("KxQMapDefaultPrototypesMap", "mPRUV Readings"),
     QT_TRANSLATE_NOOP("KxQMapDefaultPrototypesMap", "mPRUV Readings Objects")},
    {"DataLine", QT_TRANSLATE_NOOP("KxQMapDefaultPrototypesMap", "Map Data Line"),
     QT_TRANSLATE_NOOP("KxQMapDefaultPrototypesMap", "Lines")}};

const char *const DATA_LINE_DESCRIPTION =
    QT_TRANSLATE_NOOP("KxQMapDefaultPrototypesMap",
                      "Line that represents a physical feature in the map. Automatically created "
                      "during scan processing.");

std::mutex &getItMutex()
{
  static std::mutex mutex;
  return mutex;
}
std::atomic<KxQMapDefaultPrototypesMap *> ourDefaultPrototypesMap(nullptr);
} // namespace

KxQMapDefaultPrototypesMap::KxQMapDefaultPrototypesMap(QObject *parent)
    : KxQMapDefaultPrototypes(parent)
{
}

KxQMapDefaultPrototypesMap *KxQMapDefaultPrototypesMap::getIt()
{
  KxQMapDefaultPrototypesMap *instance = ourDefaultPrototypesMap.load();
  if (instance != nullptr)
    return instance;
  std::lock_guard<std::mutex> guard(getItMutex());
  instance = ourDefaultPrototypesMap.load();
  if (instance == nullptr)
  {
    qDebug("KxQMapDefaultPrototypesMap::getIt() creating new default prototypes");
    instance = new KxQMapDefaultPrototypesMap();
    ourDefaultPrototypesMap.store(instance);
  }
  return instance;
}

void KxQMapDefaultPrototypesMap::registerDefaults(KxQMapPrototypeMgr *mgr)
{
  if (!KXQ_ASSERT_TEXT(mgr != nullptr, "prototypeMgr != NULL", UNIT))
    return;
  for (const ParentText &parent : PARENT_TYPES)
    mgr->registerParentType(QString::fromLatin1(parent.type), tr(parent.display),
                            tr(parent.plural));

  bool ok = registerDataLineType("DataLine", -40, mgr, QString(), QString());

  auto *dockPrefs = new KxQMapItemUserPrefs(QString(), Qt::yellow, Qt::black, 500, false, mgr);
  dockPrefs->setColor(KxQMapItemUserPrefs::TERTIARY_COLOR, Qt::black);
  auto *dock = new KxQPoseData(0, KxQPoseData::HEADING_REQUIRED, true);
  dock->setTag(tr("New Dock"));
  ok = mgr->registerType(QStringLiteral("Dock"),
                         new KxQMapPose(dock, dockPrefs, nullptr, DEFAULT_POSE_LAYER), dock,
                         tr("Dock"), QString(), QString(), KxQMapPrototypeMgr::DEFAULT_ON, false,
                         true, false, true, QString(), QString()) &&
       ok;

  auto *areaPrefs = new KxQMapItemUserPrefs(QString(), QColor(246, 213, 150), 0, false, mgr);
  areaPrefs->setBrushStyle(Qt::Dense4Pattern);
  auto *area = new KxQRectData();
  ok = mgr->registerType(QStringLiteral("ForbiddenArea"),
                         new KxQMapRect(area, areaPrefs, nullptr, AREA_LAYER), area,
                         tr("Forbidden Area"), QString(), QString(), KxQMapPrototypeMgr::DEFAULT_ON,
                         false, true, false, true, QString(), QString()) &&
       ok;

  auto *linePrefs = new KxQMapItemUserPrefs(QString(), QColor(255, 153, 0), 2, false, mgr);
  auto *line = new KxQLineData();
  ok = mgr->registerType(QStringLiteral("ForbiddenLine"),
                         new KxQMapLine(line, linePrefs, nullptr, DEFAULT_LINE_LAYER), line,
                         tr("Forbidden Line"), QString(), QString(), KxQMapPrototypeMgr::DEFAULT_ON,
                         false, true, false, true, QString(), QString()) &&
       ok;

  ok = registerGoalType(mgr, QString(), QString()) && ok;

  auto *homeAreaPrefs = new KxQMapItemUserPrefs(QString(), QColor(0xBB, 0xEE, 0xBB), 0, false, mgr);
  homeAreaPrefs->setBrushStyle(Qt::Dense2Pattern);
  auto *homeArea = new KxQRectData();
  ok = mgr->registerType(QStringLiteral("HomeArea"),
                         new KxQMapRect(homeArea, homeAreaPrefs, nullptr, AREA_LAYER), homeArea,
                         tr("Home Area"), QString(), QString(), KxQMapPrototypeMgr::DEFAULT_ON,
                         false, true, false, true, QString(), QString()) &&
       ok;

  const QColor homeColor(0xBB, 0xEE, 0xBB);
  auto *homePrefs = new KxQMapItemUserPrefs(QString(), homeColor, Qt::black, 400, false, mgr);
  homePrefs->setBrushStyle(Qt::Dense2Pattern);
  auto *home = new KxQPoseData(0, KxQPoseData::HEADING_REQUIRED, false);
  ok = mgr->registerType(QStringLiteral("HomePoint"),
                         new KxQMapPose(home, homePrefs, nullptr, DEFAULT_POSE_LAYER), home,
                         tr("Home Point"), QString(), QString(), KxQMapPrototypeMgr::DEFAULT_ON,
                         false, true, false, true, QString(), QString()) &&
       ok;
  if (!ok)
    qDebug("KxQMapDefaultPrototypesMap::registerDefaults() error occurred");
}

bool KxQMapDefaultPrototypesMap::registerDataLineType(const char *type, int layerId,
                                                      KxQMapPrototypeMgr *mgr,
                                                      const QString &parentType,
                                                      const QString &displayName)
{
  if (type == nullptr || mgr == nullptr)
    return false;
  QString display = displayName;
  if (parentType.isNull() && displayName.isNull())
    display = tr("Map Data Line");
  mgr->registerParentType(QStringLiteral("DataLine"), tr("Map Data Line"), tr("Lines"));
  auto *subject = new KxQLineData();
  auto *item = new KxQMapDataLine(subject, nullptr, nullptr, layerId);
  return mgr->registerType(QString::fromUtf8(type), item, subject, display, parentType,
                           tr(DATA_LINE_DESCRIPTION), KxQMapPrototypeMgr::DEFAULT_ON, true, true,
                           false, true, QString(), QString());
}

bool KxQMapDefaultPrototypesMap::registerGoalType(KxQMapPrototypeMgr *mgr,
                                                  const QString &parentType,
                                                  const QString &displayName)
{
  if (mgr == nullptr)
    return false;
  auto *prefs = new KxQMapItemUserPrefs(QString(), Qt::darkCyan, Qt::cyan, 400, false, mgr);
  auto *goal = new KxQGoalData(1);
  goal->setTag(tr("New Goal"));
  auto *pose = new KxQMapPose(goal, prefs, nullptr, DEFAULT_POSE_LAYER);
  auto *item = new KxQMapGoal(goal, pose, nullptr, DEFAULT_POSE_LAYER);
  mgr->registerParentType(QStringLiteral("Goal"), tr("Goal"), tr("Goals"));
  return mgr->registerType(QStringLiteral("Goal"), item, goal, displayName, parentType, QString(),
                           KxQMapPrototypeMgr::DEFAULT_ON, false, true, false, true, QString(),
                           QString());
}
