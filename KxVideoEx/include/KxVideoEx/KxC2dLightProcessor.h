#ifndef KXC2DLIGHTPROCESSOR_H
#define KXC2DLIGHTPROCESSOR_H

#include "KxVideoEx/KxCorrected2dProcessor.h"
#include "KxVideoEx/KxImageBlobSph.h"
#include "KxVideoEx/KxLightAnalyzer.h"
#include "KxVideoEx/KxLineSegment3d.h"
#include "base/KxCallbackList.h"
#include "base/KxFunctor.h"
#include "base/KxLineSegment.h"
#include "base/KxMutex.h"
#include "base/KxPose.h"
#include "base/KxTime.h"
#include "base/KxTransform.h"

#include <cstdio>
#include <list>
#include <map>
#include <memory>
#include <string>

class KxCameraCalibration;
class KxCameraPosition;
class KxCluster3d;
class KxConfig;
class KxConfigArg;
class KxVideoAnalyzer;
class KxVideoJpegSource;

/// Turns a corrected scan and its map into a map with the ceiling lights the
/// camera saw: reads the robot poses and light readings (or analyses the
/// logged snapshots), hands each pose's readings to the subclass
/// (processLightRow), runs its numbered stages (doStage), which cluster the
/// readings into lights, and writes the lights, and debug objects on
/// request, into the map. As a task it calls exactly one of its completed,
/// failed or terminated lists at the end of a run, on its own thread.
///
/// Each run starts with no clusters and no new objects; the object name
/// counters go on across runs.
class KxC2dLightProcessor : public KxCorrected2dProcessor
{
public:
  /// One light reading: a blob direction (th, phi in camera degrees) with
  /// its four bound directions, and the working fields of the 3-D stages.
  class KxLightInfo : public KxImageBlobSph
  {
  public:
    KxLightInfo(KxCameraCalibration *calibration, double th, double phi);
    /// A copy of an analysed blob.
    explicit KxLightInfo(const KxImageBlobSph &blob);
    KxLightInfo(const KxLightInfo &other) = default;
    ~KxLightInfo() override;

    void setBound(int i, double th, double phi);

    int getMatchedClusterId() const { return myMatchedClusterId; }
    void setMatchedClusterId(int id) { myMatchedClusterId = id; }
    bool isValidityKnown() const { return myValidityKnown; }
    bool isLightValid() const { return myLightValid; }
    void setLightValidity(bool valid)
    {
      myValidityKnown = true;
      myLightValid = valid;
    }
    bool isRayKnown() const { return myRayKnown; }
    const KxLineSegment3d &getRay() const { return myRay; }
    void setRay(const KxLineSegment3d &ray)
    {
      myRay = ray;
      myRayKnown = true;
    }
    bool isUsed() const { return myUsed; }
    void setUsed(bool used) { myUsed = used; }
    bool areBoundaryRaysKnown() const { return myBoundaryRaysKnown; }
    const KxLineSegment3d &getBoundaryRay(int i) const { return myBoundaryRays[i & 3]; }
    void setBoundaryRay(int i, const KxLineSegment3d &ray)
    {
      myBoundaryRays[i & 3] = ray;
      myBoundaryRaysKnown = true;
    }

  protected:
    int myMatchedClusterId = 0;
    bool myValidityKnown = false;
    bool myRayKnown = false;
    bool myLightValid = true;
    bool myUsed = false;
    KxLineSegment3d myRay;
    bool myBoundaryRaysKnown = false;
    KxLineSegment3d myBoundaryRays[4];
  };
  typedef std::list<KxLightInfo> KxLightInfoList;

  KxC2dLightProcessor(KxCameraCalibration *calibration, KxCameraPosition *position,
                      const char *title, KxConfig *config, bool isAnalyzeSnapshots,
                      bool isUseImageLibrary);
  ~KxC2dLightProcessor() override;

  // KxCorrected2dProcessor
  void deleteCameraInfo() override;
  std::list<std::string> *getObjectTypes(std::list<std::string> *types) override;
  void setFileNames(const char *c2dFile, const char *mapFile, const char *outputFile) override;
  void setBaseDirectory(const char *directory) override;
  bool isWaitRequired() override { return false; }
  bool isOption1() override { return false; }
  bool isOption2() override { return true; }
  bool isOption3() override { return false; }
  int processFile(const char *c2dFile, const char *mapFile, const char *outputFile) override;
  int processMap(const char *mapFile) override;
  std::string getOutputFileName() override;
  void addExtraCallback1(KxFunctor *functor, int priority) override
  {
    myExtraList1.add(functor, priority);
  }
  void addExtraCallback2(KxFunctor *functor, int priority) override
  {
    myExtraList2.add(functor, priority);
  }
  void remExtraCallback1(KxFunctor *functor) override { myExtraList1.remove(functor); }
  void remExtraCallback2(KxFunctor *functor) override { myExtraList2.remove(functor); }
  void addCompletedCallback(KxFunctor *functor, int priority) override
  {
    myCompletedList.add(functor, priority);
  }
  void addFailedCallback(KxFunctor *functor, int priority) override
  {
    myFailedList.add(functor, priority);
  }
  void addTerminatedCallback(KxFunctor *functor, int priority) override
  {
    myTerminatedList.add(functor, priority);
  }
  void remCompletedCallback(KxFunctor *functor) override { myCompletedList.remove(functor); }
  void remFailedCallback(KxFunctor *functor) override { myFailedList.remove(functor); }
  void remTerminatedCallback(KxFunctor *functor) override { myTerminatedList.remove(functor); }
  void addToConfig(const char *sectionName, KxConfig *config) override;
  std::string getSnapshotDirValue() override;
  bool isAnalyzeDebugSnapshots() override;
  KxMapSimple *getMap() override { return myMap.get(); }
  int processCorrected2d(const char *c2dFile, const char *mapFile, const char *outputFile) override;
  void *runThread(void *arg) override;

