#ifndef FWEEDITZ2DWINDOW_H
#define FWEEDITZ2DWINDOW_H

#include "FWEScan/FWEEditScanWindow.h"

#include <string>
#include <vector>

class FWEMapScannerUserPrefs;
class KxZipFile;

/// The scan window of a scan package (".z2d"): the package is unpacked
/// into the window's private folder, the scan processing reads and writes
/// those members in place, and saving packs the folder again. A package
/// that already holds its corrected scan and input map skips registration.
/// Nested in a map package window, it takes that window's map as input and
/// promotes its result onto that window's file.
class FWEEditZ2dWindow : public FWEEditScanWindow
{
  Q_OBJECT

public:
  FWEEditZ2dWindow(const QString &filePathName, QWidget *parent, int openKind);
  ~FWEEditZ2dWindow() override;

  /// Makes the window of a "Scan Package" document (FWEWindowKinds).
  static FWEEditWindow *create(const QString &filePathName, bool isNew, const QString &format,
                               FWEEditWindow::EditWindowAddAction addAction);
  /// The window of a package that a map package window holds; that window
  /// becomes its top-level edit window. Null when the package is not valid.
  static FWEEditZ2dWindow *createNested(const QString &filePathName, FWEEditWindow *topLevel);

  // Edit, map and scan window
  QString editWindowName() override;
  QString fileFormat() override;
  QString fileFilter() override;
  QString defaultSaveAsFilePathName() override;
  using FWEEditScanWindow::doPreSave;
  bool doPreSave(const QString &filePathName, const QString &selectedFilter) override;
  bool isOverwriteCheckNeeded(const QString &filePathName, const QString &filter) override;
  using FWEEditScanWindow::saveAs;
  int saveAs(const QString &filePathName, const QString &robotName,
             const QString &remoteFilePathName, const QString &selectedFilter,
             bool isCopy) override;
  bool isModified() override;
  void setTopLevelEditWindow(QWidget *window) override;
  QString filePathNameToOpen() override;
  KxQMapData *createMapData() override;
  using FWEEditScanWindow::saveZ2dFile;
  bool saveZ2dFile(const char *z2dFilePathName, bool isWithOriginals) override;
  bool loadConfigData(const QStringList &requiredSections) override;
  bool canAutoSave() override;
  void promoteToMap(const QString &mapFilePathName) override;
  QString scanFilePathName() override;
  QString correctedScanFileName() override;
  QString inMapFileName() override;
  QString configFileName() override;
  QString snapshotDir(int kind) override;
  QString filePathNameForFilter(const QString &filePathName,
                                const QString &selectedFilter) override;
  bool isReadyForRequests() override;
  bool verifyClose(const QString &question, bool isClosing) override;
  void initScan(const QString &scanFilePathName) override;

  /// Unpacks "snapshots.zip" into the folder "snapshots" once.
  void unpackSnapshots() override;

  using FWEEditScanWindow::handleConfigChanged;

  // Own operations
  virtual bool needsScanProcessing();
  virtual bool isPackageModified();
  virtual void setPackageModified(bool isModified);

  bool hasOriginalScan() const { return myHasOriginalScan; }
  bool hasCorrectedScan() const { return myHasCorrectedScan; }
  bool hasInputMap() const { return myHasInputMap; }
  bool hasConfiguration() const { return myHasConfiguration; }
  bool hasScannerSettings() const { return myHasScannerSettings; }
  QString scanPath() const { return myScanPath; }
  QString outMapPath() const { return myOutMapPath; }
  QString settingsPath() const { return mySettingsPath; }
  FWEMapScannerUserPrefs *packageSettings() const { return myPackageSettings; }
  const std::vector<std::string> &suffixes() const { return mySuffixes; }
  bool isLoadingPackageConfig() const { return myIsLoadingPackageConfig; }
  bool isNeedsRegistering() const { return myIsNeedsRegistering; }

public slots:
  void save() override;
  void handleRequestInProgressChanged(int request, bool isInProgress) override;
  void handleRequestComplete(int request, bool isSuccess, const QString &errorMsg) override;
  void handleOpenTimeout() override;
  void handleScanPrefsChanged() override;
  void handleMapItemsCreated() override;
  virtual void handleConfigChanged(int configType);
  virtual void handleAboutToLoadLocalFromFile(const QString &fileName);
  virtual void handleLoadLocalFromFileComplete(bool isSuccess, const QString &extraInfo);

protected:
  void startPostProcessingSaves() override;
  QString extraDataDirName() override;
  bool addScanPrefsToZipFile(KxZ2dFile *zipFile) override;
  bool createCorrectedScanTempFile() override;
  bool createInMapTempFile() override;
  bool createOutMapTempFile() override;
  virtual bool addSnapshotsToZipFile(KxZipFile *zipFile);

private:
  /// Opens an unpacked member for reading and writing in place of a
  /// temporary file; false (and nothing kept) when it cannot be opened.
  bool openMember(QFile **file, const QString &path);
  /// Writes the package settings into the unpacked settings member.
  bool writePackageSettings();
  QString memberPath(const std::string &member) const;

  bool myHasOriginalScan;
  bool myHasCorrectedScan;
  bool myHasInputMap;
  bool myHasConfiguration;
  bool myHasScannerSettings;
  bool myIsShowLoadErrors;
  QString myScanPath;
  QString myCorrectedScanPath;
  QString myInMapPath;
  QString myOutMapPath;
  QString myConfigPath;
  QString mySettingsPath;
  QString myInMapMemberName;
  std::vector<std::string> mySuffixes;
  FWEMapScannerUserPrefs *myPackageSettings;
  bool myIsSettingsPushInProgress;
  bool myIsPackageModified;
  bool myIsLoadingPackageConfig;
  bool myIsNeedsRegistering;
};

#endif // FWEEDITZ2DWINDOW_H
