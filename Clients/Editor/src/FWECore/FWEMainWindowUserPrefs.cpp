#include "FWECore/FWEMainWindowUserPrefs.h"

#include "KxQCore/DerivedSettings.h"
#include "KxQCore/KxQGlobal.h"

namespace
{
const char *UNIT = "FWEGui/FWEMainWindowUserPrefs";
const QChar LIST_SEPARATOR = QLatin1Char('|');

const char *const DIALOG_KEYS[FWEGui::DIALOG_TYPE_COUNT] = {"/isDigitalIOVisible",
                                                            "/isDataStoreVisible",
                                                            "/isCentralDataStoreVisible",
                                                            "/isAudioVisible",
                                                            "/isVideoVisible",
                                                            "/isTasksVisible",
                                                            "/isDashboardVisible",
                                                            "/isMacrosVisible",
                                                            "/isRoutesVisible",
                                                            "/isTraceTasksVisible",
                                                            "/isDebugToolsVisible",
                                                            "/isTeskWindowVisible",
                                                            "/isCentralTeskWindowVisible",
                                                            "/isDebugReplayVisible",
                                                            "/isCentralDebugReplayVisible"};

QStringList readList(QSettings *settings, const QString &key)
{
  DerivedSettings *derived = qobject_cast<DerivedSettings *>(settings);
  if (!KXQ_ASSERT(derived != nullptr, UNIT))
    return QStringList();
  return derived->readStringList(key, LIST_SEPARATOR, nullptr);
}

void writeList(QSettings *settings, const QString &key, const QStringList &list)
{
  DerivedSettings *derived = qobject_cast<DerivedSettings *>(settings);
  if (KXQ_ASSERT(derived != nullptr, UNIT))
    derived->writeStringList(key, list, LIST_SEPARATOR);
}

bool readBool(QSettings *settings, const char *key, bool current)
{
  return settings->value(QLatin1String(key), current).toBool();
}

int readInt(QSettings *settings, const char *key, int current)
{
  return settings->value(QLatin1String(key), current).toInt();
}
} // namespace

FWEMainWindowUserPrefs::FWEMainWindowUserPrefs(bool isRead, QObject *parent, const char *name)
    : KxQMainWindowUserPrefs(false, parent, name), myIsEditTabbed(true), myIsEditMaximized(true),
      myIsSnap(false), myCustomColCount(2), myIsAddDataItems(false), myIsMoveDataItems(true),
      myIsEasyEditDataItems(true), myIsAdvancedVideo(false), myAdvancedVideoLevel(0),
      myIsTrackBlobs(false), myIsAddTearOffMapDataItem(true), myIsIncludeShowMatches(false),
      myIsShowDataMatches(false), myIsShowUserMatches(false), myNumZmpSvgFiles(0),
      myNumZmpExtractFiles(0), myIsZmpExtractFilesZipped(false), myIsZmpIncludesZ2d(true),
      myPortalisTimeout(30)
{
  for (bool &visible : myIsDialogVisible)
    visible = false;
  if (isRead)
    readState();
}

FWEMainWindowUserPrefs::~FWEMainWindowUserPrefs() = default;

bool FWEMainWindowUserPrefs::copyOwnFields(const FWEMainWindowUserPrefs *o)
{
  myIsEditTabbed = o->myIsEditTabbed;
  myIsEditMaximized = o->myIsEditMaximized;
  myIsSnap = o->myIsSnap;
  myCustomColCount = o->myCustomColCount;
  for (int i = 0; i < FWEGui::DIALOG_TYPE_COUNT; ++i)
    myIsDialogVisible[i] = o->myIsDialogVisible[i];
  myIsAddDataItems = o->myIsAddDataItems;
  myIsMoveDataItems = o->myIsMoveDataItems;
  myIsEasyEditDataItems = o->myIsEasyEditDataItems;
  myIsAdvancedVideo = o->myIsAdvancedVideo;
  myAdvancedVideoLevel = o->myAdvancedVideoLevel;
  myIsTrackBlobs = o->myIsTrackBlobs;
  myIsAddTearOffMapDataItem = o->myIsAddTearOffMapDataItem;
  myIsIncludeShowMatches = o->myIsIncludeShowMatches;
  myShowMatchesRegExpList = o->myShowMatchesRegExpList;
  myShowMatchesTypeList = o->myShowMatchesTypeList;
  myIsShowDataMatches = o->myIsShowDataMatches;
  myIsShowUserMatches = o->myIsShowUserMatches;
  mySupportedFileFormats = o->mySupportedFileFormats;
  mySupportedExtraProcessors = o->mySupportedExtraProcessors;
  mySupportedScanFeatures = o->mySupportedScanFeatures;
  myNumZmpSvgFiles = o->myNumZmpSvgFiles;
  myZmpSvgTypesList = o->myZmpSvgTypesList;
  myNumZmpExtractFiles = o->myNumZmpExtractFiles;
  myZmpExtractTypesList = o->myZmpExtractTypesList;
  myIsZmpExtractFilesZipped = o->myIsZmpExtractFilesZipped;
  myIsZmpIncludesZ2d = o->myIsZmpIncludesZ2d;
  myPortalisTimeout = o->myPortalisTimeout;
  return true;
}

