#include "FWEScan/FWEMapScannerUserPrefs.h"

#include "KxQCore/DerivedSettings.h"
#include "KxQGui/KxQImageUserPrefs.h"
#include "base/KxUtil.h"

#include <QCoreApplication>
#include <QSettings>

#include <cmath>

namespace
{
/// Doubles go through the application's double reader, which also takes a
/// value stored under the key without its final "2".
double readScanDouble(QSettings *settings, const char *key, double current)
{
  const QString k = QString::fromLatin1(key);
  if (auto *derived = qobject_cast<DerivedSettings *>(settings))
    return derived->readDouble(k, current, nullptr);
  bool ok = false;
  const double value = settings->value(k, current).toDouble(&ok);
  return ok ? value : current;
}

bool readScanBool(QSettings *settings, const char *key, bool current)
{
  return settings->value(QString::fromLatin1(key), current).toBool();
}

int readScanInt(QSettings *settings, const char *key, int current)
{
  return settings->value(QString::fromLatin1(key), current).toInt();
}

QString readScanString(QSettings *settings, const char *key, const QString &current)
{
  return settings->value(QString::fromLatin1(key), current).toString();
}
} // namespace

FWEMapScannerUserPrefs *FWEMapScannerUserPrefs::workingCopy(FWEMapScannerUserPrefs *prefs,
                                                            QObject *owner)
{
  if (prefs == nullptr)
    return nullptr;
  auto *copy = new FWEMapScannerUserPrefs(false, owner);
  copy->setPrefs(prefs);
  return copy;
}

FWEMapScannerUserPrefs::FWEMapScannerUserPrefs(bool readState, QObject *parent, const char *name)
    : KxQUserPrefs(parent, name), myIsAutoFit(true), myIsAutoTrack(false), myIsAutoStart(true),
      myIsAutoClean(true), myIsAutoSave(true), myIsBatchMode(false), myIsAppendDateTime(true),
      myIsUseLoopClosing(true), myMinLoopProbability(0.8), myMaxRange(16000), myRangeError(20),
      myShiftError(20), myAngleError(2), myDriftError(1), myIsUseGyroErrorModel(false),
      myGyroError(0.3), myIsMatchLasersOnSameHeight(false), myIsUseGuidanceLines(true),
      myIsMergeGuidanceLines(true), myGuidanceLineMaxDist(1000), myIsAlignGuidanceToMainDir(true),
      myGuidanceLineAlignDirIncrement(90), myIsUseReflectorPosts(true),
      myIsUseReflectorPostLoopClosing(true), myCleanGridSize(50), myCleanMaxRange(8000),
      myIsShowRegisteringStatus(true), myIsShowRegistrationComplete(true), myIsShowFileRename(true),
      myIsShowBusyStatus(true), myIsShowRobotTrail(false), myIsShowRobotTrailDetails(true),
      myImagePrefs(new KxQImageUserPrefs(false, this)), myDxfDivisor(1.0), myMapResolution(20),
      myScanMatchingMode(0), myScanMode(0), myIsAddScanModeToStartButton(false),
      myConfigDataType(-1)
{
  if (readState)
  {
    this->readState();
    if (QCoreApplication::instance() != nullptr)
      connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
              &KxQUserPrefs::saveState);
  }
}

FWEMapScannerUserPrefs::~FWEMapScannerUserPrefs() = default;

