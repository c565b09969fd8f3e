#ifndef FWEMAPDATASAVER_H
#define FWEMAPDATASAVER_H

#include <QPointer>
#include <QString>

#include <functional>
#include <thread>

class FWEEditMapWindow;
class KxQMap;
class KxQMapData;

/// One save of a map window, run in stages: each stage starts a write of
/// the map data, whose completion report drives the window to the next
/// stage or to finishSave. This one writes the plain map file.
class FWEMapDataSaver
{
public:
  explicit FWEMapDataSaver(FWEEditMapWindow *mapWindow);
  virtual ~FWEMapDataSaver();

  virtual int numStages();

  bool startSave();
  bool startSaveAs(const QString &filePathName, const QString &robotName,
                   const QString &remoteFilePathName, bool isCopy);
  bool saveNextStage();
  bool isLastStage();
  bool finishSave(bool isSuccess);
  /// Runs the last step's file work on a worker thread when the format has
  /// such work; the window then hears the result through
  /// handleSaveFinishWorkDone. False when there is none (nothing started).
  bool startFinishWork(bool adoptSavedPath);
  /// The worker's result, taken by finishSave in place of running the work.
  void setFinishWorkResult(bool isWritten);
  QString filePathName() const;
  int stage() const { return myStage; }
  virtual QString displayName();

  KxQMapData *mapData();
  KxQMap *map();

protected:
  virtual bool doStartSave();
  virtual bool doStartSaveAs(const QString &filePathName, const QString &robotName,
                             const QString &remoteFilePathName, bool isCopy);
  virtual bool doSaveStage(int stage);
  virtual bool doFinishSave();
  /// File work of the last step that may run off the GUI thread: it
  /// touches no widget and no map data. Empty when there is none.
  virtual std::function<bool()> finishWork();
  /// Joins the worker of the last step, if one runs (only on teardown does
  /// this wait for more than the worker's return).
  void joinFinishWork();

  QPointer<FWEEditMapWindow> myMapWindowPtr;
  int myStage;
  QString myFilePathName;
  QString myDisplayName;
  bool myIsCopy;

private:
  bool begin();
  void end();

  std::thread myFinishThread;
  bool myIsFinishWorkDone;
  bool myFinishWorkResult;
};

#endif // FWEMAPDATASAVER_H
