#ifndef KXC2DLIGHTPROCESSOR3D_H
#define KXC2DLIGHTPROCESSOR3D_H

#include "KxVideoEx/KxC2dLightProcessor.h"

#include <cstddef>
#include <list>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

/// One handled robot pose: the pose, a copy of its light readings (with
/// their working fields) and the corrected-scan line it came from.
struct KxLightPoseRecord
{
  KxPose myPose;
  KxC2dLightProcessor::KxLightInfoList myLights;
  int myLineNumber = 0;
};

/// The concrete light processor ("Lights3d"): every valid reading becomes a
/// camera ray in the map; rays of readings seen from robot positions far
/// enough apart are intersected, the points cluster into lights, which are
/// merged, matched against all readings, shaped from the readings' bound
/// rays and turned (four stages). A spatial grid of the pose records keeps
/// the comparisons to the poses nearby.
class KxC2dLightProcessor3d : public KxC2dLightProcessor
{
public:
  enum ClusterDistanceType
  {
    TO_CENTROID = 0,
    TO_CENTROID_XY = 1
  };
  static constexpr double RAY_LENGTH = 5000;

  KxC2dLightProcessor3d(KxCameraCalibration *calibration, KxCameraPosition *position,
                        const char *sectionName, KxConfig *config, bool isAnalyzeSnapshots,
                        bool isUseImageLibrary);
  ~KxC2dLightProcessor3d() override;

  using KxC2dLightProcessor::processFile;
  const char *getProcessorName() override { return "Lights3d"; }
  int processCorrected2d(const char *c2dFile, const char *mapFile, const char *outputFile) override;
  bool isRayCutAtDrawingHeight() override { return true; }
  double getDrawingLightHeight() override { return myDrawingLightHeight; }
  bool processLightRow(KxLightInfoList *lights, const KxPose &robotPose, int lineNumber,
                       const char *snapshotName) override;
  int getNumStages() override { return 4; }
  void doStage(int stage) override;
  void addLightLines(const KxPose &robotPose, KxLightInfo *light, bool addDebugObjects,
                     bool collectLines) override;
  bool isInBounds(const KxPose &pose) override;
  double getMaxClusterDistance() override { return myInitialMaxClusterRadius; }

  virtual int getClusterDistanceType() { return myClusterDistanceType; }
  /// A refinement step the stages never call.
  virtual void refineClusters() {}
  virtual void matchReadings();
  virtual void shapeLights();
  virtual void rotateLights();
  virtual bool isLightValid(KxLightInfo *light, const KxPose &robotPose, int lineNumber);
  virtual bool isOverheadLight(const KxLightInfo &light);
  virtual bool isLightViewThRestricted();
  virtual bool isIntersectionValid(const KxLineSegment3d &segment, double maxSegmentLength);
  virtual void addExcludedReadings(bool markAll);
  virtual KxLineSegment3d getLightRay(const KxPose &robotPose, KxLightInfo *light,
                                      bool addDebugObjects, bool collectLines, const char *typeName,
                                      int lineNumber);
  /// Takes the parameters' values (the configuration's process-file
  /// callback); false for an invalid cluster distance text.
  virtual bool processFile(char *errorBuffer, size_t errorBufferLength);

  bool compareReadings(const KxPose &pose, const KxPose &referencePose, KxLightInfo *reading,
                       const KxLineSegment3d &ray, KxLightPoseRecord *record,
                       bool *intersectionAdded, int index);
  /// The clusters within maxDistance of the ray, nearest first.
  std::vector<std::pair<double, KxCluster3d *>> findCloseClusters(const KxLineSegment3d &ray,
                                                                  double maxDistance);

  const std::list<KxLightPoseRecord *> &getPoseRecords() const { return myPoseRecords; }
  const std::list<std::string> &getStateTags() const { return myStateTags; }
  bool hasGrid() const { return myGridColumns > 0; }
  int getGridColumns() const { return myGridColumns; }
  int getGridRows() const { return myGridRows; }
  double getEnlargedMinX() const { return myEnlargedMinX; }
  double getEnlargedMaxX() const { return myEnlargedMaxX; }

protected:
  void resetRun() override;
  void freeRecords();
  void declareParams(const char *section, KxConfig *config);
  /// The cell of a pose, clamped to the grid.
  void findCell(const KxPose &pose, int *column, int *row) const;
  std::vector<KxLightPoseRecord *> *findCellRecords(int column, int row);
  /// The camera ray for a direction in camera coordinates from a pose, cut
  /// at the drawing height.
  KxLineSegment3d makeRay(const KxPose &robotPose, double worldTh, double worldPhi) const;
  void addRectLines(const std::list<KxLineSegment> &sides, std::list<KxLineSegment> *out);

  // Parameters.
  double myMinLightHeight = 2500;
  double myMaxLightHeight = 3500;
  double myDrawingLightHeight = 3000;
  double myMinLightLength = -1;
  double myMaxLightLength = -1;
  double myMinPhi = 0;
  double myMaxPhi = 30;
  double myMaxOverheadPhi = 3.6;
  double myMaxBoundaryPhi = 80;
  double myView1MinTh = 0;
  double myView1MaxTh = 0;
  double myView2MinTh = 0;
  double myView2MaxTh = 0;
  char myViewThStateTags[257];
  double myDrawingMaxSize = 10000;
  double myDrawingMaxPhi = 90;
  bool myDrawNoTiltRect = false;
  int myInitialMinRobotDistance = 500;
  int myInitialMaxRobotDistance = 5000;
  int myInitialMaxShortestSegLength = 350;
  double myInitialMaxClusterRadius = 700;
  int myInitialMinClusterPointCount = 15;
  double myInitialMinClusterDensity = 0.02;
  int myMinDistanceFromRobotToLightPoint = 0;
  int myMaxDistanceFromRobotToLightPoint = 5000;
  double myMatchingMaxClusterDistance = 700;
  double myMinDistanceFromLightToShapeWithShift = 2000;
  double myMinPhiToShape = 5;
  double myMaxPhiToShape = 45;
  double myMinBoundaryPhiToShape = 5;
  double myMaxBoundaryPhiToShape = 80;
  double myMinAreaRatioChangeForRotation = 0.1;
  double myMinAngleChangeForRotation = 15;
  bool myCacheInfo = true;

  // Fixed settings.
  bool myIsRayCut = true;
  bool myDrawBoundaryRays = true;
  bool myDrawLightRect = true;
  bool myUseGrid = true;
  std::string myClusterDistanceText = "3d";

  int myClusterDistanceType = TO_CENTROID;
  std::list<std::string> myStateTags;
  bool myViewRestricted = false;
  double myEnlargedMinX = 0;
  double myEnlargedMinY = 0;
  double myEnlargedMaxX = 0;
  double myEnlargedMaxY = 0;

  std::list<KxLightPoseRecord *> myPoseRecords;
  /// Cells by column * rows + row, made on first use.
  std::unordered_map<long long, std::vector<KxLightPoseRecord *>> myGrid;
  int myGridColumns = 0;
  int myGridRows = 0;
  double myGridCell = 0;
  KxPose myGridMin;
  KxPose myGridMax;

  KxRetFunctor2C<bool, KxC2dLightProcessor3d, char *, size_t> myProcessFileCB;
  bool myProcessFileCBAdded = false;
};

#endif // KXC2DLIGHTPROCESSOR3D_H
