#ifndef FWEMAPDATASAVER_H
#define FWEMAPDATASAVER_H

#include <QPointer>
#include <QString>

class FWEEditMapWindow;
class KxQMap;
class KxQMapData;

/// One save of a map window, run in stages: each stage starts a write of
/// the map data, whose completion report drives the window to the next
/// stage or to finishSave. This one writes the plain map file.
class FWEMapDataSaver
{
public:
  explicit FWEMapDataSaver(FWEEditMapWindow* mapWindow);
  virtual ~FWEMapDataSaver();

  virtual int numStages();

  bool startSave();
  bool startSaveAs(const QString& filePathName, const QString& robotName,
                   const QString& remoteFilePathName, bool isCopy);
  bool saveNextStage();
  bool isLastStage();
  bool finishSave(bool isSuccess);
  QString filePathName() const;
  int stage() const { return myStage; }
  virtual QString displayName();

  KxQMapData* mapData();
  KxQMap* map();

protected:
  virtual bool doStartSave();
  virtual bool doStartSaveAs(const QString& filePathName, const QString& robotName,
                             const QString& remoteFilePathName, bool isCopy);
  virtual bool doSaveStage(int stage);
  virtual bool doFinishSave();

  QPointer<FWEEditMapWindow> myMapWindowPtr;
  int myStage;
  QString myFilePathName;
  QString myDisplayName;
  bool myIsCopy;

private:
  bool begin();
  void end();
};

#endif // FWEMAPDATASAVER_H
