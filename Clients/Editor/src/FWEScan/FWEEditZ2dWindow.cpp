#include "FWEScan/FWEEditZ2dWindow.h"

#include "FWECore/FWEFileFormats.h"
#include "FWEConfig/FWEConfigManager.h"
#include "FWECore/FWEMainWindowUserPrefs.h"
#include "FWECore/FWEMainWindowServices.h"
#include "FWECore/FWEQuitWatch.h"
#include "FWEScan/FWEActionsMapScan.h"
#include "FWEMap/FWEMap.h"
#include "FWEScan/FWEMapScanner.h"
#include "FWEScan/FWEMapScannerUserPrefs.h"
#include "KxQCore/KxQEmitSignalEvent.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPlainText.h"
#include "KxQGui/KxQOptionalMessageBox.h"
#include "KxQGui/KxQModalGuard.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapView.h"
#include "KxQMap/KxQMapViewUserPrefs.h"
#include "KxQRobot/KxQConfigData.h"
#include "KxVideoEx/KxC2dLightProcessor3d.h"
#include "platform/KxAtomicFile.h"
#include "zip/KxZ2dFile.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryFile>
#include <QTimer>

#include <cstdio>

namespace
{
const char *UNIT = "src/FWEMap/FWEEditZ2dWindow";
const char *SNAPSHOTS_DIR = "snapshots";
const char *SNAPSHOTS_ZIP = "snapshots.zip";
const char *OLD_SNAPSHOTS_ZIP = "oldSnapshots.zip";

QByteArray z2dText(const QString &text)
{
  return text.toUtf8();
}

QString z2dPath(const std::string &text)
{
  return QString::fromStdString(text);
}

/// The scan settings as a package stores them: INI, keys at the top level.
bool z2dWriteSettings(FWEMapScannerUserPrefs *prefs, const QString &path)
{
  QSettings settings(path, QSettings::IniFormat);
  settings.clear();
  prefs->doSaveState(&settings);
  settings.sync();
  return settings.status() == QSettings::NoError;
}
} // namespace

// ---------------------------------------------------------------- kind

FWEEditWindow *FWEEditZ2dWindow::create(const QString &filePathName, bool, const QString &,
                                        FWEEditWindow::EditWindowAddAction addAction)
{
  return new FWEEditZ2dWindow(filePathName, FWEMainWindowServices::builtWindow(), int(addAction));
}

FWEEditZ2dWindow *FWEEditZ2dWindow::createNested(const QString &filePathName,
                                                 FWEEditWindow *topLevel)
{
  auto *window = new FWEEditZ2dWindow(filePathName, FWEMainWindowServices::builtWindow(), 0);
  if (!window->isValid())
  {
    window->blockSignals(true);
    delete window;
    return nullptr;
  }
  window->setTopLevelEditWindow(topLevel);
  return window;
}

// ---------------------------------------------------------------- life

FWEEditZ2dWindow::FWEEditZ2dWindow(const QString &filePathName, QWidget *parent, int openKind)
    : FWEEditScanWindow(filePathName, parent, openKind), myHasOriginalScan(false),
      myHasCorrectedScan(false), myHasInputMap(false), myHasConfiguration(false),
      myHasScannerSettings(false), myIsShowLoadErrors(true), myPackageSettings(nullptr),
      myIsSettingsPushInProgress(true), myIsPackageModified(false), myIsLoadingPackageConfig(false),
      myIsNeedsRegistering(false)
{
  setObjectName(QStringLiteral("FWEEditZ2dWindow"));
  if (!isValid() || tempPathName().isEmpty())
    return;
  overrideAppCursor(QCursor(Qt::WaitCursor));
  const QByteArray archiveName = z2dText(filePathName);
  const QByteArray scratch = z2dText(tempPathName());
  KxZ2dFile z2d(archiveName.constData(), scratch.constData());
  if (!z2d.open(1))
  {
    restoreAppCursor();
    qWarning("FWEEditZ2dWindow::ctor() error opening archive file %s", archiveName.constData());
    setValid(false);
    return;
  }
  for (int i = 0; i < z2d.getSuffixCount(); ++i)
    mySuffixes.push_back(z2d.getSuffix(i) != nullptr ? z2d.getSuffix(i) : "");

  // The members are always those without a suffix.
  const std::string scanMember = z2d.getOriginalScanFileName(-1);
  const std::string correctedMember = z2d.getCorrectedScanFileName(-1);
  const std::string inMapMember = z2d.getOriginalMapFileName(-1);
  const std::string outMapMember = z2d.getMapFileName(-1);
  const std::string configMember = z2d.getConfigFileName();
  const std::string originalConfigMember = z2d.getOriginalConfigFileName();
  const std::string settingsMember = z2d.getScannerSettingsFileName();
  myHasOriginalScan = z2d.contains(scanMember.c_str());
  myHasCorrectedScan = z2d.contains(correctedMember.c_str());
  myHasInputMap = z2d.contains(inMapMember.c_str());
  myHasScannerSettings = z2d.contains(settingsMember.c_str());
  myHasConfiguration = z2d.contains(configMember.c_str());
  bool isOriginalConfigOnly = false;
  if (!myHasConfiguration && z2d.contains(originalConfigMember.c_str()))
    myHasConfiguration = isOriginalConfigOnly = true;
  myScanPath = memberPath(scanMember);
  myCorrectedScanPath = memberPath(correctedMember);
  myInMapMemberName = z2dPath(inMapMember);
  myInMapPath = memberPath(inMapMember);
  myOutMapPath = memberPath(outMapMember);
  myConfigPath = memberPath(configMember);
  mySettingsPath = memberPath(settingsMember);

  bool isRefused = false;
  if (myHasCorrectedScan && myHasInputMap)
    setDisplayMode(SHOWING_COMPLETED_SCAN, "FWEEditZ2dWindow::ctor() c2d and in map valid");
  else if (myHasOriginalScan)
    setDisplayMode(SHOWING_SCAN, "FWEEditZ2dWindow::ctor() scan valid");
  else
  {
    qWarning("FWEEditZ2dWindow::ctor() file %s missing required components",
             archiveName.constData());
    isRefused = true;
  }
  if (!isRefused && !z2d.extractAll(scratch.constData(), true, nullptr))
  {
    qWarning("FWEEditZ2dWindow::ctor() file %s extraction error to %s", archiveName.constData(),
             scratch.constData());
    isRefused = true;
  }
  z2d.close();
  if (isRefused)
  {
    setValid(false);
    restoreAppCursor();
    return;
  }

  if (isOriginalConfigOnly)
  {
    const QString source = memberPath(originalConfigMember);
    if (QFileInfo::exists(source))
    {
      QFile::remove(myConfigPath);
      if (!QFile::copy(source, myConfigPath))
      {
        qWarning("FWEEditZ2dWindow::ctor() error copying config file %s to %s",
                 z2dText(source).constData(), configMember.c_str());
        myHasConfiguration = false;
      }
    }
    else
      qWarning("FWEEditZ2dWindow::ctor() error opening config file %s",
               z2dText(source).constData());
  }

  myPackageSettings = new FWEMapScannerUserPrefs(false, this, "FWEEditZ2dWindowSettings");
  if (myHasScannerSettings)
  {
    QSettings settings(mySettingsPath, QSettings::IniFormat);
    myPackageSettings->doReadState(&settings);
  }
  else
  {
    if (FWEMapScannerUserPrefs *current = FWEMapScanner::getIt()->userPrefs())
      myPackageSettings->setPrefs(current);
    writePackageSettings();
  }

  if (QFileInfo(myOutMapPath).size() > 0)
  {
    const QString reason =
        QStringLiteral("FWEEditZ2dWindow::ctor() out map exists %1").arg(myOutMapPath);
    setDisplayMode(PREVIEWING_MAP, z2dText(reason).constData());
    createOutMapTempFile();
  }
  restoreAppCursor();
}

