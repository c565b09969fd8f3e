#ifndef KXVIDEOANALYZER_H
#define KXVIDEOANALYZER_H

#include "KxVideoEx/KxVideoInterface.h"
#include "base/KxASyncTask.h"
#include "base/KxCallbackList.h"
#include "base/KxFunctor.h"
#include "base/KxMutex.h"
#include "base/KxTime.h"

#include <cstddef>
#include <list>
#include <map>
#include <string>
#include <vector>

class KxCameraCalibration;
class KxCameraPosition;
class KxConfig;
class KxImageBlob;
class KxImageFilter;

typedef std::list<KxImageBlob *> KxImageBlobList;
typedef KxFunctor4<KxImageBlobList, int, int, KxTime> KxVideoBlobCallback;
typedef KxFunctor3<const char *, const char *, KxTime> KxVideoSnapshotCallback;

/// A data callback bound to a T object.
template <class T>
class KxVideoDataCallbackTemplate : public KxFunctor4C<T, unsigned char *, int, int, KxTime>
{
public:
  using KxFunctor4C<T, unsigned char *, int, int, KxTime>::KxFunctor4C;
};

/// A blob callback bound to a T object.
template <class T>
class KxVideoBlobCallbackTemplate : public KxFunctor4C<T, KxImageBlobList, int, int, KxTime>
{
public:
  using KxFunctor4C<T, KxImageBlobList, int, int, KxTime>::KxFunctor4C;
};

/// Takes camera frames from a source, copies each (or its centred square)
/// into its own buffer, runs its chain of image filters and hands the
/// analysed image, the blobs found and the names of saved snapshots to its
/// listeners. Its own loop polls every 20 ms when the task runs; a caller
/// may drive it instead with analyze() on its own thread.
///
/// Callbacks run on the analysing thread with the task lock and their
/// list's lock held; blobs handed to blob callbacks are deleted after
/// they return.
class KxVideoAnalyzer : public KxASyncTask, public KxVideoInterface
{
public:
  enum SnapshotType
  {
    RAW_DATA_SNAPSHOT = 0,
    ANALYZED_SNAPSHOT = 1,
    SNAPSHOT_TYPES = 2
  };
  static constexpr int FILTER_NAME_COUNT = 4;

  KxVideoAnalyzer(KxVideoInterface *videoSource, KxCameraCalibration *calibration,
                  KxCameraPosition *position, bool defaultFilters, const char *name,
                  KxConfig *config);
  ~KxVideoAnalyzer() override;

  // KxVideoInterface
  int getSourceValue() override { return mySourceValue; }
  int getBytesPerPixel() override { return myBytesPerPixel; }
  bool requestUpdate() override;
  bool updateVideoNow() override { return false; }
  void addDataCallback(DataCallback *functor) override;
  void remDataCallback(DataCallback *functor) override;
  bool isAvailable() override;
  int getWidth() override;
  int getHeight() override;
  unsigned char *getData() override { return myLastOutput; }
  const char *getName() override { return myName.empty() ? nullptr : myName.c_str(); }
  const char *getSourceText() override;
  int getSourceValue2() override;
  std::list<std::string> getSourceTexts() override;
  int getSourceValue3() override;
  int getConfigPriority() override { return 4; }
  bool isSourceFlag() override { return false; }

  virtual bool getAnalyzeAlways();
  virtual void setAnalyzeAlways(bool analyzeAlways);
  virtual void setSaveSnapshot(bool save, int type);
  virtual std::string getSnapshotDir(int type);
  virtual void setSnapshotDir(const char *directory, int type);
  virtual void registerFilter(KxImageFilter *filter);
  virtual bool addFilter(KxImageFilter *filter, bool alreadyLocked);
  virtual bool addToConfig(KxConfig *config);
  virtual KxVideoInterface *getVideoSource() { return myVideoSource; }
  virtual KxCameraCalibration *getCameraCalibration() { return myCalibration; }
  virtual KxCameraPosition *getCameraPosition() { return myPosition; }
  virtual void addBlobCallback(KxVideoBlobCallback *functor);
  virtual void remBlobCallback(KxVideoBlobCallback *functor);
  virtual void addSnapshotCallback(KxVideoSnapshotCallback *functor, int type);
  virtual void remSnapshotCallback(KxVideoSnapshotCallback *functor, int type);
  virtual KxTime getLastFrameTime() { return myLastFrameTime; }
  /// Analyses the pending frame, if any.
  virtual void analyze();
  virtual bool runFilters(KxImageBlobList *blobs, bool *imageGiven, unsigned char **imageOut);
  virtual bool processConfigFile(char *errorBuffer, size_t errorBufferLen);
  virtual void makeArray();

