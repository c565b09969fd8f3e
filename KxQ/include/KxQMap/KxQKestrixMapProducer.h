#ifndef KXQKESTRIXMAPPRODUCER_H
#define KXQKESTRIXMAPPRODUCER_H

#include "KxQMap/KxQMapProducer.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <list>
#include <string>
#include <vector>

class KxArgumentBuilder;
class KxAtomicFile;
class KxConfigArg;
class KxMapChangeDetails;
class KxMapObject;
class KxMapSimple;
class KxQArgInfo;
class KxQArgTaskBuilder;
class KxQCoordDataSubject;
class KxQKestrixMapFileWriterThread;
class KxQTaskData;
class KxQTaskListData;
class QElapsedTimer;
struct KxQKestrixMapProducerImpl;

/// Converts between the core map object and the map data, both ways: a
/// load turns the core map's scans, objects and info lines into map data
/// (through the info-line descriptors it registers per load); a save copies
/// the edited categories back and writes the file and its checksum file on
/// a writer thread. A load runs its GUI thread's part on the GUI thread. A
/// save copies on the thread that asks for it, in slices that each hold
/// both locks: the info lines into the core map, the objects' values, the
/// points and lines as they stand. A large map's objects take several
/// slices, one a turn of the loop; an edit that lands between two makes the
/// copy begin again (at the third time in one go), so the copy is the map
/// as it stood at its last slice. The writer thread, holding the core map's
/// lock alone, makes the core map's objects of those values and puts them,
/// in the file's order, and the points and lines into the core map, writes,
/// and frees what the save took. Both take the core map's lock before the
/// map data's.
class KxQKestrixMapProducer : public KxQMapProducer
{
  Q_OBJECT

public:
  typedef std::list<KxArgumentBuilder *> Lines;

  KxQKestrixMapProducer(const QString &sourceName, const QString &sourceFileName,
                        bool isMapEditable, QObject *parent = nullptr);
  /// Waits for a write under way.
  ~KxQKestrixMapProducer() override;

  // KxQDataProducer / KxQMapProducer
  void stopProduction() override;
  void setChecksumFileName(const QString &fileName) override;
  QString checksumFileName() override;
  void saveAs(const QString &fileName, const QString &sourceName, const QString &sourceFileName,
              bool keepMapId) override;
  void saveExtractAs(const QStringList &scanTypes, const QStringList &objectTypes,
                     const QString &fileName, const QString &sourceName,
                     const QString &sourceFileName, bool keepMapId) override;

  virtual bool isMapEditable();
  /// The lines and objects of the last load that did not turn into map data.
  virtual QStringList unparsedLines();
  /// Why the last read refused the file for a line too long for a map line
  /// (which line and why); empty otherwise. GUI thread.
  QString readLineError() const { return myReadLineError; }
  virtual KxQArgInfo *findInfoParser(const QString &infoType, const QString &keyword);
  /// Replaces the core map object by an empty one.
  virtual void createKestrixMap();
  /// Deletes the descriptors of one info type, or of all for an empty one.
  virtual void clearInfoParsers(const QString &infoType);
  virtual void addMapInfoParsers(KxQMapData *mapData, const QString &infoType);
  /// Registers a descriptor under its info type and keyword; takes it.
  virtual void addInfoParser(KxQArgInfo *info);
  virtual KxQArgTaskBuilder *findTaskBuilder(const QString &infoType, const QString &keyword);