  // Own operations, in the order of the class's interface.
  virtual KxCameraCalibration *getCameraCalibration() { return myCalibration; }
  virtual KxCameraPosition *getCameraPosition() { return myPosition; }
  virtual void setSnapshotDir(const char *directory);
  virtual void setTransform(const KxTransform &transform);
  virtual void handleBlobs(KxImageBlobSphList blobs, int width, int height, KxTime time);
  virtual void handleSnapshotLights(KxImageBlobSphList blobs, int width, int height, KxTime time);
  virtual bool isRayCutAtDrawingHeight() = 0;
  virtual double getDrawingLightHeight() = 0;
  virtual bool processLightRow(KxLightInfoList *lights, const KxPose &robotPose, int lineNumber,
                               const char *snapshotName) = 0;
  virtual int getNumStages() = 0;
  virtual void doStage(int stage) = 0;
  virtual void addLightLines(const KxPose &robotPose, KxLightInfo *light, bool addDebugObjects,
                             bool collectLines) = 0;
  virtual bool readC2dFile(FILE *file);
  virtual bool parseRobotPose(const char *text, size_t length, KxPose *pose);
  virtual bool parseLights(const char *text, size_t length, const KxPose &robotPose,
                           KxLightInfoList *lights);
  virtual bool parseFlag(const char *text, size_t length, unsigned char *flag);
  virtual bool isLogged(int lineNumber, int clusterId);
  virtual bool isFinalStage(int stage) { return stage == getNumStages(); }
  virtual bool isInBounds(const KxPose &pose);
  virtual void resetClusterPoints();
  virtual void emptyOperation() {}
  virtual double getMaxClusterDistance() { return 1000; }
  virtual double getGobbleDistance() { return 1500; }
  virtual int getExtraValue() { return 30; }
  virtual int getStageClusterColor(int stage) { return isFinalStage(stage) ? 0x00FF00 : 0x80FF80; }
  virtual int getStageClusterSize(int stage) { return isFinalStage(stage) ? 250 : 400; }
  virtual void updateNoTiltPosition();

  void handleConfigDestroyed(KxConfig *config);
  KxFunctor1<KxConfig *> *getConfigDestroyedCB() { return &myConfigDestroyedCB; }
  /// The camera for a robot pose: the mounting offsets turned by the
  /// heading and moved to the robot's x, y.
  KxPoint3d getCameraPoint(const KxPose &robotPose) const;
  void setStateFlag(const char *key, unsigned char value);
  unsigned char getStateFlag(const char *key) const;
  /// Declares the four logging bounds "<prefix>:MinLineNumToLog", ... in
  /// the section "Light Analysis".
  void addLoggableParams(const char *prefix, KxConfig *config);
  bool addConfigArg(KxConfig *config, const KxConfigArg &arg, const char *section, int priority,
                    const char *displayHint);

  // Clusters.
  int addIntersection(const KxPoint3d &point, int line1, int index1, const KxLineSegment3d *ray1,
                      int line2, int index2, const KxLineSegment3d *ray2, bool createIfFar,
                      KxCluster3d *cluster);
  int updateClusters(const KxPoint3d &point, int line1, int index1, const KxLineSegment3d *ray1,
                     int line2, int index2, const KxLineSegment3d *ray2, bool createIfFar);
  int addNewCluster(const KxPoint3d &point, int line1, int index1, const KxLineSegment3d *ray1,
                    int line2, int index2, const KxLineSegment3d *ray2);
  void mergeClusters(double maxXY, double maxZ, int logMode);
  void gobbleClusters();
  void filterClusters(int minCount, double minDensity, double minAngle, double minZ, double maxZ);
  void removeClusters(std::list<KxCluster3d *> *clusters, const char *reason);
  KxCluster3d *findCluster(int id);
  const std::list<KxCluster3d *> &getClusters() const { return myClusters; }
  const std::list<KxCluster3d *> &getFilteredClusters() const { return myFilteredClusters; }