FWEEditZ2dWindow::~FWEEditZ2dWindow()
{
  if (myConfigDataPtr)
    if (FWEConfigManager *manager = FWEConfigManager::getIt())
      manager->remListener(myConfigDataPtr, this);
}

QString FWEEditZ2dWindow::memberPath(const std::string &member) const
{
  return KxQ::joinPath(const_cast<FWEEditZ2dWindow *>(this)->tempPathName(), z2dPath(member));
}

bool FWEEditZ2dWindow::writePackageSettings()
{
  if (myPackageSettings == nullptr || mySettingsPath.isEmpty())
    return false;
  return z2dWriteSettings(myPackageSettings, mySettingsPath);
}

// ---------------------------------------------------------------- answers

bool FWEEditZ2dWindow::needsScanProcessing()
{
  if (myIsNeedsRegistering)
    return true;
  return displayMode() == SHOWING_SCAN && !(myHasCorrectedScan && myHasInputMap) &&
         myHasOriginalScan && !myScanPath.isEmpty();
}

bool FWEEditZ2dWindow::isPackageModified()
{
  return myIsPackageModified;
}

void FWEEditZ2dWindow::setPackageModified(bool isModified)
{
  myIsPackageModified = isModified;
}

QString FWEEditZ2dWindow::editWindowName()
{
  auto *top = qobject_cast<FWEEditWindow *>(topLevelEditWindow());
  if (displayMode() == PROMOTED_TO_MAP || top == nullptr)
    return FWEEditScanWindow::editWindowName();
  return tr("%1 - Scan").arg(top->editWindowName());
}

QString FWEEditZ2dWindow::fileFormat()
{
  if (displayMode() == PREVIEWING_MAP || displayMode() == PROMOTED_TO_MAP)
    return FWEEditMapWindow::fileFormat();
  return FWEFileFormats::ZIPPED_SCAN_FORMAT;
}

QString FWEEditZ2dWindow::fileFilter()
{
  if (isPromotedToMap())
    return FWEEditMapWindow::fileFilter();
  FWEMainWindowServices *main = FWEMainWindowServices::existingIt();
  if (!KXQ_ASSERT_TEXT(main != nullptr && main->userPrefs() != nullptr,
                       "(FWEMainWindow::getIt() != NULL) && (FWEMainWindow::getIt()->userPrefs() "
                       "!= NULL)",
                       UNIT))
    return QString();
  FWEFileFormats *ff = FWEFileFormats::getIt();
  QString filters = ff->appendFilter(FWEFileFormats::MAP_FORMAT, QString());
  if (main->userPrefs()->isFileFormatSupported(FWEFileFormats::ZIPPED_MAP_FORMAT))
    filters = ff->appendFilter(FWEFileFormats::ZIPPED_MAP_FORMAT, filters);
  return filters;
}

QString FWEEditZ2dWindow::defaultSaveAsFilePathName()
{
  if (isPromotedToMap())
    return FWEEditMapWindow::defaultSaveAsFilePathName();
  return FWEFileFormats::getIt()->removeExtension(FWEEditWindow::defaultSaveAsFilePathName(),
                                                  FWEFileFormats::ZIPPED_SCAN_FORMAT);
}

bool FWEEditZ2dWindow::doPreSave(const QString &filePathName, const QString &selectedFilter)
{
  if (isPromotedToMap())
    return FWEEditMapWindow::doPreSave(filePathName, selectedFilter);
  return true;
}

