#ifndef KXQENVPRIVATE_H
#define KXQENVPRIVATE_H

// Shared by the files that make up KxQEnv.

#include "KxQCore/KxQEnv.h"

#include "KxQCore/DerivedSettings.h"
#include "KxQCore/KxQCoordDataSubject.h"
#include "KxQCore/KxQEmitSignalEvent.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQHasModifiableRobotId.h"
#include "KxQCore/KxQLocationUserPrefs.h"
#include "KxQCore/KxQLog.h"
#include "KxQCore/KxQLogUserPrefs.h"
#include "KxQCore/KxQUserNameUserPrefs.h"
#include "KxQMap/KxQMapData.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include "base/KxLog.h"
#include "base/OxnLogHelper.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMutexLocker>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QTranslator>
#include <QtDebug>

#include <atomic>
#include <mutex>
#include <map>
#include <set>

class KxQRobotServerUserPrefs;

namespace KxQEnvDetail
{
// Not named UNIT: a unity build renames each source's own UNIT.
constexpr const char *ENV_UNIT = "KxQCore/KxQEnv";

/// Map names as keys: every null name is one key, sorted before the rest;
/// other names in the byte order of their UTF-8 form.
struct MapNameLess
{
  bool operator()(const QString &a, const QString &b) const
  {
    if (a.isNull() || b.isNull())
      return a.isNull() && !b.isNull();
    return a.toUtf8() < b.toUtf8();
  }
};
typedef std::map<QString, QPointer<KxQMapData>, MapNameLess> MapDataTable;

inline QByteArray prefixOf(int robotId)
{
  return QByteArray(KxQ::robotName(robotId));
}

/// The current robot id, kept beside the environment for other threads.
inline std::atomic<int> &sharedCurrentRobotId()
{
  static std::atomic<int> robotId{0};
  return robotId;
}
} // namespace KxQEnvDetail
using KxQEnvDetail::ENV_UNIT;
using KxQEnvDetail::prefixOf;

class KxQEnvPrivate
{
public:
  ~KxQEnvPrivate()
  {
    qDebug("KxQEnvPrivate::~KxQEnvPrivate()");
    // The environment owns the map data it made.
    for (KxQEnvDetail::MapDataTable *table : {&myActiveMapData, &myDeletingMapData})
    {
      for (auto &entry : *table)
        delete entry.second.data();
      table->clear();
    }
    KxQCoordDataSubject::logObjectCount();
  }

  std::map<int, QPointer<KxQRobotToolkit>> myIdToToolkitMap;
  /// The registered robots that are initialised, kept as their toolkits
  /// change: counting them by asking every toolkit, for each of a fleet's
  /// producers, cost the square of the fleet's size.
  std::set<int> myInitIds;
  /// Registered robots by each of their names (robot name and full host
  /// name), for the look-ups by name; a hit is checked against the
  /// toolkit's own names.
  std::map<QString, std::set<int>> myIdsByName;
  std::map<int, QStringList> myNamesById;
  QList<QPointer<KxQRobotToolkit>> myDeleteList;
  std::set<int> myClearedIds;
  /// The map each robot uses.
  std::map<int, QString> myRobotMaps;
  KxQEnvDetail::MapDataTable myActiveMapData;
  /// Map data between deleteMapData and its deletion.
  KxQEnvDetail::MapDataTable myDeletingMapData;
  QTimer *myToolkitTimer = nullptr;
  QTimer *myMemoryTimer = nullptr;
  /// The turns of the shutdown, made by the shutdown.
  QTimer *myShutdownTimer = nullptr;
  /// Toolkits scheduled for deletion (by the shutdown or deleteToolkits)
  /// that are not gone yet, since when, and how many go at once.
  QList<QPointer<KxQRobotToolkit>> myDestroyingToolkits;
  QElapsedTimer myDestroyingSince;
  int myDestroyBatch = 16;
  bool myIsShutdownTurnRunning = false;
  bool myIsShutdownComplete = false;
  QTimer *myLogTimer = nullptr;
  OxnLogHelper *myLogHelper = nullptr;
  KxQLocationUserPrefs *myLocationUserPrefs = nullptr;
  KxQRobotServerUserPrefs *myRobotServerUserPrefs = nullptr;
  QtMessageHandler myPrevMessageHandler = nullptr;
  bool myIsPrevMessageHandlerKept = false;
  bool myIsLogInit = false;
};

#endif // KXQENVPRIVATE_H
