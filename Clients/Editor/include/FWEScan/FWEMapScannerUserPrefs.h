#ifndef FWEMAPSCANNERUSERPREFS_H
#define FWEMAPSCANNERUSERPREFS_H

#include "KxQCore/KxQUserPrefs.h"

#include <QString>

class KxQImageUserPrefs;

/// Every user setting of turning a scan log into a map, under "/2dScans":
/// the engine's error model and loop closing, guidance lines, reflector
/// posts, cleaning, what happens when a scan opens, batch mode, optional
/// messages, the robot trail, export values and the last robot
/// configuration chosen for processing.
class FWEMapScannerUserPrefs : public KxQUserPrefs
{
  Q_OBJECT

public:
  explicit FWEMapScannerUserPrefs(bool readState = true, QObject *parent = nullptr,
                                  const char *name = nullptr);
  ~FWEMapScannerUserPrefs() override;
  /// A working copy of prefs owned by owner, for a page to edit; null without prefs.
  static FWEMapScannerUserPrefs *workingCopy(FWEMapScannerUserPrefs *prefs, QObject *owner);

  bool setPrefs(const KxQUserPrefs *other) override;
  KxQUserPrefs *clone() override;
  KxQUserPrefs *createDefault() override;
  QString settingsGroup() override;
  void doSaveState(QSettings *settings) override;
  void doReadState(QSettings *settings) override;

  virtual bool isAutoFit() const;
  virtual bool isAutoTrack() const;
  virtual bool isUseLoopClosing() const;
  virtual double getMinLoopProbability() const;
  virtual double getMaxRange() const;
  virtual double getRangeError() const;
  virtual double getShiftError() const;
  virtual double getAngleError() const;
  virtual double getDriftError() const;
  virtual bool isUseGyroErrorModel() const;
  virtual double getGyroError() const;
  virtual bool isMatchLasersOnSameHeight() const;
  virtual bool isUseGuidanceLines() const;
  virtual bool isMergeGuidanceLines() const;
  virtual double getGuidanceLineMaxDist() const;
  virtual bool isAlignGuidanceToMainDir() const;
  virtual double getGuidanceLineAlignDirIncrement() const;
  virtual bool isUseReflectorPosts() const;
  virtual bool isUseReflectorPostLoopClosing() const;
  virtual int getCleanGridSize() const;
  virtual int getCleanMaxRange() const;
  virtual bool isAutoStart() const;
  virtual bool isAutoClean() const;
  virtual bool isAutoSave() const;
  virtual bool isBatchMode() const;
  virtual bool isAppendDateTimeInBatchMode() const;
  virtual bool isShowRegisteringStatus() const;
  virtual bool isShowRegistrationComplete() const;
  virtual bool isShowFileRename() const;
  virtual bool isShowBusyStatus() const;
  virtual bool isShowRobotTrail() const;
  virtual bool isShowRobotTrailDetails() const;
  virtual KxQImageUserPrefs *getImagePrefs() const;
  virtual double getDxfDivisor() const;
  virtual int getMapResolution() const;
  /// 0 normal, 1 fast (only when registering), 2 never.
  virtual int getScanMatchingMode() const;
  /// 0 normal, 1 raw.
  virtual int getScanMode() const;
  virtual bool isAddScanModeToStartButton() const;
  /// The configuration source last chosen (0 to 2), -1 none.
  virtual int getConfigDataType() const;
  virtual QString getConfigRobotName() const;
  virtual QString getConfigFileName() const;
  virtual QString getConfigFilePathName() const;

public slots:
  virtual void setAutoFit(bool isAutoFit);
  virtual void setAutoTrack(bool isAutoTrack);
  virtual void setUseLoopClosing(bool isUse);
  virtual void setMinLoopProbability(double probability);
  virtual void setMaxRange(double range);
  virtual void setRangeError(double rangeError);
  virtual void setShiftError(double shiftError);
  virtual void setAngleError(double angleError);
  virtual void setDriftError(double driftError);
  virtual void setUseGyroErrorModel(bool isUse);
  virtual void setGyroError(double gyroError);
  virtual void setMatchLasersOnSameHeight(bool isMatch);
  virtual void setUseGuidanceLines(bool isUse);
  virtual void setMergeGuidanceLines(bool isMerge);
  virtual void setGuidanceLineMaxDist(double dist);
  virtual void setAlignGuidanceToMainDir(bool isAlign);
  virtual void setGuidanceLineAlignDirIncrement(double increment);
  virtual void setUseReflectorPosts(bool isUse);
  virtual void setUseReflectorPostLoopClosing(bool isUse);
  virtual void setCleanGridSize(int gridSize);
  virtual void setCleanMaxRange(int maxRange);
  virtual void setAutoStart(bool isAutoStart);
  virtual void setAutoClean(bool isClean);
  virtual void setAutoSave(bool isSave);
  virtual void setBatchMode(bool isBatchMode);
  virtual void setAppendDateTimeInBatchMode(bool isAppend);
  virtual void setShowRegisteringStatus(bool isShow);
  virtual void setShowRegistrationComplete(bool isShow);
  virtual void setShowFileRename(bool isShow);
  virtual void setShowBusyStatus(bool isShow);
  virtual void setShowRobotTrail(bool isShow);
  virtual void setShowRobotTrailDetails(bool isShow);
  virtual void setDxfDivisor(double divisor);
  virtual void setMapResolution(int resolution);
  virtual void setScanMatchingMode(int mode);
  virtual void setScanMode(int mode);
  virtual void setAddScanModeToStartButton(bool isAdd);
  virtual void setConfigDataType(int type);
  virtual void setConfigRobotName(const QString &name);
  virtual void setConfigFileName(const QString &name);
  virtual void setConfigFilePathName(const QString &pathName);

private:
  template <class T>
  void store(T *member, const T &value);
  void storeDouble(double *member, double value);

  bool myIsAutoFit;
  bool myIsAutoTrack;
  bool myIsAutoStart;
  bool myIsAutoClean;
  bool myIsAutoSave;
  bool myIsBatchMode;
  bool myIsAppendDateTime;
  bool myIsUseLoopClosing;
  double myMinLoopProbability;
  double myMaxRange;
  double myRangeError;
  double myShiftError;
  double myAngleError;
  double myDriftError;
  bool myIsUseGyroErrorModel;
  double myGyroError;
  bool myIsMatchLasersOnSameHeight;
  bool myIsUseGuidanceLines;
  bool myIsMergeGuidanceLines;
  double myGuidanceLineMaxDist;
  bool myIsAlignGuidanceToMainDir;
  double myGuidanceLineAlignDirIncrement;
  bool myIsUseReflectorPosts;
  bool myIsUseReflectorPostLoopClosing;
  int myCleanGridSize;
  int myCleanMaxRange;
  bool myIsShowRegisteringStatus;
  bool myIsShowRegistrationComplete;
  bool myIsShowFileRename;
  bool myIsShowBusyStatus;
  bool myIsShowRobotTrail;
  bool myIsShowRobotTrailDetails;
  KxQImageUserPrefs *myImagePrefs;
  double myDxfDivisor;
  int myMapResolution;
  int myScanMatchingMode;
  int myScanMode;
  bool myIsAddScanModeToStartButton;
  int myConfigDataType;
  QString myConfigRobotName;
  QString myConfigFileName;
  QString myConfigFilePathName;
};

#endif // FWEMAPSCANNERUSERPREFS_H