bool FWEEditZ2dWindow::isOverwriteCheckNeeded(const QString &filePathName, const QString &)
{
  if (isPromotedToMap())
    return true;
  return QDir::toNativeSeparators(filePathName) != QDir::toNativeSeparators(this->filePathName());
}

bool FWEEditZ2dWindow::isModified()
{
  if (isPromotedToMap())
    return FWEEditScanWindow::isModified();
  return myIsPackageModified;
}

bool FWEEditZ2dWindow::canAutoSave()
{
  return topLevelEditWindow() == nullptr;
}

QString FWEEditZ2dWindow::scanFilePathName()
{
  return myHasOriginalScan ? myScanPath : FWEEditScanWindow::scanFilePathName();
}

QString FWEEditZ2dWindow::correctedScanFileName()
{
  return myHasCorrectedScan ? myCorrectedScanPath : FWEEditScanWindow::correctedScanFileName();
}

QString FWEEditZ2dWindow::inMapFileName()
{
  return myHasInputMap ? myInMapPath : FWEEditScanWindow::inMapFileName();
}

QString FWEEditZ2dWindow::configFileName()
{
  return myHasConfiguration ? myConfigPath : QString();
}

QString FWEEditZ2dWindow::snapshotDir(int)
{
  return extraDataDirName();
}

QString FWEEditZ2dWindow::filePathNameForFilter(const QString &filePathName,
                                                const QString &selectedFilter)
{
  if (isPromotedToMap())
    return FWEEditMapWindow::saveAsFilePathName(filePathName, selectedFilter);
  FWEFileFormats *ff = FWEFileFormats::getIt();
  QString path = ff->removeExtension(filePathName, FWEFileFormats::ZIPPED_SCAN_FORMAT);
  const QString suffix = ff->extension(ff->formatForFilter(selectedFilter));
  if (!suffix.isEmpty() && !path.endsWith(suffix))
    path += suffix;
  return path;
}

bool FWEEditZ2dWindow::isReadyForRequests()
{
  if (myHasOriginalScan && !myScanPath.isEmpty())
    return FWEEditScanWindow::isReadyForRequests();
  return false;
}

// ---------------------------------------------------------------- nested

void FWEEditZ2dWindow::setTopLevelEditWindow(QWidget *window)
{
  FWEEditScanWindow::setTopLevelEditWindow(window);
  if (auto *mapWindow = qobject_cast<FWEEditMapWindow *>(window))
    myInMapPath = mapWindow->filePathNameOpened();
  else
    myInMapPath = KxQ::joinPath(tempPathName(), myInMapMemberName);
  myHasInputMap = !myInMapPath.isEmpty() && QFileInfo(myInMapPath).isFile();
  qDebug("FWEEditZ2dWindow::setTopLevelEditWindow() to %s (isValid = %i)",
         z2dText(myInMapPath).constData(), int(myHasInputMap));
  updateWindowTitle();
}

// ---------------------------------------------------------------- what is shown

QString FWEEditZ2dWindow::filePathNameToOpen()
{
  QString path;
  switch (displayMode())
  {
  case PROMOTED_TO_MAP:
    path = FWEEditScanWindow::filePathNameToOpen();
    break;
  case PREVIEWING_MAP:
  {
    const std::string out =
        extraProcessor() != nullptr ? extraProcessor()->getOutputFileName() : std::string();
    if (!out.empty())
    {
      path = z2dPath(out);
      qDebug("FWEEditZ2dWindow::filePathNameToOpen() showing last saved map file %s", out.c_str());
    }
    else if (topLevelEditWindow() != nullptr && !inMapFileName().isEmpty())
      path = inMapFileName();
    else
    {
      if (myOutMapFile != nullptr && myOutMapFile->isOpen())
      {
        if (hasFileData(myOutMapFile))
        {
          path = myOutMapFile->fileName();
          qDebug("FWEEditZ2dWindow::filePathNameToOpen() previewing map output file %s",
                 z2dText(path).constData());
        }
        else
          qDebug("FWEEditZ2dWindow::filePathNameToOpen() empty temp output file for preview %s ",
                 z2dText(myOutMapFile->fileName()).constData());
      }
      if (path.isEmpty() && myInMapFile != nullptr && myInMapFile->isOpen())
      {
        if (hasFileData(myInMapFile))
        {
          path = myInMapFile->fileName();
          qDebug("FWEEditZ2dWindow::filePathNameToOpen() previewing map input file %s",
                 z2dText(path).constData());
        }
        else
          qDebug("FWEEditZ2dWindow::filePathNameToOpen() temp input file for preview is empty");
      }
    }
    break;
  }
  case SHOWING_COMPLETED_SCAN:
    path = inMapFileName();
    break;
  case SHOWING_SCAN:
    if (!myScanPath.isEmpty())
    {
      path = myScanPath;
      qDebug("FWEEditZ2dWindow::filePathNameToOpen() scan file %s", z2dText(path).constData());
    }
    break;
  default:
    break;
  }
  qDebug("FWEEditZ2dWindow::filePathNameToOpen() display mode %s",
         qPrintable(FWEMapScanner::displayModeName(displayMode())));
  for (QFile *file : {myOutMapFile, myInMapFile})
    if (file != nullptr)
      qDebug("FWEEditZ2dWindow::filePathNameToOpen() %s map file %s open = %i size = %i",
             file == myOutMapFile ? "out" : "in", z2dText(file->fileName()).constData(),
             int(file->isOpen()), int(QFileInfo(file->fileName()).size()));
  qDebug("FWEEditZ2dWindow::filePathNameToOpen() returns %s", z2dText(path).constData());
  return path;
}