bool FWEMapScannerUserPrefs::setPrefs(const KxQUserPrefs *other)
{
  const auto *o = qobject_cast<const FWEMapScannerUserPrefs *>(other);
  if (o == nullptr)
    return false;
  myIsAutoFit = o->isAutoFit();
  myIsAutoTrack = o->isAutoTrack();
  myIsAutoStart = o->isAutoStart();
  myIsAutoClean = o->isAutoClean();
  myIsAutoSave = o->isAutoSave();
  myIsBatchMode = o->isBatchMode();
  myIsAppendDateTime = o->isAppendDateTimeInBatchMode();
  myIsUseLoopClosing = o->isUseLoopClosing();
  myMinLoopProbability = o->getMinLoopProbability();
  myMaxRange = o->getMaxRange();
  myRangeError = o->getRangeError();
  myShiftError = o->getShiftError();
  myAngleError = o->getAngleError();
  myDriftError = o->getDriftError();
  myIsUseGyroErrorModel = o->isUseGyroErrorModel();
  myGyroError = o->getGyroError();
  myIsMatchLasersOnSameHeight = o->isMatchLasersOnSameHeight();
  myIsUseGuidanceLines = o->isUseGuidanceLines();
  myIsMergeGuidanceLines = o->isMergeGuidanceLines();
  myGuidanceLineMaxDist = o->getGuidanceLineMaxDist();
  myIsAlignGuidanceToMainDir = o->isAlignGuidanceToMainDir();
  myGuidanceLineAlignDirIncrement = o->getGuidanceLineAlignDirIncrement();
  myIsUseReflectorPosts = o->isUseReflectorPosts();
  myIsUseReflectorPostLoopClosing = o->isUseReflectorPostLoopClosing();
  myCleanGridSize = o->getCleanGridSize();
  myCleanMaxRange = o->getCleanMaxRange();
  myIsShowRegisteringStatus = o->isShowRegisteringStatus();
  myIsShowRegistrationComplete = o->isShowRegistrationComplete();
  myIsShowFileRename = o->isShowFileRename();
  myIsShowBusyStatus = o->isShowBusyStatus();
  myIsShowRobotTrail = o->isShowRobotTrail();
  myIsShowRobotTrailDetails = o->isShowRobotTrailDetails();
  myImagePrefs->setPrefs(o->getImagePrefs());
  myDxfDivisor = o->getDxfDivisor();
  myMapResolution = o->getMapResolution();
  myScanMatchingMode = o->getScanMatchingMode();
  myScanMode = o->getScanMode();
  myIsAddScanModeToStartButton = o->isAddScanModeToStartButton();
  myConfigDataType = o->getConfigDataType();
  myConfigRobotName = o->getConfigRobotName();
  myConfigFileName = o->getConfigFileName();
  myConfigFilePathName = o->getConfigFilePathName();
  emit prefsChanged();
  return true;
}

KxQUserPrefs *FWEMapScannerUserPrefs::clone()
{
  FWEMapScannerUserPrefs *copy = new FWEMapScannerUserPrefs(false);
  copy->setPrefs(this);
  return copy;
}

KxQUserPrefs *FWEMapScannerUserPrefs::createDefault()
{
  return new FWEMapScannerUserPrefs(false);
}

QString FWEMapScannerUserPrefs::settingsGroup()
{
  return QStringLiteral("/2dScans");
}

