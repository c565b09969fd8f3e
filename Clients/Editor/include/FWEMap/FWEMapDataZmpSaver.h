#ifndef FWEMAPDATAZMPSAVER_H
#define FWEMAPDATAZMPSAVER_H

#include "FWEMap/FWEMapDataSaver.h"

/// Writes a zipped map package: the SVG pictures and the scan package at
/// the start, one stage per map extract, then the master "Map.map"; the
/// archive is built from the working directory when every stage is done.
class FWEMapDataZmpSaver : public FWEMapDataSaver
{
public:
  explicit FWEMapDataZmpSaver(FWEEditMapWindow *mapWindow);
  ~FWEMapDataZmpSaver() override;

  int numStages() override;

protected:
  bool doStartSave() override;
  bool doStartSaveAs(const QString &filePathName, const QString &robotName,
                     const QString &remoteFilePathName, bool isCopy) override;
  bool doSaveStage(int stage) override;
  bool doFinishSave() override;
  std::function<bool()> finishWork() override;

private:
  /// Zips the working folder into a new archive that replaces the package.
  static bool writeArchive(const QString &zmpFilePathName, const QString &tempPathName);
  void zipExtract();
  void showStatus(const QString &text, int timeout = 0);

  QString myMapName;
  QString myZmpFilePathName;
  QString myRobotName;
  QString myRemoteFilePathName;
  QString myTempPathName;
  bool myIsTempDirOwned;
  QString myExtractFilePathName;
  QString myExtractZipFilePathName;
};

#endif // FWEMAPDATAZMPSAVER_H