KxQMapData *FWEEditZ2dWindow::createMapData()
{
  FWEMap *map = scanMap();
  const int mode = displayMode();
  if (topLevelEditWindow() == nullptr && (mode == SHOWING_SCAN || mode == SHOWING_COMPLETED_SCAN) &&
      needsScanProcessing())
    return FWEEditScanWindow::createMapData();
  // The package's map files are shown the way a map window shows a map
  // (which first lets go of the map shown before).
  if (map != nullptr)
  {
    disconnect(map, qOverload<>(&KxQMap::mapItemsCreated), this, nullptr);
    connect(map, qOverload<>(&KxQMap::mapItemsCreated), this,
            &FWEEditZ2dWindow::handleMapItemsCreated);
  }
  return FWEEditMapWindow::createMapData();
}

// ---------------------------------------------------------------- processing files

bool FWEEditZ2dWindow::openMember(QFile **file, const QString &path)
{
  if (path.isEmpty())
    return false;
  auto *member = new QFile(path, this);
  if (!member->open(QIODevice::ReadWrite))
  {
    qDebug("FWEEditZ2dWindow::openMember() cannot open %s: %s", z2dText(path).constData(),
           z2dText(member->errorString()).constData());
    delete member;
    return false;
  }
  *file = member;
  return true;
}

bool FWEEditZ2dWindow::createCorrectedScanTempFile()
{
  if (myCorrectedScanFile == nullptr && !openMember(&myCorrectedScanFile, myCorrectedScanPath))
    return FWEEditScanWindow::createCorrectedScanTempFile();
  return true;
}

bool FWEEditZ2dWindow::createInMapTempFile()
{
  if (myInMapFile == nullptr && !openMember(&myInMapFile, myInMapPath))
    return FWEEditScanWindow::createInMapTempFile();
  return true;
}

bool FWEEditZ2dWindow::createOutMapTempFile()
{
  if (myOutMapFile != nullptr)
  {
    myOutMapFile->close();
    delete myOutMapFile;
    myOutMapFile = nullptr;
  }
  if (!openMember(&myOutMapFile, myOutMapPath))
    return FWEEditScanWindow::createOutMapTempFile();
  return true;
}

// ---------------------------------------------------------------- saving

void FWEEditZ2dWindow::save()
{
  if (isPromotedToMap())
  {
    FWEEditScanWindow::save();
    return;
  }
  const QByteArray path = z2dText(filePathName());
  if (saveZ2dFile(path.constData(), false))
    myIsPackageModified = false;
  else
    showSaveError(tr("An error occurred while saving %1").arg(filePathName()));
}

int FWEEditZ2dWindow::saveAs(const QString &filePathName, const QString &robotName,
                             const QString &remoteFilePathName, const QString &selectedFilter,
                             bool isCopy)
{
  if (isPromotedToMap())
    return FWEEditMapWindow::saveAs(filePathName, robotName, remoteFilePathName, selectedFilter,
                                    isCopy);
  if (!(myHasCorrectedScan && myHasInputMap) && myHasOriginalScan && !myScanPath.isEmpty())
    return FWEEditScanWindow::saveAs(filePathName, robotName, remoteFilePathName, selectedFilter,
                                     isCopy);
  if (!KXQ_ASSERT_TEXT(mapView() != nullptr && mapView()->map() != nullptr &&
                           mapView()->userPrefs(false) != nullptr,
                       "myMapViewPtr && myMapViewPtr->map() && (myMapViewPtr->userPrefs())", UNIT))
    return SAVE_FAILED;
  qDebug("FWEEditZ2dWindow::saveAs() old = %s new = %s",
         z2dText(FWEEditWindow::filePathName()).constData(), z2dText(filePathName).constData());
  const QString format = FWEFileFormats::getIt()->formatForFilter(selectedFilter);
  if (format == FWEFileFormats::MAP_FORMAT || format == FWEFileFormats::ZIPPED_MAP_FORMAT)
    return FWEEditScanWindow::saveAs(filePathName, robotName, remoteFilePathName, selectedFilter,
                                     isCopy);
  return SAVE_FAILED;
}

bool FWEEditZ2dWindow::saveZ2dFile(const char *z2dFilePathName, bool)
{
  if (!KXQ_ASSERT_TEXT(z2dFilePathName != nullptr && *z2dFilePathName != 0,
                       "!KxUtil::isStrEmpty(z2dFilePathName)", UNIT))
    return false;
  overrideAppCursor(QCursor(Qt::WaitCursor));
  // The new package is built under a fresh name beside the target and
  // renamed over it: a failed save keeps the old package, also when it is
  // the window's own file.
  const QString target = QString::fromUtf8(z2dFilePathName);
  const QFileInfo targetInfo(target);
  QString scratchName;
  {
    QTemporaryFile scratch(targetInfo.absolutePath() + QStringLiteral("/.") +
                           targetInfo.fileName() + QStringLiteral(".XXXXXX"));
    if (scratch.open())
      scratchName = scratch.fileName();
  }
  if (scratchName.isEmpty())
  {
    qDebug("FWEEditZ2dWindow::saveZ2dFile() cannot write beside %s", z2dFilePathName);
    restoreAppCursor();
    return false;
  }
  const QByteArray scratchPath = z2dText(scratchName);
  const QByteArray tempDir = z2dText(tempPathName());
  KxZ2dFile package(scratchPath.constData(), mySuffixes, tempDir.constData());
  if (!KXQ_ASSERT_TEXT(package.open(0), "isOpened", UNIT))
  {
    QFile::remove(scratchName);
    restoreAppCursor();
    return false;
  }
  QElapsedTimer timer;
  timer.start();
  bool ok = addScanPrefsToZipFile(&package);
  ok = addSnapshotsToZipFile(&package) && ok;
  ok = ok && package.addAllFiles(tempDir.constData(), false, true, nullptr, "", 0);
  const qint64 ms = timer.elapsed();
  qDebug("FWEEditZ2dWindow::saveZ2dFile(), file %s flush %i took %ld.%03ld seconds\n",
         z2dFilePathName, 0, long(ms / 1000), long(ms % 1000));
  package.close();
  if (!ok || !QFileInfo::exists(scratchName) ||
      std::rename(scratchPath.constData(), z2dFilePathName) != 0)
  {
    qDebug("FWEEditZ2dWindow::saveZ2dFile() error saving %s", z2dFilePathName);
    QFile::remove(scratchName);
    restoreAppCursor();
    return false;
  }
  myIsPackageModified = false;
  restoreAppCursor();
  return true;
}