void FWEMapScannerUserPrefs::doSaveState(QSettings *s)
{
  s->setValue(QStringLiteral("/isAutoFit"), myIsAutoFit);
  s->setValue(QStringLiteral("/isAutoTrack"), myIsAutoTrack);
  s->setValue(QStringLiteral("/isAutoStart"), myIsAutoStart);
  s->setValue(QStringLiteral("/isAutoClean"), myIsAutoClean);
  s->setValue(QStringLiteral("/isAutoSave"), myIsAutoSave);
  s->setValue(QStringLiteral("/isBatchMode"), myIsBatchMode);
  s->setValue(QStringLiteral("/isAppendDateTime"), myIsAppendDateTime);
  s->setValue(QStringLiteral("/isUseLoop"), myIsUseLoopClosing);
  s->setValue(QStringLiteral("/minLoopProb2"), myMinLoopProbability);
  s->setValue(QStringLiteral("/maxRange2"), myMaxRange);
  s->setValue(QStringLiteral("/rangeError2"), myRangeError);
  s->setValue(QStringLiteral("/shiftError2"), myShiftError);
  s->setValue(QStringLiteral("/angleError2"), myAngleError);
  s->setValue(QStringLiteral("/driftError2"), myDriftError);
  s->setValue(QStringLiteral("/isUseGyroErrorModel"), myIsUseGyroErrorModel);
  s->setValue(QStringLiteral("/gyroError"), myGyroError);
  s->setValue(QStringLiteral("/isMatchLasersOnSameHeight"), myIsMatchLasersOnSameHeight);
  s->setValue(QStringLiteral("/isUseGuidanceLines"), myIsUseGuidanceLines);
  s->setValue(QStringLiteral("/isMergeGuidanceLines"), myIsMergeGuidanceLines);
  s->setValue(QStringLiteral("/guidanceLineMaxDist"), myGuidanceLineMaxDist);
  s->setValue(QStringLiteral("/isAlignGuidanceToMainDir"), myIsAlignGuidanceToMainDir);
  s->setValue(QStringLiteral("/guidanceLineAlignDirIncrement"), myGuidanceLineAlignDirIncrement);
  s->setValue(QStringLiteral("/isUseReflectorPosts"), myIsUseReflectorPosts);
  s->setValue(QStringLiteral("/isUseReflectorPostLoopClosing"), myIsUseReflectorPostLoopClosing);
  s->setValue(QStringLiteral("/cleanGridSize"), myCleanGridSize);
  s->setValue(QStringLiteral("/cleanMaxRange"), myCleanMaxRange);
  s->setValue(QStringLiteral("/isShowRegisteringStatus"), myIsShowRegisteringStatus);
  s->setValue(QStringLiteral("/isShowRegistrationComplete"), myIsShowRegistrationComplete);
  s->setValue(QStringLiteral("/isShowFileRename"), myIsShowFileRename);
  s->setValue(QStringLiteral("/isShowBusy"), myIsShowBusyStatus);
  s->setValue(QStringLiteral("/isShowRobotTrail"), myIsShowRobotTrail);
  s->setValue(QStringLiteral("/isShowRobotTrailDetails"), myIsShowRobotTrailDetails);
  s->beginGroup(QStringLiteral("/Jpeg"));
  static_cast<KxQUserPrefs *>(myImagePrefs)->doSaveState(s);
  s->endGroup();
  s->setValue(QStringLiteral("/dxfDivisor2"), myDxfDivisor);
  s->setValue(QStringLiteral("/mapResolution"), myMapResolution);
  s->setValue(QStringLiteral("/scanMatchingMode"), myScanMatchingMode);
  s->setValue(QStringLiteral("/scanMode"), myScanMode);
  s->setValue(QStringLiteral("/isAddScanModeStartMode"), myIsAddScanModeToStartButton);
  s->setValue(QStringLiteral("/configDataType"), myConfigDataType);
  s->setValue(QStringLiteral("/configRobotName"), myConfigRobotName);
  s->setValue(QStringLiteral("/configFileName"), myConfigFileName);
  s->setValue(QStringLiteral("/configFilePathName"), myConfigFilePathName);
}