  // Loading
  /// Turns the core map into the map data; errorText receives one text per
  /// kind of failed line. GUI thread.
  virtual bool processMap(QString &errorText);
  /// Starts turning the core map into the map data a slice at a time (the
  /// locks are held for a slice only; a write asked for meanwhile waits for
  /// the end); false, and nothing started, when there is nothing to turn.
  bool beginLoad();
  /// Applies the load begun for about msec (negative: to its end); true
  /// once it is over, with processMap's result in ok and errorText. A load
  /// whose map data went meanwhile ends unfinished. GUI thread.
  bool applyLoadSlice(int msec, bool *ok, QString &errorText);
  /// Whether a load begun is not over yet.
  bool isLoading() const;
  /// How long a slice of a load runs before the event loop turns again;
  /// 0 makes one object a slice (for tests).
  static void setLoadSliceMsec(int msec);
  /// Whether the loads make the goals' goal tasks as they go (for a map
  /// shown in a window, whose task panes show them all); otherwise they
  /// are made when first asked for.
  void setMakingGoalTasks(bool isMaking);
  static int loadSliceMsec();
  /// Computes the core map's checksum for the next processMap, which then
  /// need not; for the thread that has just filled the core map. Takes the
  /// core map's lock.
  void prepareLoadChecksum();
  /// Likewise makes the map data's points of each scan type ready for the
  /// next processMap, which then only takes them.
  void prepareLoadPoints();
  /// Likewise sorts the core map's object lists (a list sorts when first
  /// asked for), so that the load only walks them.
  void prepareLoadObjects();
  virtual bool processMapScanData(const char *scanType);
  virtual bool processMapObject(KxMapObject *object, bool &isGroup, bool &isUnknownShape);
  virtual bool processPoseObject(KxMapObject *object);
  virtual bool processLineObject(KxMapObject *object);
  virtual bool processRectObject(KxMapObject *object);
  virtual bool processPolyObject(KxMapObject *object);
  virtual bool processGroupObject(KxMapObject *object);
  virtual bool processRobotHome(KxMapObject *object);
  virtual bool processInfoLines(const QString &infoType,
                                const std::list<KxArgumentBuilder *> *lines);
  virtual bool checkCustomInfo(const std::list<KxArgumentBuilder *> *lines);

  // Saving: map data to core map (the copy's thread, both locks held, but
  // for updateKestrixMap)
  /// Writer thread, the core map's lock alone held: the objects, points and
  /// lines the copy took go into the core map; false when the copy failed
  /// too.
  virtual bool updateKestrixMap();
  /// Plans the set's objects for the copy's slices to read.
  virtual bool createMapObjects(KxQMapData *mapData, int objectSet);
  /// Takes the stored points of every scan type for updateKestrixMap.
  virtual bool createScanPoints(KxQMapData *mapData);
  /// Takes the data lines of every scan type for updateKestrixMap.
  virtual bool createScanLines(KxQMapData *mapData);
  virtual QString mapObjectFileName(KxQCoordDataSubject *subject);
  virtual bool createMapInfo(KxQMapData *mapData);
  virtual bool createTaskInfo(KxQMapData *mapData);
  virtual bool createMacroInfo(KxQMapData *mapData);
  virtual bool createRouteInfo(KxQMapData *mapData);
  virtual bool createMetaInfo(KxQMapData *mapData);
  virtual bool createCairnInfo(KxQMapData *mapData);
  virtual bool processTaskList(KxQTaskListData *taskList, KxQArgTaskBuilder *listBuilder,
                               KxQArgTaskBuilder *taskBuilder, KxQArgTaskBuilder *argBuilder,
                               Lines *lines, bool skipMacros);
  virtual bool writeTaskParams(KxQArgTaskBuilder *argBuilder, Lines *lines,
                               KxQTaskListData *taskList, KxQTaskData *task, KxConfigArg *param);
  virtual bool isScanTypeIncluded(const QString &type);
  virtual bool isObjectTypeIncluded(const QString &type);
  virtual bool hasTypeFilter();

  // Writing
  /// Copies the map data into the core map and starts the writer thread;
  /// false (reported to the map data when it lives) when refused.
  virtual bool startWrite(const QString &fileName, const QString &sourceName,
                          const QString &sourceFileName, bool startFlag,
                          const QStringList *scanTypes, const QStringList *objectTypes,
                          bool keepMapId);
  /// Writer thread: writes and posts the result to the map data.
  virtual void reportWriteResult(const QString &fileName, KxQMapData *mapData, bool keepMapId);
  /// Writer thread: the file and its checksum file, replacing the old pair
  /// together; errorText names what failed.
  virtual bool writeFile(const QString &fileName, KxQMapData *mapData, bool keepMapId,
                         QString *errorText);
  /// Writes a checksum file's contents (the map's digest as text) to the
  /// file, open; the map writer replaces it with the map.
  virtual bool writeChecksumFile(KxAtomicFile &file, const char *text, size_t textLength);
  /// The change record of a write; none here.
  virtual KxMapChangeDetails *changeDetails();