  // Map output.
  void prepareMapTypes(int stages, std::list<std::string> *ownTypes);
  void replaceTypeLine(const char *line, bool debugOnly, const std::list<std::string> &extraLines);
  /// The MapInfo line that defines the same type as line, or end.
  std::list<KxArgumentBuilder *>::const_iterator
  findTypeLine(const char *line, const std::list<KxArgumentBuilder *> *infoLines);
  void addLightObject(KxCluster3d *cluster);
  void addClusterObjects(bool filtered);
  void addIntersectionSetObjects();
  void addLightLineObject(const KxLineSegment &segment, int lineNumber, int clusterId,
                          const char *text, const char *typeFormat, double th, double phi);
  void addRayLineObject(const KxLineSegment3d &segment, int lineNumber, int clusterId,
                        const char *text, const char *typeFormat, double th, double phi);
  void addReadingsObject(int number, const KxPose &robotPose, int height,
                         const std::list<KxPoint3d> &points, bool isExcluded,
                         const char *description);
  void updateCairnInfo();

  int getCurrentLineNumber() const { return myLineNumber; }
  int getCurrentStage() const { return myStage; }
  const std::list<KxMapObject *> &getNewObjects() const { return myNewObjects; }
  const std::list<KxArgumentBuilder *> &getParamsLines() const { return myParamsLines; }

  /// The definition lines of the types the processor writes.
  static const char *LIGHT_TYPE_LINE;
  static const char *LIGHT_HEIGHT_LINE;
  static const char *READINGS_TYPE_LINE;
  static const char *EXCLUDED_READINGS_TYPE_LINE;
  static const char *INT_SET_TYPE_LINE;

protected:
  /// Forgets what an earlier run left: clusters, new objects and lines.
  virtual void resetRun();
  bool isRunning() { return getRunningWithLock(); }
  void addNewObject(KxMapObject *object);
  void clearNewObjects();
  /// Deletes the new objects once the map holds copies; the lines stay.
  void clearNewObjectsOnly();
  void convertLightObjects(bool *ok);
  /// The snapshot directory of the file's "snapshotDir: " value under the
  /// base directory; false (logged) for an absolute value or one with "..".
  bool resolveSnapshotDir(std::string *directory);

  // File names (under the thread lock).
  std::string myC2dFileName;
  std::string myMapFileName;
  std::string myOutputFileName;
  std::string myWrittenFileName;
  std::string myBaseDirectory;
  std::string mySnapshotDir;
  std::unique_ptr<KxMapSimple> myMap;
  KxCameraCalibration *myCalibration;
  KxCameraPosition *myPosition;
  KxCameraPosition *myNoTiltPosition = nullptr;
  int myImageWidth = 0;
  int myImageHeight = 0;
  bool myParamsDeclared = false;
  bool myIsAddDebugMapObjects = false;
  bool myIsAddDebugSecondaryObjects = false;
  int myDebugMinRobotDistance = 0;
  KxPose myLastReadingsPose;
  bool myHasLastReadingsPose = false;
  int myDrawingDataTimeout = 3;
  bool myAnalyzeDebugSnapshots = false;
  bool mySaveAnalyzedSnapshots = false;
  int myLineNumber = 0;
  int myStage = 1;
  std::list<KxCluster3d *> myClusters;
  std::list<KxCluster3d *> myFilteredClusters;
  int myFirstClusterLine = -1;
  int myMinLineNumToLog = -1;
  int myMaxLineNumToLog = -1;
  int myMinClusterIdToLog = -1;
  int myMaxClusterIdToLog = -1;
  std::list<KxMapObject *> myNewObjects;
  std::list<KxArgumentBuilder *> myParamsLines;
  std::list<KxArgumentBuilder *> myDebugLines;
  std::map<std::string, bool> myTypesWithObjects;
  KxCallbackList myExtraList1;
  KxCallbackList myExtraList2;
  KxCallbackList myCompletedList;
  KxCallbackList myFailedList;
  KxCallbackList myTerminatedList;
  KxMutex myBlobMutex;
  std::list<KxLineSegment> myLightLines;
  std::list<KxLineSegment> myUntiltedLines;
  std::list<KxLineSegment> myOtherLines;
  KxTime myStartTime;
  KxImageBlobSphList myBlobs;
  bool myBlobsReceived = false;
  KxTime myBlobTime;
  KxVideoLightCallbackTemplate<KxC2dLightProcessor> myBlobCB;
  KxVideoLightCallbackTemplate<KxC2dLightProcessor> mySnapshotLightCB;
  KxFunctorC<KxC2dLightProcessor> myPositionChangedCB;
  KxFunctor1C<KxC2dLightProcessor, KxConfig *> myConfigDestroyedCB;
  KxMutex mySnapshotLightMutex;
  KxLightInfoList mySnapshotLights;
  std::string mySnapshotDirValue;
  std::unique_ptr<KxVideoJpegSource> mySnapshotSource;
  std::unique_ptr<KxVideoAnalyzer> myVideoAnalyzer;
  std::unique_ptr<KxLightAnalyzer> myLightAnalyzer;
  std::string myTitle;
  KxConfig *myConfig;
  KxTransform myTransform;
  std::map<std::string, unsigned char> myStateFlags;
  double myMinX = 0;
  double myMinY = 0;
  double myMaxX = 0;
  double myMaxY = 0;
};

#endif // KXC2DLIGHTPROCESSOR_H
