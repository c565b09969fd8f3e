#ifndef KXQMAPDATAIMPL_H
#define KXQMAPDATAIMPL_H

// The private record of KxQMapData, shared by the files that make it up.

#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapScan.h"
#include "KxQMap/KxQMapScanFileInfo.h"
#include "KxQTaskModel/KxQGoalTaskData.h"

#include "base/KxUtil.h"

#include <QHash>
#include <QMap>
#include <QPointer>

#include <list>
#include <map>
#include <mutex>
#include <string>

namespace KxQMapDataDetail
{
constexpr const char* UNIT = "KxQMap/KxQMapData";
typedef std::lock_guard<KxQDataSubject> Guard;
typedef std::unique_lock<KxQDataSubject> Lock;

/// Scan type names compare without regard to case.
struct NoCaseLess
{
  bool operator()(const std::string& a, const std::string& b) const
  {
    return KxUtil::compareNoCase(a, b) < 0;
  }
};

inline std::string key(const QString& text)
{
  return text.toUtf8().toStdString();
}
} // namespace KxQMapDataDetail

struct KxQMapDataImpl
{
  typedef std::map<std::string, QList<KxQCoordDataSubject*>> TypeMap;

  ~KxQMapDataImpl()
  {
    for (auto& entry : myScans)
      delete entry.second;
    delete mySummaryScan;
    delete myScanFileInfo;
  }

  QPointer<QObject> myProducerPtr;
  QString myMapId;

  std::map<std::string, KxQMapScan*, KxQMapDataDetail::NoCaseLess> myScans;
  KxQMapScan* mySummaryScan = nullptr;
  QStringList myScanTypes;
  QStringList myDataLineTypes;
  QMap<QString, QString> myScanTypeDisplay;

  TypeMap myObjects[KxQMapData::OBJECT_SET_COUNT];
  /// Lines of a load whose active objects are not made yet, by data-line
  /// type; they come before any object filed under the type.
  std::map<std::string, QVector<QLine>> myPendingLines;
  /// Every named object but type prototypes, by exact tag.
  QMap<QString, KxQCoordDataSubject*> myTagIndex;
  /// Where a filed object is held, so that it can be taken out of every
  /// index without asking the object (which may be half destroyed).
  struct Filed
  {
    KxQCoordDataSubject* object = nullptr;
    /// The tag as filed in myNames (in lower case there) and myTagIndex.
    QString tag;
    int set = KxQMapData::ACTIVE_OBJECTS;
    std::string typeKey;
    int objectId = 0;
  };
  /// Every filed object, by its QObject (as a child event names it).
  QHash<const QObject*, Filed> myFiled;
  /// Filed objects by lower-case tag (several may share one).
  QMultiHash<QString, KxQCoordDataSubject*> myNames;
  std::map<std::string, int> myNameCounters;

  QPointer<KxQGoalTaskData> myMasterGoalTask;
  KxQMapScanFileInfo* myScanFileInfo = nullptr;
  std::list<std::string> myRemainderLines;
  QString myChecksumFileName;
  char myChecksum[33] = {0};

  QList<int> myRobotIds;
  std::list<std::string> myFeatures;
  double myDefaultRotation = 0;
  bool myEdited[KxQMapData::DATA_CATEGORY_COUNT] = {false};
  QMap<QString, bool> myEditedTypes;
  int myReadState = KxQMapData::READ_PENDING;
  bool myIsDataLinesReadOnly = false;
};

#endif // KXQMAPDATAIMPL_H