void FWEMapScannerUserPrefs::doReadState(QSettings *s)
{
  myIsAutoFit = readScanBool(s, "/isAutoFit", myIsAutoFit);
  myIsAutoTrack = readScanBool(s, "/isAutoTrack", myIsAutoTrack);
  myIsAutoStart = readScanBool(s, "/isAutoStart", myIsAutoStart);
  myIsAutoClean = readScanBool(s, "/isAutoClean", myIsAutoClean);
  myIsAutoSave = readScanBool(s, "/isAutoSave", myIsAutoSave);
  myIsBatchMode = readScanBool(s, "/isBatchMode", myIsBatchMode);
  myIsAppendDateTime = readScanBool(s, "/isAppendDateTime", myIsAppendDateTime);
  myIsUseLoopClosing = readScanBool(s, "/isUseLoop", myIsUseLoopClosing);
  myMinLoopProbability = readScanDouble(s, "/minLoopProb2", myMinLoopProbability);
  // A probability no loop reaches means loop closing is off.
  if (myMinLoopProbability > 1)
    myIsUseLoopClosing = false;
  myMaxRange = readScanDouble(s, "/maxRange2", myMaxRange);
  myRangeError = readScanDouble(s, "/rangeError2", myRangeError);
  myShiftError = readScanDouble(s, "/shiftError2", myShiftError);
  myAngleError = readScanDouble(s, "/angleError2", myAngleError);
  myDriftError = readScanDouble(s, "/driftError2", myDriftError);
  myIsUseGyroErrorModel = readScanBool(s, "/isUseGyroErrorModel", myIsUseGyroErrorModel);
  myGyroError = readScanDouble(s, "/gyroError", myGyroError);
  myIsMatchLasersOnSameHeight =
      readScanBool(s, "/isMatchLasersOnSameHeight", myIsMatchLasersOnSameHeight);
  myIsUseGuidanceLines = readScanBool(s, "/isUseGuidanceLines", myIsUseGuidanceLines);
  myIsMergeGuidanceLines = readScanBool(s, "/isMergeGuidanceLines", myIsMergeGuidanceLines);
  myGuidanceLineMaxDist = readScanDouble(s, "/guidanceLineMaxDist", myGuidanceLineMaxDist);
  myIsAlignGuidanceToMainDir =
      readScanBool(s, "/isAlignGuidanceToMainDir", myIsAlignGuidanceToMainDir);
  myGuidanceLineAlignDirIncrement =
      readScanDouble(s, "/guidanceLineAlignDirIncrement", myGuidanceLineAlignDirIncrement);
  myIsUseReflectorPosts = readScanBool(s, "/isUseReflectorPosts", myIsUseReflectorPosts);
  myIsUseReflectorPostLoopClosing =
      readScanBool(s, "/isUseReflectorPostLoopClosing", myIsUseReflectorPostLoopClosing);
  myCleanGridSize = readScanInt(s, "/cleanGridSize", myCleanGridSize);
  myCleanMaxRange = readScanInt(s, "/cleanMaxRange", myCleanMaxRange);
  myIsShowRegisteringStatus =
      readScanBool(s, "/isShowRegisteringStatus", myIsShowRegisteringStatus);
  myIsShowRegistrationComplete =
      readScanBool(s, "/isShowRegistrationComplete", myIsShowRegistrationComplete);
  myIsShowFileRename = readScanBool(s, "/isShowFileRename", myIsShowFileRename);
  myIsShowBusyStatus = readScanBool(s, "/isShowBusy", myIsShowBusyStatus);
  myIsShowRobotTrail = readScanBool(s, "/isShowRobotTrail", myIsShowRobotTrail);
  myIsShowRobotTrailDetails =
      readScanBool(s, "/isShowRobotTrailDetails", myIsShowRobotTrailDetails);
  s->beginGroup(QStringLiteral("/Jpeg"));
  static_cast<KxQUserPrefs *>(myImagePrefs)->doReadState(s);
  s->endGroup();
  myDxfDivisor = readScanDouble(s, "/dxfDivisor2", myDxfDivisor);
  myMapResolution = readScanInt(s, "/mapResolution", myMapResolution);
  myScanMatchingMode = readScanInt(s, "/scanMatchingMode", myScanMatchingMode);
  myScanMode = readScanInt(s, "/scanMode", myScanMode) == 1 ? 1 : 0;
  myIsAddScanModeToStartButton =
      readScanBool(s, "/isAddScanModeStartMode", myIsAddScanModeToStartButton);
  const int type = readScanInt(s, "/configDataType", myConfigDataType);
  myConfigDataType = (type >= 0 && type <= 2) ? type : -1;
  myConfigRobotName = readScanString(s, "/configRobotName", myConfigRobotName);
  myConfigFileName = readScanString(s, "/configFileName", myConfigFileName);
  myConfigFilePathName = readScanString(s, "/configFilePathName", myConfigFilePathName);
}

template <class T>
void FWEMapScannerUserPrefs::store(T *member, const T &value)
{
  if (*member == value)
    return;
  *member = value;
  emit prefsChanged();
}

void FWEMapScannerUserPrefs::storeDouble(double *member, double value)
{
  if (std::fabs(*member - value) < KxUtil::epsilon())
    return;
  *member = value;
  emit prefsChanged();
}