bool FWEEditZ2dWindow::addScanPrefsToZipFile(KxZ2dFile *zipFile)
{
  if (!KXQ_ASSERT_TEXT(zipFile != nullptr, "zipFile != NULL", UNIT))
    return false;
  if (QFile::exists(mySettingsPath) && QFile::remove(mySettingsPath))
    qDebug("FWEEditZ2dWindow::addScanPrefsToZipFile() removed obsolete %s",
           zipFile->getScannerSettingsFileName().c_str());
  // The package keeps its own settings: the controller's while this window
  // is being processed (they are copied in as they change), otherwise what
  // the package came with.
  FWEMapScanner *scanner = FWEMapScanner::getIt();
  FWEMapScannerUserPrefs *prefs = myPackageSettings;
  if (scanner->scanWindow() == this && scanner->userPrefs() != nullptr)
    prefs = scanner->userPrefs();
  if (prefs == nullptr)
    return false;
  return z2dWriteSettings(prefs, mySettingsPath);
}

bool FWEEditZ2dWindow::addSnapshotsToZipFile(KxZipFile *zipFile)
{
  if (!KXQ_ASSERT_TEXT(zipFile != nullptr, "zipFile != NULL", UNIT))
    return false;
  QDir tempDir(tempPathName());
  const QString snapshots = tempDir.filePath(QString::fromLatin1(SNAPSHOTS_DIR));
  if (!QFileInfo(snapshots).isDir() ||
      QDir(snapshots)
          .entryList(QStringList() << QStringLiteral("analyzed*"), QDir::Files)
          .isEmpty())
    return true;
  const QString zipPath = tempDir.filePath(QString::fromLatin1(SNAPSHOTS_ZIP));
  const QString oldPath = tempDir.filePath(QString::fromLatin1(OLD_SNAPSHOTS_ZIP));
  bool isMoved = false;
  if (QFile::exists(zipPath))
  {
    QFile::remove(oldPath);
    if (QFile::rename(zipPath, oldPath))
    {
      isMoved = true;
      qDebug("FWEEditZ2dWindow::addSnapshotsToZipFile() moved snapshots.zip to oldSnapshots.zip");
    }
    else if (QFile::remove(zipPath))
      qDebug("FWEEditZ2dWindow::addSnapshotsToZipFile() error moving snapshots.zip, deleted "
             "instead");
    else
      qDebug("FWEEditZ2dWindow::addSnapshotsToZipFile() error moving and deleting snapshots.zip");
  }
  const QByteArray zipName = z2dText(zipPath);
  const QByteArray dirName = z2dText(snapshots);
  KxZipFile zip(zipName.constData());
  bool ok = zip.open(0);
  if (ok)
  {
    ok = zip.addAllFiles(dirName.constData(), false, true, nullptr, "", 0);
    if (ok)
      zip.close();
    else
      zip.close();
    ok = ok && QFileInfo(zipPath).size() > 0;
  }
  if (!ok)
  {
    if (QFile::exists(oldPath))
    {
      QFile::remove(zipPath);
      QFile::rename(oldPath, zipPath);
    }
  }
  else if (isMoved)
    QFile::remove(oldPath);
  return ok;
}

// ---------------------------------------------------------------- snapshots

QString FWEEditZ2dWindow::extraDataDirName()
{
  QDir tempDir(tempPathName());
  if (!tempDir.exists(QString::fromLatin1(SNAPSHOTS_ZIP)))
    return tempPathName();
  const QString path = tempDir.filePath(QString::fromLatin1(SNAPSHOTS_DIR)) + QLatin1Char('/');
  if (!QDir(path).exists())
    qDebug("FWEEditZ2dWindow::extraDataDirName() cd unsuccessful");
  qDebug("FWEEditZ2dWindow::extraDataDirName() %s", z2dText(path).constData());
  return path;
}

void FWEEditZ2dWindow::unpackSnapshots()
{
  qDebug("FWEEditZ2dWindow::unpackSnapshots() called");
  QDir tempDir(tempPathName());
  if (!tempDir.exists(QString::fromLatin1(SNAPSHOTS_ZIP)) ||
      tempDir.exists(QString::fromLatin1(SNAPSHOTS_DIR)))
    return;
  qDebug("FWEEditZ2dWindow::unpackSnapshots() creating snapshot directory");
  if (!tempDir.mkdir(QString::fromLatin1(SNAPSHOTS_DIR)))
    return;
  const QByteArray zipName = z2dText(tempDir.filePath(QString::fromLatin1(SNAPSHOTS_ZIP)));
  const QByteArray dirName = z2dText(tempDir.filePath(QString::fromLatin1(SNAPSHOTS_DIR)));
  KxZipFile zip(zipName.constData());
  if (!zip.open(1))
    return;
  overrideAppCursor(QCursor(Qt::WaitCursor));
  if (!zip.extractAll(dirName.constData(), true, nullptr))
    qDebug("FWEEditZ2dWindow::unpackSnapshots() error extracting %s", zipName.constData());
  restoreAppCursor();
  zip.close();
}

