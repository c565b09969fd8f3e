#ifndef KXLIGHTANALYZER_H
#define KXLIGHTANALYZER_H

#include "KxVideoEx/KxVideoAnalyzer.h"
#include "base/KxFunctor.h"
#include "base/KxMutex.h"
#include "base/KxTime.h"

#include <list>
#include <string>
#include <utility>

class KxCameraCalibration;
class KxCameraPosition;
class KxImageBlobSph;

typedef std::list<KxImageBlobSph *> KxImageBlobSphList;
typedef KxFunctor4<KxImageBlobSphList, int, int, KxTime> KxVideoLightCallback;

/// A light callback bound to a T object.
template <class T>
class KxVideoLightCallbackTemplate : public KxFunctor4C<T, KxImageBlobSphList, int, int, KxTime>
{
public:
  using KxFunctor4C<T, KxImageBlobSphList, int, int, KxTime>::KxFunctor4C;
};

/// Passes the spherical blobs of a video analyser's frames to its light
/// callbacks: every frame's, or only those of requested frames. Light
/// callbacks run on the analysing thread; the blobs belong to the analyser
/// and go when the callbacks return (a listener that keeps one copies it).
class KxLightAnalyzer
{
public:
  KxLightAnalyzer(KxVideoAnalyzer *videoAnalyzer, KxCameraCalibration *calibration,
                  KxCameraPosition *position, const char *name, void *extra1 = nullptr,
                  void *extra2 = nullptr);
  virtual ~KxLightAnalyzer();
  KxLightAnalyzer(const KxLightAnalyzer &) = delete;
  KxLightAnalyzer &operator=(const KxLightAnalyzer &) = delete;

  virtual bool getAnalyzeAlways();
  virtual void setAnalyzeAlways(bool analyzeAlways);
  virtual void setSaveSnapshot(bool save);
  virtual std::string getSnapshotDir();
  virtual void setSnapshotDir(const char *directory);
  virtual void requestLights();
  virtual bool isActive() { return true; }
  virtual void addLightCallback(KxVideoLightCallback *functor);
  virtual void remLightCallback(KxVideoLightCallback *functor);
  virtual void addSnapshotCallback(KxVideoSnapshotCallback *functor);
  virtual void remSnapshotCallback(KxVideoSnapshotCallback *functor);
  virtual void setBlobs(KxImageBlobList blobs, int width, int height, KxTime time);
  virtual void handleSnapshot(const char *fileName, const char *directory, KxTime time);
  virtual void logNextBlobs();

  KxVideoAnalyzer *getVideoAnalyzer() { return myVideoAnalyzer; }
  KxVideoInterface *getVideoSource() { return myVideoSource; }
  KxTime getLastBlobTime();
  /// Light processors that processFile chooses from by name.
  void addLightProcessor(void *processor, const char *name);
  void setLightProcessorName(const char *name);
  void *getCurrentLightProcessor() { return myCurrentLightProcessor; }
  bool processFile();
  KxRetFunctor<bool> *getProcessFileCB() { return &myProcessFileCB; }
  KxFunctor *getRequestCB() { return &myRequestCB; }
  KxFunctor *getLogNextCB() { return &myLogNextCB; }

protected:
  KxVideoInterface *myVideoSource;
  KxVideoAnalyzer *myVideoAnalyzer;
  KxCameraCalibration *myCalibration;
  KxCameraPosition *myPosition;
  void *myExtra1;
  void *myExtra2;
  bool myAnalyzeAlways = false;
  int myRequestedLights = 0;
  bool myLogNextBlobs = false;
  bool myOwnsAnalyzer = false;
  std::list<std::pair<void *, std::string>> myLightProcessors;
  bool myProcessFileRan = false;
  void *myCurrentLightProcessor = nullptr;
  char myLightProcessorName[512];
  KxMutex myMutex;
  KxMutex myLightCBMutex;
  KxMutex mySnapshotCBMutex;
  std::list<KxVideoLightCallback *> myLightCallbacks;
  std::list<KxVideoSnapshotCallback *> mySnapshotCallbacks;
  KxTime myLastBlobTime;
  KxRetFunctorC<bool, KxLightAnalyzer> myProcessFileCB;
  KxFunctorC<KxLightAnalyzer> myRequestCB;
  KxFunctorC<KxLightAnalyzer> myLogNextCB;
  KxVideoBlobCallbackTemplate<KxLightAnalyzer> myBlobCB;
  KxFunctor3C<KxLightAnalyzer, const char *, const char *, KxTime> mySnapshotCB;
};

#endif // KXLIGHTANALYZER_H