// clang-format off
bool FWEMapScannerUserPrefs::isAutoFit() const { return myIsAutoFit; }
bool FWEMapScannerUserPrefs::isAutoTrack() const { return myIsAutoTrack; }
bool FWEMapScannerUserPrefs::isUseLoopClosing() const { return myIsUseLoopClosing; }
double FWEMapScannerUserPrefs::getMinLoopProbability() const { return myMinLoopProbability; }
double FWEMapScannerUserPrefs::getMaxRange() const { return myMaxRange; }
double FWEMapScannerUserPrefs::getRangeError() const { return myRangeError; }
double FWEMapScannerUserPrefs::getShiftError() const { return myShiftError; }
double FWEMapScannerUserPrefs::getAngleError() const { return myAngleError; }
double FWEMapScannerUserPrefs::getDriftError() const { return myDriftError; }
bool FWEMapScannerUserPrefs::isUseGyroErrorModel() const { return myIsUseGyroErrorModel; }
double FWEMapScannerUserPrefs::getGyroError() const { return myGyroError; }
bool FWEMapScannerUserPrefs::isMatchLasersOnSameHeight() const { return myIsMatchLasersOnSameHeight; }
bool FWEMapScannerUserPrefs::isUseGuidanceLines() const { return myIsUseGuidanceLines; }
bool FWEMapScannerUserPrefs::isMergeGuidanceLines() const { return myIsMergeGuidanceLines; }
double FWEMapScannerUserPrefs::getGuidanceLineMaxDist() const { return myGuidanceLineMaxDist; }
bool FWEMapScannerUserPrefs::isAlignGuidanceToMainDir() const { return myIsAlignGuidanceToMainDir; }
double FWEMapScannerUserPrefs::getGuidanceLineAlignDirIncrement() const { return myGuidanceLineAlignDirIncrement; }
bool FWEMapScannerUserPrefs::isUseReflectorPosts() const { return myIsUseReflectorPosts; }
bool FWEMapScannerUserPrefs::isUseReflectorPostLoopClosing() const { return myIsUseReflectorPostLoopClosing; }
int FWEMapScannerUserPrefs::getCleanGridSize() const { return myCleanGridSize; }
int FWEMapScannerUserPrefs::getCleanMaxRange() const { return myCleanMaxRange; }
bool FWEMapScannerUserPrefs::isAutoStart() const { return myIsAutoStart; }
bool FWEMapScannerUserPrefs::isAutoClean() const { return myIsAutoClean; }
bool FWEMapScannerUserPrefs::isAutoSave() const { return myIsAutoSave; }
bool FWEMapScannerUserPrefs::isBatchMode() const { return myIsBatchMode; }
bool FWEMapScannerUserPrefs::isAppendDateTimeInBatchMode() const { return myIsAppendDateTime; }
bool FWEMapScannerUserPrefs::isShowRegisteringStatus() const { return myIsShowRegisteringStatus; }
bool FWEMapScannerUserPrefs::isShowRegistrationComplete() const { return myIsShowRegistrationComplete; }
bool FWEMapScannerUserPrefs::isShowFileRename() const { return myIsShowFileRename; }
bool FWEMapScannerUserPrefs::isShowBusyStatus() const { return myIsShowBusyStatus; }
bool FWEMapScannerUserPrefs::isShowRobotTrail() const { return myIsShowRobotTrail; }
bool FWEMapScannerUserPrefs::isShowRobotTrailDetails() const { return myIsShowRobotTrailDetails; }
KxQImageUserPrefs* FWEMapScannerUserPrefs::getImagePrefs() const { return myImagePrefs; }
double FWEMapScannerUserPrefs::getDxfDivisor() const { return myDxfDivisor; }
int FWEMapScannerUserPrefs::getMapResolution() const { return myMapResolution; }
int FWEMapScannerUserPrefs::getScanMatchingMode() const { return myScanMatchingMode; }
int FWEMapScannerUserPrefs::getScanMode() const { return myScanMode; }
bool FWEMapScannerUserPrefs::isAddScanModeToStartButton() const { return myIsAddScanModeToStartButton; }
int FWEMapScannerUserPrefs::getConfigDataType() const { return myConfigDataType; }
QString FWEMapScannerUserPrefs::getConfigRobotName() const { return myConfigRobotName; }
QString FWEMapScannerUserPrefs::getConfigFileName() const { return myConfigFileName; }
QString FWEMapScannerUserPrefs::getConfigFilePathName() const { return myConfigFilePathName; }