  void *runThread(void *arg) override;

  /// The data callback it registers with its source.
  void setRawData(unsigned char *frame, int width, int height, KxTime time);
  void handleConfigDestroyed(KxConfig *config);
  /// The configured chain: name i (0-3), empty for none; takes effect with
  /// the next processConfigFile.
  void setFilterName(int index, const char *name);
  std::string getFilterName(int index);
  /// Side of the centred square to analyse; negative for the whole frame.
  /// Takes effect with the next processConfigFile.
  void setDesiredAnalysisDim(int dim);
  int getCurrentAnalysisDim();
  bool isSavingSnapshots(int type);
  void setTimeFilters(bool timeFilters);
  KxCallbackList *getSavingStartedList() { return &mySavingStartedList; }
  KxCallbackList *getSavingStoppedList() { return &mySavingStoppedList; }
  KxConfig *getConfig() { return myConfig; }
  size_t getChainLength();

protected:
  static bool validType(int type) { return type >= 0 && type < SNAPSHOT_TYPES; }
  void saveSnapshot(int type, const char *name, const unsigned char *image, int width, int height,
                    char *fileName, size_t fileNameSize);
  void deleteArrays();

  KxVideoInterface *myVideoSource;
  KxCameraCalibration *myCalibration;
  KxCameraPosition *myPosition;
  bool myAddedToConfig = false;
  std::string myName;
  KxConfig *myConfig = nullptr;
  std::list<std::string> myOwnParamNames;
  KxFunctor1C<KxVideoAnalyzer, KxConfig *> myConfigDestroyedCB;
  bool myAnalyzeAlways = true;
  int myRequestedFrames = 0;
  int mySnapshotRequests[SNAPSHOT_TYPES] = {0, 0};
  bool mySaveSnapshot[SNAPSHOT_TYPES] = {false, false};
  std::string mySnapshotDir[SNAPSHOT_TYPES];
  bool myTimeFilters = false;
  KxTime myFilterTimer;
  std::map<std::string, KxImageFilter *> myFilters;
  char myFilterNames[FILTER_NAME_COUNT][128];
  int myBlobFilterPosition = 0;
  std::list<KxImageFilter *> myChain;
  std::list<DataCallback *> myDataCallbacks;
  KxMutex myDataCBMutex;
  std::list<KxVideoBlobCallback *> myBlobCallbacks;
  KxMutex myBlobCBMutex;
  std::list<KxVideoSnapshotCallback *> mySnapshotCallbacks[SNAPSHOT_TYPES];
  KxMutex mySnapshotCBMutex;
  KxMutex mySnapshotSettingsMutex;
  KxTime myLastFrameTime;
  int mySourceWidth = 0;
  int mySourceHeight = 0;
  int myDesiredAnalysisDim = -1;
  int myCurrentAnalysisDim = -1;
  int myLastDesiredAnalysisDim = -1;
  int mySourceValue = 0;
  int myBytesPerPixel = 3;
  std::vector<unsigned char> myRawImage;
  std::vector<unsigned char> myAnalyzedImage;
  std::vector<unsigned char> mySpareImage;
  bool myNewFrame = false;
  unsigned char *myLastOutput = nullptr;
  std::vector<unsigned char> myJpegBuffer;
  KxVideoDataCallbackTemplate<KxVideoAnalyzer> myDataCB;
  KxRetFunctor2C<bool, KxVideoAnalyzer, char *, size_t> myProcessFileCB;
  KxCallbackList mySavingStartedList;
  KxCallbackList mySavingStoppedList;
};

#endif // KXVIDEOANALYZER_H
