#ifndef KXQKESTRIXMAPPRODUCERIMPL_H
#define KXQKESTRIXMAPPRODUCERIMPL_H

#include "base/KxMD5Calculator.h"
#include "base/KxPose.h"

#include <QByteArray>
#include <QLine>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QtGlobal>

#include <functional>
#include <future>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class KxMapObject;
class KxQArgInfo;
class KxQCoordDataSubject;
class KxQKestrixMapFileWriterThread;
class KxQMapData;
struct KxQMapLentPoints;

struct KxQKestrixMapProducerImpl
{
  typedef std::map<std::string, KxQArgInfo *> KeywordMap;

  explicit KxQKestrixMapProducerImpl(bool isMapEditable) : myIsMapEditable(isMapEditable) {}

  bool myIsMapEditable;
  int myObjectSet = 0;
  KxQKestrixMapFileWriterThread *myWriterThread = nullptr;
  std::map<std::string, std::unique_ptr<KeywordMap>> myInfoParsers;
  std::list<std::string> myUnparsedLines;
  std::unique_ptr<QStringList> myScanTypeFilter;
  std::unique_ptr<QStringList> myObjectTypeFilter;
  QString myChecksumFileName;
  /// The core map's checksum, computed by the thread that filled it for the
  /// next load to take; guarded by the core map's lock.
  bool myHasLoadChecksum = false;
  bool myIsLoadChecksumOk = false;
  char myLoadChecksum[KxMD5Calculator::DISPLAY_LENGTH] = "";
  /// What a save read of a data-line type's objects with their lines:
  /// the type's list, those with a parent and the parents' change count
  /// then. The cairn step takes them while the list and every parent are
  /// as they were.
  struct ReadLines
  {
    QList<KxQCoordDataSubject *> objects;
    QList<KxQCoordDataSubject *> withParent;
    quint64 parentChangeCount = 0;
  };
  std::map<QString, ReadLines> myReadLines;
  /// What a save took from the map data for the writer thread to put into
  /// the core map: the stored points (lent) and the data lines of every
  /// scan type as they stood at the copy, and whether the copy went well.
  /// The thread that asks for the save fills it before the writer starts;
  /// the writer alone uses it then.
  /// An object as a save read it from the map data: the writer thread
  /// makes the core map's object of it, so that neither the making nor the
  /// file's order of thousands of objects holds the thread that asked.
  struct SavedObject
  {
    /// Its type's text among SavedObjects::types.
    int type = 0;
    bool hasFromTo = false;
    KxPose pose;
    /// With hasFromTo, the ends' x and y (their heading is 0); without,
    /// both are the pose. Kept small: a map's objects are written to fresh
    /// pages, which the GUI thread pays for as it copies.
    double from[2] = {0, 0};
    double to[2] = {0, 0};
    KxPose fromPose() const { return hasFromTo ? KxPose(from[0], from[1], 0) : pose; }
    KxPose toPose() const { return hasFromTo ? KxPose(to[0], to[1], 0) : pose; }
    QString description;
    QString fileName;
    QString name;
  };
  /// The objects of one object set as read, in the map data's order.
  struct SavedObjects
  {
    int objectSet = 0;
    std::vector<QByteArray> types;
    std::vector<SavedObject> objects;
  };
  /// The objects of one type in one object set, as the copy reads them a
  /// slice at a time: the type's list when the copy began, how far it is
  /// read, and where the values go.
  struct SavedPart
  {
    /// Its SavedObjects among SaveCopy::objectSets.
    size_t objectSets = 0;
    int objectSet = 0;
    QString type;
    int shape = 0;
    /// Its type's text among the SavedObjects' types.
    int typeIndex = 0;
    QList<KxQCoordDataSubject *> subjects;
    int next = 0;
  };
  struct SaveCopy
  {
    bool ok = true;
    /// Every category written, whatever was edited.
    bool writeAll = false;
    /// The object sets the save writes, in the order they were read.
    std::vector<SavedObjects> objectSets;
    /// Their types' objects, read in this order.
    std::vector<SavedPart> parts;
    size_t nextPart = 0;
    bool hasLines = false;
    bool hasPoints = false;
    /// Scan types in the map's order, each with the place of its points
    /// among those lent (-1: none written).
    std::vector<std::pair<std::string, int>> pointTypes;
    /// Read by the writer where the map keeps them (putScanPoints).
    std::shared_ptr<KxQMapLentPoints> lentPoints;
    /// Scan types in the map's order, their lines in mySaveLines.
    std::vector<std::string> lineTypes;
  };
  SaveCopy mySaveCopy;
  /// Where a save's copy stands: a large map's objects are read over
  /// several turns of the loop, a slice each, the rest of the copy at its
  /// start and its end. What the slices read holds while the map data's
  /// edit serial and the lists read stay as they were.
  struct CopyRun
  {
    enum Phase
    {
      BEGIN,
      OBJECTS,
      END,
      DONE
    };
    int phase = DONE;
    quint64 editSerial = 0;
    QStringList types;
    /// Times the copy began again after an edit between two slices.
    int restarts = 0;
    /// The write asked for, to ask for again after a load begun meanwhile.
    std::function<void()> write;
    /// The map data the save is for, told when the save cannot go on.
    QPointer<KxQMapData> map;
  };
  CopyRun myCopyRun;
  /// A save's data lines by scan type; kept between saves so that their
  /// storage is not allocated (and first touched) again every time.
  std::map<std::string, QVector<QLine>> mySaveLines;
  /// The core map's points by scan type, made by the same thread for the
  /// next load to take whole; same guard, dropped alike.
  bool myHasLoadPoints = false;
  std::map<std::string, std::vector<QPoint>> myLoadPoints;