bool FWEMainWindowUserPrefs::setPrefs(const KxQUserPrefs *other)
{
  const FWEMainWindowUserPrefs *prefs = qobject_cast<const FWEMainWindowUserPrefs *>(other);
  if (prefs == nullptr)
    return false;
  KxQMainWindowUserPrefs::setPrefs(prefs);
  return copyOwnFields(prefs);
}

KxQUserPrefs *FWEMainWindowUserPrefs::clone()
{
  FWEMainWindowUserPrefs *copy = new FWEMainWindowUserPrefs(false, nullptr, nullptr);
  copy->setPrefs(this);
  return copy;
}

KxQUserPrefs *FWEMainWindowUserPrefs::createDefault()
{
  return new FWEMainWindowUserPrefs(false, nullptr, nullptr);
}

bool FWEMainWindowUserPrefs::isTabbed()
{
  return myIsEditTabbed;
}

bool FWEMainWindowUserPrefs::isEditMaximized()
{
  return myIsEditTabbed ? false : myIsEditMaximized;
}

bool FWEMainWindowUserPrefs::isSnap()
{
  return myIsSnap;
}

int FWEMainWindowUserPrefs::customColCount()
{
  return myCustomColCount;
}

int FWEMainWindowUserPrefs::portalisTimeout()
{
  return myPortalisTimeout;
}

bool FWEMainWindowUserPrefs::isDialogVisible(FWEGui::DialogTypes type)
{
  if (type < 0 || type >= FWEGui::DIALOG_TYPE_COUNT)
    return false;
  return myIsDialogVisible[type];
}

bool FWEMainWindowUserPrefs::isAddDataItems()
{
  return myIsAddDataItems;
}

bool FWEMainWindowUserPrefs::isMoveDataItems()
{
  return myIsMoveDataItems;
}

bool FWEMainWindowUserPrefs::isEasyEditDataItems()
{
  return myIsEasyEditDataItems;
}

bool FWEMainWindowUserPrefs::isAdvancedVideo()
{
  return myIsAdvancedVideo;
}

bool FWEMainWindowUserPrefs::isIncludesZ2d()
{
  return myIsZmpIncludesZ2d;
}

bool FWEMainWindowUserPrefs::isFileFormatSupported(const QString &format)
{
  return mySupportedFileFormats.contains(format, Qt::CaseSensitive);
}

bool FWEMainWindowUserPrefs::isScanFeatureSupported(const QString &feature)
{
  return mySupportedScanFeatures.contains(feature, Qt::CaseSensitive);
}

QStringList FWEMainWindowUserPrefs::showMatchesRegExpList()
{
  return myShowMatchesRegExpList;
}

QStringList FWEMainWindowUserPrefs::showMatchesTypeList()
{
  return myShowMatchesTypeList;
}

bool FWEMainWindowUserPrefs::isIncludeShowMatches()
{
  return myIsIncludeShowMatches;
}

bool FWEMainWindowUserPrefs::isShowDataMatches()
{
  return myIsShowDataMatches;
}

bool FWEMainWindowUserPrefs::isShowUserMatches()
{
  return myIsShowUserMatches;
}

int FWEMainWindowUserPrefs::numZmpSvgFiles() const
{
  return myZmpSvgTypesList.count();
}

int FWEMainWindowUserPrefs::numZmpExtractFiles() const
{
  return myZmpExtractTypesList.count();
}

bool FWEMainWindowUserPrefs::isZmpExtractFilesZipped() const
{
  return myIsZmpExtractFilesZipped;
}

QStringList FWEMainWindowUserPrefs::getZmpSvgTypes(int index)
{
  if (!KXQ_ASSERT_TEXT((index >= 0) && (index < myZmpSvgTypesList.count()),
                       "(index >= 0) && (index < myZmpSvgTypesList.count())", UNIT))
    return QStringList();
  return myZmpSvgTypesList.at(index);
}