// ---------------------------------------------------------------- processing

void FWEEditZ2dWindow::initScan(const QString &scanFilePathName)
{
  if (scanFilePathName.isEmpty())
    return;
  FWEFileFormats *ff = FWEFileFormats::getIt();
  if (scanFilePathName.endsWith(ff->extension(FWEFileFormats::SCAN_FORMAT), Qt::CaseSensitive))
  {
    setDisplayMode(SHOWING_SCAN, "FWEEditZ2dWindow::initScan() scan format");
    myIsNeedsRegistering = true;
  }
  else if (scanFilePathName.endsWith(ff->extension(FWEFileFormats::CORRECTED_SCAN_FORMAT),
                                     Qt::CaseSensitive))
  {
    setDisplayMode(SHOWING_COMPLETED_SCAN, "FWEEditZ2dWindow::initScan() corrected scan format");
    myIsNeedsRegistering = false;
  }
  if (FWEMap *map = scanMap())
  {
    map->setTileDisplayMode(displayMode());
    createMapData();
  }
  FWEMapScanner *scanner = FWEMapScanner::getIt();
  if (myPackageSettings != nullptr && scanner != nullptr && scanner->userPrefs() != nullptr)
  {
    const bool wasPushing = myIsSettingsPushInProgress;
    myIsSettingsPushInProgress = true;
    FWEMainWindowServices *main = FWEMainWindowServices::existingIt();
    if (auto *actions =
            main != nullptr ? qobject_cast<FWEActionsMapScan *>(main->actionSet(4)) : nullptr)
      actions->workingPrefs()->setPrefs(myPackageSettings);
    scanner->userPrefs()->setPrefs(myPackageSettings);
    myIsSettingsPushInProgress = wasPushing;
  }
}

void FWEEditZ2dWindow::handleOpenTimeout()
{
  if (!isValid())
    return;
  FWEMapScanner *scanner = FWEMapScanner::getIt();
  if (displayMode() == PREVIEWING_MAP)
  {
    if (myHasConfiguration)
    {
      if (scanner->initScan(correctedScanFileName(), this))
      {
        if (hasPostProcessing())
          myPostProcessingStatus = POST_PROCESSING_SUCCEEDED;
        previewMap();
        myIsExtraProcessingStarted = true;
      }
      else
        FWEEditScanWindow::handleOpenTimeout();
      myIsSettingsPushInProgress = false;
      return;
    }
    if (myHasCorrectedScan && myHasInputMap)
      setDisplayMode(SHOWING_COMPLETED_SCAN,
                     "FWEEditZ2dWindow::handleOpenTimeout() c2d and in map valid");
    else
    {
      const QByteArray reason =
          QStringLiteral("FWEEditZ2dWindow::handleOpenTimeout() c2d valid = %1 in-map valid = %2")
              .arg(int(myHasCorrectedScan))
              .arg(int(myHasInputMap))
              .toUtf8();
      setDisplayMode(SHOWING_SCAN, reason.constData());
    }
  }
  if (needsScanProcessing())
  {
    FWEEditScanWindow::handleOpenTimeout();
    myIsSettingsPushInProgress = false;
    return;
  }
  myIsSettingsPushInProgress = false;
  FWEMainWindowServices *main = FWEMainWindowServices::existingIt();
  auto *scanActions =
      main != nullptr ? qobject_cast<FWEActionsMapScan *>(main->actionSet(4)) : nullptr;
  if (!KXQ_ASSERT_TEXT(scanActions != nullptr, "scanActions != NULL", UNIT))
    return;
  if (!KXQ_ASSERT_TEXT(scanner != nullptr, "FWEMapScanner::getIt() != NULL", UNIT))
    return;
  FWEMapScannerUserPrefs *scannerPrefs = scanner->userPrefs();
  if (!KXQ_ASSERT_TEXT(scannerPrefs != nullptr, "scannerPrefs != NULL", UNIT))
    return;
  scanner->batchStartFile(filePathName());
  const bool isBusy = scanner->isScanning() && scanner->scanWindow() != this;
  bool isStart = false;
  bool isShowBusy = false;
  switch (openKind())
  {
  case 0:
    if (isBusy)
      isShowBusy = true;
    else
      isStart = scannerPrefs->isAutoStart();
    break;
  case 1:
    if (isBusy)
    {
      isShowBusy = true;
      break;
    }
    if (!scanner->isBatchInProgress() && !myIsStartOtherMessageShown)
    {
      KxQOptionalMessageBox::information(
          QStringLiteral("/scanStartOther"), this, KxQEnv::getIt()->appName(),
          tr("<p><nobr>Only one scan file may be processed at a time.</nobr></p><p>When this scan "
             "file has finished, use the main <b>Window</b> menu to display another one.  To "
             "start processing it, click the <b><nobr>Scan Tools, Start</nobr></b> button.</p>"
             "<p>If you would like to have multiple scan files processed automatically, open the "
             "<b>Scan Tools, Settings</b>, select the Processing tab, and turn on the \"Run in "
             "batch mode\" checkbox.</p>"),
          tr("OK"));
      myIsStartOtherMessageShown = true;
    }
    isStart = scannerPrefs->isAutoStart();
    break;
  case 2:
    if (!scanner->isBatchInProgress())
      return;
    if (isBusy)
    {
      myOpenTimer->start(1000);
      return;
    }
    isStart = scannerPrefs->isAutoStart();
    break;
  default:
    return;
  }
  if (isStart)
  {
    if (scanner->initScan(correctedScanFileName(), this))
      myIsExtraProcessingRequested = true;
    else
      scanActions->handleClose();
    return;
  }
  if (!isShowBusy)
    return;
  if (!myIsBusyMessageShown)
  {
    auto *other = qobject_cast<FWEEditWindow *>(scanner->scanWindow());
    // A file's name goes into rich text: escaped.
    const QString name = other != nullptr ? other->editWindowName().toHtmlEscaped() : QString();
    const QString text =
        tr("<p><nobr>Only one scan file may be processed at a time.</nobr></p><p>When %1 has "
           "finished, display this window again and press the <b><nobr>Scan Tools, "
           "Start</nobr></b> button.</p><p>If you would like to have multiple scan files "
           "processed automatically, open the <b>Scan Tools, Settings</b>, select the "
           "Processing tab, and turn on the \"Run in batch mode\" checkbox.</p>")
            .arg(name);
    if (!text.isNull() && KxQOptionalMessageBox::isShowMessage(QStringLiteral("/scanBusy")))
      KxQOptionalMessageBox::information(QStringLiteral("/scanBusy"), this,
                                         KxQEnv::getIt()->appName(), text, tr("OK"));
    myIsBusyMessageShown = true;
  }
  myOpenTimer->start(1000);
}