  /// A load applied a slice at a time: where it stands between slices.
  struct Load
  {
    enum Phase
    {
      SCANS,
      CHILD_OBJECTS,
      ACTIVE_OBJECTS,
      INACTIVE_OBJECTS,
      GROUPS,
      TASKS,
      ROUTES,
      PARAMS,
      FINISH,
      GOAL_TASKS,
      INITIALIZE,
      DONE
    };
    int phase = SCANS;
    /// The load takes part in the thread's post batch that loads share:
    /// its notifications wait across the slices and reach their receivers
    /// together at the end of the last load.
    bool isOwnBatch = false;
    /// The objects of the phase's list still to make, when it has begun.
    bool isListBegun = false;
    std::list<KxMapObject *>::iterator next;
    std::list<KxMapObject *>::iterator end;
    bool ok = true;
    bool mapInfoOk = true;
    bool taskInfoOk = true;
    bool routeInfoOk = true;
    QString errorText;
    std::vector<KxMapObject *> childUnknown, childGroups, activeUnknown, activeGroups,
        inactiveGroups;
    /// The goals' names and their ranks, found by a thread of the load's
    /// own; a step that only waits for them ends its slice. Their steps
    /// (a goal list enrolled, its names, its order: 7-20 ms each at 50,000
    /// goals) each begin a slice of their own.
    int goalStep = 0;
    /// Steps run so far in the present slice.
    int sliceSteps = 0;
    QStringList goalNames;
    std::future<std::vector<quint32>> goalRanks;
    bool isWaiting = false;
    /// Applied in one go: a step waits rather than end the slice.
    bool isWhole = false;
  };
  /// Whether a load makes the goals' goal tasks, sorted, as it goes.
  bool myIsMakingGoalTasks = false;
  std::unique_ptr<Load> myLoad;
  /// A write asked for while a load was applied: started once it is over;
  /// its map data is told when it cannot be.
  std::function<void()> myWriteAfterLoad;
  QPointer<KxQMapData> myWriteAfterLoadMap;

  /// Tells the map data of a save that cannot go on, if it lives, that the
  /// save failed: every save asked for ends in one answer.
  static void failSave(KxQMapData *map, const std::string &logPrefix);
  /// Forgets the write that waited for a load, failing it.
  void dropWriteAfterLoad(const std::string &logPrefix);
};

#endif // KXQKESTRIXMAPPRODUCERIMPL_H