QStringList FWEMainWindowUserPrefs::getZmpExtractTypes(int index)
{
  if (!KXQ_ASSERT_TEXT((index >= 0) && (index < myZmpExtractTypesList.count()),
                       "(index >= 0) && (index < myZmpExtractTypesList.count())", UNIT))
    return QStringList();
  return myZmpExtractTypesList.at(index);
}

void FWEMainWindowUserPrefs::setEditTabbed(bool isTabbed)
{
  if (isTabbed == myIsEditTabbed)
    return;
  myIsEditTabbed = isTabbed;
  emit prefsChanged();
}

void FWEMainWindowUserPrefs::setEditMaximized(bool isEditMaximized)
{
  if (isEditMaximized == myIsEditMaximized)
    return;
  myIsEditMaximized = isEditMaximized;
  emit prefsChanged();
}

void FWEMainWindowUserPrefs::setSnap(bool isSnap)
{
  if (isSnap == myIsSnap)
    return;
  myIsSnap = isSnap;
  emit prefsChanged();
}

void FWEMainWindowUserPrefs::setCustomDetailsColumnCount(int count)
{
  if (!KXQ_ASSERT(count > 0, UNIT) || count == myCustomColCount)
    return;
  myCustomColCount = count;
  emit prefsChanged();
}

void FWEMainWindowUserPrefs::setDialogVisible(FWEGui::DialogTypes type, bool isVisible)
{
  if (type < 0 || type >= FWEGui::DIALOG_TYPE_COUNT || myIsDialogVisible[type] == isVisible)
    return;
  myIsDialogVisible[type] = isVisible;
  emit prefsChanged();
}

void FWEMainWindowUserPrefs::doSaveLookAndFeel(QSettings *settings)
{
  settings->setValue(QStringLiteral("/isTabbed"), myIsEditTabbed);
  settings->setValue(QStringLiteral("/isEditMaximized"), myIsEditMaximized);
  settings->setValue(QStringLiteral("/isSnap"), isSnap());
  settings->setValue(QStringLiteral("/customColCount"), customColCount());
  for (int i = 0; i < FWEGui::DIALOG_TYPE_COUNT; ++i)
    settings->setValue(QLatin1String(DIALOG_KEYS[i]), myIsDialogVisible[i]);
}

void FWEMainWindowUserPrefs::doReadLookAndFeel(QSettings *settings)
{
  myIsEditTabbed = readBool(settings, "/isTabbed", myIsEditTabbed);
  // Stored but not read back: edit windows always start maximized.
  myIsEditMaximized = true;
  myIsSnap = readBool(settings, "/isSnap", myIsSnap);
  myCustomColCount = readInt(settings, "/customColCount", myCustomColCount);
  for (int i = 0; i < FWEGui::DIALOG_TYPE_COUNT; ++i)
    myIsDialogVisible[i] = readBool(settings, DIALOG_KEYS[i], myIsDialogVisible[i]);
}

void FWEMainWindowUserPrefs::doReadState(QSettings *settings)
{
  KxQMainWindowUserPrefs::doReadState(settings);
  settings->beginGroup(QStringLiteral("/Advanced"));
  myIsAddDataItems = readBool(settings, "/isAddDataItems", myIsAddDataItems);
  myIsMoveDataItems = readBool(settings, "/isMoveDataItems", myIsMoveDataItems);
  myIsEasyEditDataItems = readBool(settings, "/isEasyEditDataItems", myIsEasyEditDataItems);
  myIsAdvancedVideo = readBool(settings, "/isAdvancedVideo", myIsAdvancedVideo);
  myAdvancedVideoLevel = readInt(settings, "/advancedVideoLevel", myAdvancedVideoLevel);
  myIsTrackBlobs = readBool(settings, "/isTrackBlobs", myIsTrackBlobs);
  myIsAddTearOffMapDataItem =
      readBool(settings, "/addTearOffMapDataItem", myIsAddTearOffMapDataItem);
  myIsIncludeShowMatches = readBool(settings, "/isIncludeShowMatches", myIsIncludeShowMatches);
  myShowMatchesRegExpList = readList(settings, QStringLiteral("/showMatchesRegExpList"));
  myShowMatchesTypeList = readList(settings, QStringLiteral("/showMatchesTypeList"));
  myIsShowDataMatches = readBool(settings, "/isShowDataMatches", myIsShowDataMatches);
  myIsShowUserMatches = readBool(settings, "/isShowUserMatches", myIsShowUserMatches);
  mySupportedFileFormats = readList(settings, QStringLiteral("/supportedFileFormats"));
  mySupportedExtraProcessors = readList(settings, QStringLiteral("/supportedExtraProcessors"));
  mySupportedScanFeatures = readList(settings, QStringLiteral("/supportedScanFeatures"));
  if (isFileFormatSupported(QStringLiteral("Map Package")))
  {
    settings->beginGroup(QStringLiteral("/Zmp"));
    myNumZmpSvgFiles = readInt(settings, "/numSvgFiles", myNumZmpSvgFiles);
    myZmpSvgTypesList.clear();
    for (int i = 1; i <= myNumZmpSvgFiles; ++i)
      myZmpSvgTypesList.append(readList(settings, QStringLiteral("/svgFile%1").arg(i)));
    myNumZmpExtractFiles = readInt(settings, "/numExtractFiles", myNumZmpExtractFiles);
    myZmpExtractTypesList.clear();
    for (int i = 1; i <= myNumZmpExtractFiles; ++i)
      myZmpExtractTypesList.append(readList(settings, QStringLiteral("/extractFile%1").arg(i)));
    myIsZmpExtractFilesZipped =
        readBool(settings, "/isExtractFilesZipped", myIsZmpExtractFilesZipped);
    myIsZmpIncludesZ2d = readBool(settings, "/isIncludesZ2d", myIsZmpIncludesZ2d);
    settings->endGroup();
  }
  settings->endGroup();
  myPortalisTimeout = readInt(settings, "/portalisTimeout", myPortalisTimeout);
}