  KxMapSimple *kestrixMap() { return myKestrixMap; }
  QString logPrefix() const;

  /// Run by every writer thread inside updateKestrixMap, the core map's
  /// lock held, before it takes the points lent and puts them and the lines
  /// in; empty: none. For tests that hold a save there.
  static void setWriterCopyHook(std::function<void()> hook);
  /// How many objects a slice of a save's copy reads at most; 0 (as
  /// before any call) reads for about SAVE_COPY_SLICE_MSEC instead. For
  /// tests that hold a copy between its slices.
  static void setSaveCopySliceObjects(int count);
  /// Whether a save's copy has begun and not ended (its writer not started
  /// yet). GUI thread.
  bool isSaveCopying() const;

  enum
  {
    /// A slice of a save's copy reads objects for about this long: with
    /// the rest of a loop turn it stays well within what a user notices.
    SAVE_COPY_SLICE_MSEC = 10,
    /// The first slice, in the turn that asks for the save (a file dialog
    /// closing, its window repainted), for about this long: a small map's
    /// copy is still over before the request returns.
    SAVE_COPY_FIRST_SLICE_MSEC = 3,
    /// Edits between slices after which the copy is read in one go.
    SAVE_COPY_RESTARTS_MAX = 2
  };

signals:
  void mapDataLoaded(bool isReload);

protected:
  /// Starts the write that waited for the load, if any.
  void startWriteAfterLoad();
  /// Ends a write in progress and its thread: a save whose copy is under
  /// way is copied to its end and written, one that waits for a load fails
  /// (the load ends with this producer). The thread calls this producer's
  /// virtual functions until its run ends, so a subclass calls this first
  /// in its own destructor.
  void endWriting();
  /// Writes one line list into the core map under the keyword.
  void setInfoLines(const char *keyword, Lines *lines);
  /// The tasks of a list in writing order.
  QList<KxQTaskData *> sortedTasks(KxQTaskListData *taskList);

  std::string mySourceName;
  std::string mySourceFileName;
  std::string myLogPrefix;
  KxMapSimple *myKestrixMap;
  QString myReadLineError;
  KxQKestrixMapProducerImpl *myImpl;

private:
  /// The core map's checksum into the load fields; core map locked.
  void computeLoadChecksum();
  /// Forgets points made ready for a load; core map locked.
  void dropLoadPoints();
  /// Forgets the load begun, if any, and hands on its notifications.
  void endLoad();
  /// One step of the load: a phase, or the next object of its list; both
  /// locks held.
  void runLoadStep(KxQMapData *map);
  /// Adds the type's objects to what the save's last object set reads.
  bool planObjectsOfType(KxQMapData *mapData, const QString &type);
  /// Reads the objects planned, for about msec (negative: all), or the
  /// slice's objects; true once all are read. Both locks held.
  bool readObjectParts(const QElapsedTimer &clock, int msec);
  /// Whether what the copy has read still stands: no edit marked since it
  /// began, every list it read as it was. Both locks held.
  bool isCopyCurrent(KxQMapData *map);
  /// The copy's start: the edited categories' info lines into the core
  /// map, the lines taken, the objects to read planned. Both locks held.
  bool beginCopy(KxQMapData *map);
  /// The copy's end: the cairn, task and route lines into the core map,
  /// the points taken. Both locks held.
  bool endCopy(KxQMapData *map);
  /// Before the writer starts, on the thread that asks for the save: one
  /// slice of the copy, for about msec (negative: to its end), with both
  /// locks held and no event run meanwhile; true once the copy is over.
  /// Its result stands in updateKestrixMap's.
  bool runCopySlice(int msec);
  /// The copy's next slice (for about msec), again at a later turn of the
  /// loop while it is not over; then the writer.
  void continueCopy(int msec);
  /// Writer thread, the core map locked: the points and the lines the
  /// copy took go into it.
  bool putScanPoints();
  /// Writer thread, the core map locked: the objects the copy read are
  /// made, put in the file's order and handed to the core map.
  bool putMapObjects();
  bool putScanLines();
};

#endif // KXQKESTRIXMAPPRODUCER_H