void FWEMapScannerUserPrefs::setAutoFit(bool v) { store(&myIsAutoFit, v); }
void FWEMapScannerUserPrefs::setAutoTrack(bool v) { store(&myIsAutoTrack, v); }
void FWEMapScannerUserPrefs::setUseLoopClosing(bool v) { store(&myIsUseLoopClosing, v); }
void FWEMapScannerUserPrefs::setMinLoopProbability(double v) { storeDouble(&myMinLoopProbability, v); }
void FWEMapScannerUserPrefs::setMaxRange(double v) { storeDouble(&myMaxRange, v); }
void FWEMapScannerUserPrefs::setRangeError(double v) { storeDouble(&myRangeError, v); }
void FWEMapScannerUserPrefs::setShiftError(double v) { storeDouble(&myShiftError, v); }
void FWEMapScannerUserPrefs::setAngleError(double v) { storeDouble(&myAngleError, v); }
void FWEMapScannerUserPrefs::setDriftError(double v) { storeDouble(&myDriftError, v); }
void FWEMapScannerUserPrefs::setUseGyroErrorModel(bool v) { store(&myIsUseGyroErrorModel, v); }
void FWEMapScannerUserPrefs::setGyroError(double v) { storeDouble(&myGyroError, v); }
void FWEMapScannerUserPrefs::setMatchLasersOnSameHeight(bool v) { store(&myIsMatchLasersOnSameHeight, v); }
void FWEMapScannerUserPrefs::setUseGuidanceLines(bool v) { store(&myIsUseGuidanceLines, v); }
void FWEMapScannerUserPrefs::setMergeGuidanceLines(bool v) { store(&myIsMergeGuidanceLines, v); }
void FWEMapScannerUserPrefs::setGuidanceLineMaxDist(double v) { storeDouble(&myGuidanceLineMaxDist, v); }
void FWEMapScannerUserPrefs::setAlignGuidanceToMainDir(bool v) { store(&myIsAlignGuidanceToMainDir, v); }
void FWEMapScannerUserPrefs::setGuidanceLineAlignDirIncrement(double v) { storeDouble(&myGuidanceLineAlignDirIncrement, v); }
void FWEMapScannerUserPrefs::setUseReflectorPosts(bool v) { store(&myIsUseReflectorPosts, v); }
void FWEMapScannerUserPrefs::setUseReflectorPostLoopClosing(bool v) { store(&myIsUseReflectorPostLoopClosing, v); }
void FWEMapScannerUserPrefs::setCleanGridSize(int v) { store(&myCleanGridSize, v); }
void FWEMapScannerUserPrefs::setCleanMaxRange(int v) { store(&myCleanMaxRange, v); }
void FWEMapScannerUserPrefs::setAutoStart(bool v) { store(&myIsAutoStart, v); }
void FWEMapScannerUserPrefs::setAutoClean(bool v) { store(&myIsAutoClean, v); }
void FWEMapScannerUserPrefs::setAutoSave(bool v) { store(&myIsAutoSave, v); }
void FWEMapScannerUserPrefs::setBatchMode(bool v) { store(&myIsBatchMode, v); }
void FWEMapScannerUserPrefs::setAppendDateTimeInBatchMode(bool v) { store(&myIsAppendDateTime, v); }
void FWEMapScannerUserPrefs::setShowRegisteringStatus(bool v) { store(&myIsShowRegisteringStatus, v); }
void FWEMapScannerUserPrefs::setShowRegistrationComplete(bool v) { store(&myIsShowRegistrationComplete, v); }
void FWEMapScannerUserPrefs::setShowFileRename(bool v) { store(&myIsShowFileRename, v); }
void FWEMapScannerUserPrefs::setShowBusyStatus(bool v) { store(&myIsShowBusyStatus, v); }
void FWEMapScannerUserPrefs::setShowRobotTrail(bool v) { store(&myIsShowRobotTrail, v); }
void FWEMapScannerUserPrefs::setShowRobotTrailDetails(bool v) { store(&myIsShowRobotTrailDetails, v); }
void FWEMapScannerUserPrefs::setDxfDivisor(double v) { storeDouble(&myDxfDivisor, v); }
void FWEMapScannerUserPrefs::setMapResolution(int v) { store(&myMapResolution, v); }
void FWEMapScannerUserPrefs::setScanMatchingMode(int v) { store(&myScanMatchingMode, v); }
void FWEMapScannerUserPrefs::setScanMode(int v) { store(&myScanMode, v); }
void FWEMapScannerUserPrefs::setAddScanModeToStartButton(bool v) { store(&myIsAddScanModeToStartButton, v); }
void FWEMapScannerUserPrefs::setConfigDataType(int v) { store(&myConfigDataType, (v >= 0 && v <= 2) ? v : -1); }
void FWEMapScannerUserPrefs::setConfigRobotName(const QString& v) { store(&myConfigRobotName, v); }
void FWEMapScannerUserPrefs::setConfigFileName(const QString& v) { store(&myConfigFileName, v); }
void FWEMapScannerUserPrefs::setConfigFilePathName(const QString& v) { store(&myConfigFilePathName, v); }
// clang-format on