void FWEEditZ2dWindow::handleRequestInProgressChanged(int request, bool isInProgress)
{
  // Only this window's own requests concern its package.
  if (!isInProgress || FWEMapScanner::getIt()->scanWindow() != this)
    return;
  switch (request)
  {
  case FWEMapScanner::MAKE_MAP_REQUEST:
  case FWEMapScanner::CLEAN_REQUEST:
  case FWEMapScanner::UNCLEAN_REQUEST:
    myIsPackageModified = true;
    if (needsScanProcessing())
      FWEEditScanWindow::handleRequestInProgressChanged(request, isInProgress);
    else
      qWarning("FWEEditZ2dWindow::handleRequestInProgressChanged() unexpected request %s",
               qPrintable(FWEMapScanner::requestName(request)));
    break;
  case FWEMapScanner::POST_PROCESSING_REQUEST:
    if (displayMode() != SHOWING_SCAN && displayMode() != SHOWING_COMPLETED_SCAN)
    {
      setDisplayMode(SHOWING_COMPLETED_SCAN,
                     "FWEEditZ2dWindow::handleRequestInProgressChanged() POST_PROCESSING_REQUEST");
      myIsNeedsRegistering = false;
      if (FWEMap *map = scanMap())
      {
        map->setTileDisplayMode(displayMode());
        createMapData();
      }
    }
    break;
  default:
    break;
  }
}

void FWEEditZ2dWindow::handleRequestComplete(int request, bool isSuccess, const QString &errorMsg)
{
  if (FWEMapScanner::getIt()->scanWindow() != this)
    return;
  if (isSuccess)
    myIsPackageModified = true;
  if (needsScanProcessing())
    FWEEditScanWindow::handleRequestComplete(request, isSuccess, errorMsg);
}

void FWEEditZ2dWindow::handleScanPrefsChanged()
{
  FWEMapScanner *scanner = FWEMapScanner::getIt();
  if (!myIsSettingsPushInProgress && scanner->scanWindow() == this &&
      myPackageSettings != nullptr && scanner->userPrefs() != nullptr)
  {
    myPackageSettings->setPrefs(scanner->userPrefs());
    writePackageSettings();
    myIsPackageModified = true;
  }
  FWEEditScanWindow::handleScanPrefsChanged();
}

void FWEEditZ2dWindow::handleMapItemsCreated()
{
  FWEEditScanWindow::handleMapItemsCreated();
  restoreAppCursor();
}

void FWEEditZ2dWindow::startPostProcessingSaves()
{
  if (needsScanProcessing())
  {
    FWEEditScanWindow::startPostProcessingSaves();
    return;
  }
  // The corrected scan and the input map are the package's own files.
  myIsExtraProcessingRequested = true;
  myIsPackageModified = true;
  QCoreApplication::postEvent(this, new KxQEmitSignalEvent(START_EVENT_CODE));
}