void FWEMainWindowUserPrefs::doSaveState(QSettings *settings)
{
  KxQMainWindowUserPrefs::doSaveState(settings);
  settings->beginGroup(QStringLiteral("/Advanced"));
  settings->setValue(QStringLiteral("/isAddDataItems"), myIsAddDataItems);
  settings->setValue(QStringLiteral("/isMoveDataItems"), myIsMoveDataItems);
  settings->setValue(QStringLiteral("/isEasyEditDataItems"), myIsEasyEditDataItems);
  settings->setValue(QStringLiteral("/isAdvancedVideo"), myIsAdvancedVideo);
  settings->setValue(QStringLiteral("/advancedVideoLevel"), myAdvancedVideoLevel);
  settings->setValue(QStringLiteral("/isTrackBlobs"), myIsTrackBlobs);
  settings->setValue(QStringLiteral("/addTearOffMapDataItem"), myIsAddTearOffMapDataItem);
  settings->setValue(QStringLiteral("/isIncludeShowMatches"), myIsIncludeShowMatches);
  writeList(settings, QStringLiteral("/showMatchesRegExpList"), myShowMatchesRegExpList);
  writeList(settings, QStringLiteral("/showMatchesTypeList"), myShowMatchesTypeList);
  settings->setValue(QStringLiteral("/isShowDataMatches"), myIsShowDataMatches);
  settings->setValue(QStringLiteral("/isShowUserMatches"), myIsShowUserMatches);
  const struct
  {
    const char *key;
    const QStringList &list;
  } optionalLists[] = {{"/supportedFileFormats", mySupportedFileFormats},
                       {"/supportedExtraProcessors", mySupportedExtraProcessors},
                       {"/supportedScanFeatures", mySupportedScanFeatures}};
  for (const auto &entry : optionalLists)
  {
    if (entry.list.isEmpty())
      settings->remove(QLatin1String(entry.key));
    else
      writeList(settings, QLatin1String(entry.key), entry.list);
  }
  if (isFileFormatSupported(QStringLiteral("Map Package")))
  {
    settings->beginGroup(QStringLiteral("/Zmp"));
    settings->setValue(QStringLiteral("/numSvgFiles"), myNumZmpSvgFiles);
    for (int i = 0; i < myZmpSvgTypesList.count(); ++i)
      writeList(settings, QStringLiteral("/svgFile%1").arg(i + 1), myZmpSvgTypesList.at(i));
    settings->setValue(QStringLiteral("/numExtractFiles"), myNumZmpExtractFiles);
    for (int i = 0; i < myZmpExtractTypesList.count(); ++i)
      writeList(settings, QStringLiteral("/extractFile%1").arg(i + 1), myZmpExtractTypesList.at(i));
    settings->setValue(QStringLiteral("/isExtractFilesZipped"), myIsZmpExtractFilesZipped);
    settings->setValue(QStringLiteral("/isIncludesZ2d"), myIsZmpIncludesZ2d);
    settings->endGroup();
  }
  settings->endGroup();
  settings->setValue(QStringLiteral("/portalisTimeout"), portalisTimeout());
}
