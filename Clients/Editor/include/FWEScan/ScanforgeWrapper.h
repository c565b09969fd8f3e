#ifndef SCANFORGEWRAPPER_H
#define SCANFORGEWRAPPER_H

// No Qt here: the worker runs the engine on a core thread and reports only
// through core functors.

#include "base/KxASyncTask.h"
#include "base/KxFunctor.h"
#include "base/KxLineSegment.h"
#include "base/KxPose.h"

#include <list>
#include <string>

struct Scan;

/// A reflector post: its centre (mm) and radius.
class ScanforgeCircle : public KxPose
{
public:
  ScanforgeCircle(double x = 0, double y = 0, double radius = 0);
  ~ScanforgeCircle() override;
  double getRadius() const { return myRadius; }

private:
  double myRadius;
};

/// What the redraw callback receives: the worker's scans and the mapper's
/// robot pose, guidance lines and reflector posts of that moment.
class ScanforgeRedrawObject
{
public:
  virtual ~ScanforgeRedrawObject();

  Scan **myScans = nullptr;
  int myNumScans = 0;
  double myRobotX = 0;  // mm
  double myRobotY = 0;  // mm
  double myRobotTh = 0; // radians
  bool myRedrawAll = false;
  std::list<KxLineSegment> myGuidanceLines;
  std::list<ScanforgeCircle> myReflectorPosts;
};

/// Runs the scan-to-map engine on its own thread. The engine keeps one
/// mapper per process, so its state is static and at most one worker exists
/// at a time: the next one is made only after this one's thread has ended.
class ScanforgeWrapper : public KxASyncTask
{
public:
  ScanforgeWrapper(bool rectilinear, double loopMinProb, double maximumRange, double distError,
                   double shiftError, double angleError, double driftError, bool useGyroErrorModel,
                   double gyroError, int defaultCleanMaxRange, int defaultCleanGridSize,
                   bool rawScans, int scanMatch, bool matchLasersOnSameHeight,
                   bool useGuidanceLines, bool mergeGuidanceLines, double guidanceLineMinDist,
                   bool alignGuidanceToMainDir, double guidanceLineAlignDirIncrement,
                   bool useReflectorPosts, bool useReflectorPostLoopClosing,
                   bool useOldLineReflector, bool skipRegistration);
  /// Stops the thread and waits for it (outside the allocation mutex, which
  /// the thread may need to finish), then frees the engine's mutex.
  ~ScanforgeWrapper() override;

  void *runThread(void *arg) override;

  /// Requests from the GUI thread; false when refused (busy, or raw scans
  /// for the corrected scan, DXF and world saves).
  bool makeMap(const char *fileName);
  bool clean(int maxRange, int gridSize);
  bool saveMap(const char *fileName);
  bool saveDxf(const char *fileName, double dxfDivisor);
  bool saveWorld(const char *fileName);
  bool saveC2d(const char *fileName);

  /// Frees and clears the whole engine state.
  static void resetEngine();
  /// A request has been accepted and has not ended.
  static bool isBusy();
  /// Number of scans the worker holds now.
  static int getNumScans();

  static void setOpenSuccessCallback(KxFunctor *f);
  static void setOpenFailureCallback(KxFunctor *f);
  static void setScansProcessedCallback(KxFunctor *f);
  static void setRegisteredCallback(KxFunctor *f);
  static void setCleanedCallback(KxFunctor *f);
  static void setSaveMapSuccessCallback(KxFunctor2<const char *, int> *f);
  static void setSaveMapFailureCallback(KxFunctor1<int> *f);
  static void setSaveDxfSuccessCallback(KxFunctor2<const char *, int> *f);
  static void setSaveDxfFailureCallback(KxFunctor1<int> *f);
  static void setSaveWorldSuccessCallback(KxFunctor2<const char *, int> *f);
  static void setSaveWorldFailureCallback(KxFunctor1<int> *f);
  static void setSaveC2dSuccessCallback(KxFunctor2<const char *, int> *f);
  static void setSaveC2dFailureCallback(KxFunctor1<int> *f);
  /// In a save's failure callback (on the worker thread): why the file
  /// could not be written, in the system's words; empty when the save
  /// failed for another reason.
  static std::string getSaveFailureReason();
  static void setRedrawCallback(KxFunctor1<ScanforgeRedrawObject *> *f);
  /// Called between two pieces of the engine's work, on the worker thread.
  static void setPausePointCallback(KxFunctor *f);
  /// Every callback that is `f` is set to none: a functor about to be
  /// deleted is never called again.
  static void forgetCallback(const KxFunctor *f);

private:
  void internalMakeMap(const std::string &fileName);
  void rawRead(const std::string &fileName);
  void uncleanAndFilter(int maxRange);
  void gridClean(int gridSize);
  void makeLines();
  void makeReflectorLines();
  bool runSave(int format, const std::string &fileName, double divisor);
  void openFailed();
  void saveFailed(int format, const std::string &reason);
};

#endif // SCANFORGEWRAPPER_H