bool FWEEditZ2dWindow::loadConfigData(const QStringList &requiredSections)
{
  if (!myConfigDataPtr && myHasConfiguration && !myConfigPath.isEmpty())
  {
    myIsLoadingPackageConfig = true;
    FWEConfigManager *manager = FWEConfigManager::getIt();
    KxQConfigData *data =
        manager != nullptr
            ? manager->loadLocalFromFile(
                  myConfigPath, this, SLOT(handleAboutToLoadLocalFromFile(const QString &)),
                  SLOT(handleLoadLocalFromFileComplete(bool, const QString &)))
            : nullptr;
    if (data != nullptr)
    {
      data->setObjectName(QStringLiteral("KxQConfigData%1").arg(myConfigPath));
      manager->addListener(data, this);
      // Set before the wait: the end of the load may be reported inside it.
      myConfigDataPtr = data;
      // A quit ends the wait: the windows close from the top-level turn,
      // which comes once this handler has returned.
      FWEQuitWatch quit;
      QElapsedTimer timer;
      timer.start();
      while (myConfigDataPtr && !myConfigDataPtr->isInitialized() && !quit.isQuitting() &&
             timer.elapsed() < 31000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
      if (myConfigDataPtr)
      {
        // The load's slots have done their part once it has ended. One
        // still under way (its wait given up) keeps them: its end makes the
        // package's processor, and a window gone by then hears nothing.
        if (myConfigDataPtr->isInitialized())
          disconnect(myConfigDataPtr, nullptr, this, nullptr);
        // Edits of the package's configuration change the package.
        connect(myConfigDataPtr, &KxQConfigData::configChanged, this,
                [this] { handleConfigChanged(0); });
        // A configuration loaded before (no end of load to wait for).
        if (myConfigDataPtr->isInitialized() && extraProcessor() == nullptr)
        {
          myIsLoadingPackageConfig = false;
          createExtraProcessor();
        }
      }
    }
    else
      myIsLoadingPackageConfig = false;
  }
  return FWEEditScanWindow::loadConfigData(requiredSections);
}

void FWEEditZ2dWindow::handleAboutToLoadLocalFromFile(const QString &) {}

void FWEEditZ2dWindow::handleLoadLocalFromFileComplete(bool isSuccess, const QString &)
{
  if (!isSuccess && myIsShowLoadErrors)
  {
    QMessageBox box(QMessageBox::Warning, KxQEnv::getIt()->appName(),
                    tr("An error occurred while reading the configuration from %1.  The file may "
                       "not be a valid configuration file.")
                        .arg(editWindowName()),
                    QMessageBox::NoButton, FWEMainWindowServices::existingWindow());
    box.setObjectName(QStringLiteral("FWEEditZ2dWindowConfigErrorBox"));
    KxQ::showAsPlainText(&box);
    box.addButton(tr("OK"), QMessageBox::AcceptRole);
    if (!KxQModalGuard::exec(box, this))
      return;
  }
  myIsShowLoadErrors = true;
  myIsLoadingPackageConfig = false;
  if (myConfigDataPtr)
    createExtraProcessor();
}

void FWEEditZ2dWindow::handleConfigChanged(int)
{
  if (myIsLoadingPackageConfig || !myIsExtraProcessingStarted)
    return;
  myIsPackageModified = true;
  FWEEditScanWindow::handleConfigChanged();
}

// ---------------------------------------------------------------- promotion and closing

void FWEEditZ2dWindow::promoteToMap(const QString &mapFilePathName)
{
  auto *top = qobject_cast<FWEEditMapWindow *>(topLevelEditWindow());
  if (top == nullptr)
  {
    FWEEditScanWindow::promoteToMap(mapFilePathName);
    return;
  }
  qDebug("FWEEditZ2dWindow::promoteToMap() nested scan package promoting %s",
         z2dText(mapFilePathName).constData());
  if (mapFilePathName.isEmpty())
    return;
  const QString target = top->filePathNameOpened();
  if (target.isEmpty())
    return;
  // The target is replaced in one step: a failed copy leaves it whole, so
  // no backup is made and a ".bak" of the user's own stays as it is.
  KxAtomicFile file(QFile::encodeName(target).toStdString());
  if (file.copyFrom(QFile::encodeName(mapFilePathName).toStdString()))
  {
    top->reload(false);
    return;
  }
  qDebug("FWEEditZ2dWindow::promoteToMap() error copying %s to %s (%s)",
         z2dText(mapFilePathName).constData(), z2dText(target).constData(),
         file.getErrorText().c_str());
  // Not waited for: the caller goes on with this window.
  auto *box = new QMessageBox(
      QMessageBox::Warning, KxQEnv::getIt()->appName(),
      tr("An error occurred while attempting to save %1.%2")
          .arg(KxQ::pathFileName(target),
               QStringLiteral("\n\n") + QString::fromLocal8Bit(file.getReason().c_str())),
      QMessageBox::NoButton, FWEMainWindowServices::existingWindow());
  box->setObjectName(QStringLiteral("FWEEditZ2dWindowPromoteErrorBox"));
  box->setTextFormat(Qt::PlainText);
  box->addButton(tr("OK"), QMessageBox::AcceptRole);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}

bool FWEEditZ2dWindow::verifyClose(const QString &question, bool isClosing)
{
  if (isPromotedToMap())
    qDebug("FWEEditZ2dWindow::verifyClose() called after promoted: %s",
           z2dText(question).constData());
  if (needsScanProcessing())
    return FWEEditScanWindow::verifyClose(question, isClosing);
  FWEMapScanner *scanner = FWEMapScanner::getIt();
  QString text;
  if (scanner->scanWindow() == this)
  {
    const QString name = editWindowName();
    if (scanner->isRequestInProgress())
      text =
          tr("A scanning operation on file %1 is still\nin progress. \n\n%2").arg(name, question);
    else if (myIsPackageModified && !isSavedAsMap())
      text = tr("The file %1 has not been saved as a map.\n\n  %2").arg(name, question);
    else if (myIsPackageModified && !isMapUpToDate())
      text = tr("%1 has changed since it was last saved as a map.\n\n  %2").arg(name, question);
  }
  if (!text.isEmpty())
  {
    // Plain text: the file's name appears as it is, never as markup.
    QMessageBox box(QMessageBox::Question, KxQEnv::getIt()->appName(), text, QMessageBox::NoButton,
                    parentWidget());
    box.setObjectName(QStringLiteral("FWEEditZ2dWindowVerifyCloseBox"));
    KxQ::showAsPlainText(&box);
    // Whether work in no file yet goes is the user's word: a quit waits for it.
    KxQModalGuard::keepThroughQuit(&box);
    // The standard buttons carry their key letters (Alt+Y, Alt+N).
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    QAbstractButton *yes = box.button(QMessageBox::Yes);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    if (!KxQModalGuard::exec(box, this) || box.clickedButton() != yes)
      return false;
    restoreAppCursor();
  }
  if (isClosing)
    myIsCloseVerified = true;
  return true;
}
