#include "FWEMap/FWEMapDataSaver.h"

#include "FWECore/FWEMainWindowUserPrefs.h"
#include "FWECore/FWEMainWindowServices.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "FWEMap/FWEMapDataZmpFlavor.h"
#include "FWEMap/FWEMapDataZmpSaver.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapViewWidget.h"
#include "zip/KxZipFile.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStatusBar>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace
{
const char *UNIT = "FWEMap/FWEMapDataSaver";

QByteArray saverText(const QString &text)
{
  return text.toUtf8();
}
} // namespace

FWEMapDataSaver::FWEMapDataSaver(FWEEditMapWindow *mapWindow)
    : myMapWindowPtr(mapWindow), myStage(0), myIsCopy(false), myIsFinishWorkDone(false),
      myFinishWorkResult(false)
{
}

FWEMapDataSaver::~FWEMapDataSaver()
{
  joinFinishWork();
}

int FWEMapDataSaver::numStages()
{
  return 1;
}

KxQMapData *FWEMapDataSaver::mapData()
{
  KxQMapViewWidget *view = myMapWindowPtr.isNull() ? nullptr : myMapWindowPtr->mapViewWidget();
  return view != nullptr ? view->mapData() : nullptr;
}

KxQMap *FWEMapDataSaver::map()
{
  KxQMapViewWidget *view = myMapWindowPtr.isNull() ? nullptr : myMapWindowPtr->mapViewWidget();
  return view != nullptr ? view->map() : nullptr;
}

bool FWEMapDataSaver::begin()
{
  if (myMapWindowPtr.isNull() || map() == nullptr || mapData() == nullptr)
    return false;
  QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  myMapWindowPtr->setSaveInProgress(true);
  map()->clearSelection(true);
  map()->processChanges();
  return true;
}

void FWEMapDataSaver::end()
{
  if (!myMapWindowPtr.isNull())
    myMapWindowPtr->setSaveInProgress(false);
  QApplication::restoreOverrideCursor();
}

bool FWEMapDataSaver::startSave()
{
  if (!begin())
    return false;
  myFilePathName = QString();
  myDisplayName = myMapWindowPtr->editWindowName();
  myIsCopy = false;
  const bool result = doStartSave();
  if (!result)
    end();
  return result;
}

bool FWEMapDataSaver::startSaveAs(const QString &filePathName, const QString &robotName,
                                  const QString &remoteFilePathName, bool isCopy)
{
  if (!begin())
    return false;
  myFilePathName = filePathName;
  myDisplayName =
      remoteFilePathName.isEmpty() ? KxQ::pathFileName(filePathName) : remoteFilePathName;
  myIsCopy = isCopy;
  const bool result = doStartSaveAs(filePathName, robotName, remoteFilePathName, isCopy);
  if (!result)
    end();
  return result;
}

bool FWEMapDataSaver::saveNextStage()
{
  ++myStage;
  return doSaveStage(myStage);
}

bool FWEMapDataSaver::isLastStage()
{
  return myStage >= numStages() - 1;
}

bool FWEMapDataSaver::finishSave(bool isSuccess)
{
  if (myMapWindowPtr.isNull())
    return false;
  bool result = false;
  if (isSuccess)
  {
    if (!myIsFinishWorkDone)
    {
      const std::function<bool()> work = finishWork();
      myFinishWorkResult = !work || work();
      myIsFinishWorkDone = true;
    }
    result = myFinishWorkResult && doFinishSave();
  }
  end();
  return result;
}

bool FWEMapDataSaver::startFinishWork(bool adoptSavedPath)
{
  if (myMapWindowPtr.isNull() || myIsFinishWorkDone || myFinishThread.joinable())
    return false;
  std::function<bool()> work = finishWork();
  if (!work)
    return false;
  // The window outlives the worker: deleting the window deletes this saver,
  // which joins it first. A result posted to a window already gone is dropped.
  FWEEditMapWindow *window = myMapWindowPtr.data();
  myFinishThread = std::thread(
      [work = std::move(work), window, adoptSavedPath]
      {
        const bool isWritten = work();
        QMetaObject::invokeMethod(
            window,
            [window, isWritten, adoptSavedPath]
            { window->handleSaveFinishWorkDone(isWritten, adoptSavedPath); },
            Qt::QueuedConnection);
      });
  return true;
}

void FWEMapDataSaver::setFinishWorkResult(bool isWritten)
{
  joinFinishWork();
  myFinishWorkResult = isWritten;
  myIsFinishWorkDone = true;
}

void FWEMapDataSaver::joinFinishWork()
{
  if (myFinishThread.joinable())
    myFinishThread.join();
}

QString FWEMapDataSaver::filePathName() const
{
  return myFilePathName;
}

QString FWEMapDataSaver::displayName()
{
  return myDisplayName;
}

bool FWEMapDataSaver::doStartSave()
{
  KxQMapData *data = mapData();
  if (data == nullptr)
    return false;
  data->save();
  return true;
}

bool FWEMapDataSaver::doStartSaveAs(const QString &filePathName, const QString &robotName,
                                    const QString &remoteFilePathName, bool isCopy)
{
  KxQMapData *data = mapData();
  if (data == nullptr)
    return false;
  data->saveAs(filePathName, robotName, remoteFilePathName, isCopy);
  return true;
}

bool FWEMapDataSaver::doSaveStage(int)
{
  return true;
}

bool FWEMapDataSaver::doFinishSave()
{
  return true;
}

std::function<bool()> FWEMapDataSaver::finishWork()
{
  return {};
}

// ---------------------------------------------------------------------------
namespace
{
/// Removes a folder holding only plain files.
void removeFlatDir(const QString &path)
{
  QDir dir(path);
  for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
    dir.remove(name);
  QDir().rmdir(path);
}
} // namespace

FWEMapDataZmpSaver::FWEMapDataZmpSaver(FWEEditMapWindow *mapWindow)
    : FWEMapDataSaver(mapWindow), myIsTempDirOwned(false)
{
}

FWEMapDataZmpSaver::~FWEMapDataZmpSaver()
{
  joinFinishWork();
  if (myIsTempDirOwned && !myMapWindowPtr.isNull())
    FWEEditMapWindow::destroyTempDir(myTempPathName);
}

int FWEMapDataZmpSaver::numStages()
{
  FWEMainWindowServices *mainWindow = FWEMainWindowServices::existingIt();
  FWEMainWindowUserPrefs *prefs = mainWindow != nullptr ? mainWindow->userPrefs() : nullptr;
  return (prefs != nullptr ? prefs->numZmpExtractFiles() : 0) + 1;
}

void FWEMapDataZmpSaver::showStatus(const QString &text, int timeout)
{
  QMainWindow *mainWindow = FWEMainWindowServices::existingWindow();
  if (mainWindow != nullptr && mainWindow->statusBar() != nullptr)
    mainWindow->statusBar()->showMessage(text, timeout);
}

bool FWEMapDataZmpSaver::doStartSave()
{
  return doStartSaveAs(QString(), QString(), QString(), false);
}

bool FWEMapDataZmpSaver::doStartSaveAs(const QString &filePathName, const QString &robotName,
                                       const QString &remoteFilePathName, bool isCopy)
{
  Q_UNUSED(isCopy);
  FWEMainWindowServices *mainWindow = FWEMainWindowServices::existingIt();
  FWEMainWindowUserPrefs *prefs = mainWindow != nullptr ? mainWindow->userPrefs() : nullptr;
  if (!KXQ_ASSERT_TEXT((!myMapWindowPtr.isNull()) && (mapData() != NULL) && (mainWindow != NULL) &&
                           (prefs != NULL),
                       "(myMapWindowPtr) && (mapData() != NULL) && (FWEMainWindow::getIt() != "
                       "NULL) && (FWEMainWindow::getIt()->userPrefs() != NULL)",
                       UNIT))
    return false;
  myMapName = mapData()->mapId();
  if (filePathName.isEmpty())
  {
    myZmpFilePathName = myMapWindowPtr->filePathName();
    myRobotName = myMapWindowPtr->titleRobotName();
    myRemoteFilePathName = myMapWindowPtr->titleFileName();
    myTempPathName = myMapWindowPtr->tempPathName();
    if (myTempPathName.isEmpty())
      qDebug("FWEMapDataSaver::doStartSaveAs() unexpected empty temp path name");
  }
  else
  {
    myZmpFilePathName = filePathName;
    myRobotName = robotName;
    myRemoteFilePathName = remoteFilePathName;
  }
  if (myTempPathName.isEmpty())
  {
    myTempPathName = FWEEditMapWindow::createTempDir(myZmpFilePathName);
    if (!KXQ_ASSERT_TEXT(!myTempPathName.isEmpty(), "!KxQ::isStringEmpty(myTempPathName)", UNIT))
      return false;
    myIsTempDirOwned = true;
  }
  const QString scanPackage = KxQ::joinPath(myTempPathName, QStringLiteral("ScanPackage.z2d"));
  if (prefs->isIncludesZ2d() && !QFileInfo::exists(scanPackage))
  {
    // A scan package that was there and cannot be copied fails the save
    // rather than leaving a package without it.
    if (!myMapWindowPtr->saveZ2dFile(saverText(scanPackage).constData()))
      return false;
  }
  bool allWritten = true;
  for (int i = 1; i <= prefs->numZmpSvgFiles(); ++i)
  {
    const QString member = QStringLiteral("MapAsSvg%1.svg").arg(i);
    showStatus(QCoreApplication::translate("FWEMapDataZmpSaver", "Saving %1, SVG file %2...")
                   .arg(displayName(), member));
    qDebug("FWEMapDataZmpSaver::doStartSaveAs() saving SVG %s", saverText(member).constData());
    QStringList types = prefs->getZmpSvgTypes(i - 1);
    if (myMapWindowPtr->saveSvg(KxQ::joinPath(myTempPathName, member), &types) != 0)
      allWritten = false;
    qDebug("FWEMapDataZmpSaver::doStartSaveAs() finished saving SVG %s",
           saverText(member).constData());
  }
  if (!allWritten)
    return false;
  return doSaveStage(0);
}

void FWEMapDataZmpSaver::zipExtract()
{
  const QByteArray zipPath = saverText(myExtractZipFilePathName);
  if (QFileInfo::exists(myExtractZipFilePathName))
  {
    QFile::remove(myExtractZipFilePathName);
    qDebug("FWEMapDataZmpSaver::doSaveStage() removed obsolete %s", zipPath.constData());
  }
  KxZipFile zip(zipPath.constData());
  const bool isOpened = zip.open(0);
  if (!KXQ_ASSERT_TEXT(isOpened, "isOpened", UNIT))
    return;
  const QByteArray mapPath = saverText(myExtractFilePathName);
  const QByteArray member = saverText(KxQ::pathFileName(myExtractFilePathName));
  const bool isAdded = zip.addFile(member.constData(), false, mapPath.constData(), nullptr, 0);
  zip.close();
  // The map leaves the folder only once its zip is really there.
  if (isAdded && QFileInfo::exists(myExtractZipFilePathName) &&
      QFile::remove(myExtractFilePathName))
    qDebug("FWEMapDataZmpSaver::doSaveStage() removed %s after added to new %s",
           mapPath.constData(), zipPath.constData());
}

bool FWEMapDataZmpSaver::doSaveStage(int stage)
{
  FWEMainWindowServices *mainWindow = FWEMainWindowServices::existingIt();
  FWEMainWindowUserPrefs *prefs = mainWindow != nullptr ? mainWindow->userPrefs() : nullptr;
  if (!KXQ_ASSERT_TEXT((!myMapWindowPtr.isNull()) && (mainWindow != NULL) && (prefs != NULL) &&
                           (stage < numStages()),
                       "(myMapWindowPtr) && (FWEMainWindow::getIt() != NULL) && "
                       "(FWEMainWindow::getIt()->userPrefs() != NULL) && (stage < "
                       "FWEMapDataZmpSaver::numStages())",
                       UNIT))
    return false;
  KxQMapData *data = mapData();
  if (data == nullptr)
    return false;
  if (stage > 0 && !myExtractFilePathName.isEmpty() && !myExtractZipFilePathName.isEmpty())
    zipExtract();
  myExtractFilePathName.clear();
  myExtractZipFilePathName.clear();
  if (stage < numStages() - 1)
  {
    const int n = stage + 1;
    const QStringList types = prefs->getZmpExtractTypes(stage);
    const QString member = QStringLiteral("MapExtract%1.map").arg(n);
    myExtractFilePathName = KxQ::joinPath(myTempPathName, member);
    if (prefs->isZmpExtractFilesZipped())
      myExtractZipFilePathName =
          KxQ::joinPath(myTempPathName, QStringLiteral("MapExtract%1.zip").arg(n));
    showStatus(QCoreApplication::translate("FWEMapDataZmpSaver", "Saving %1, map extract %2...")
                   .arg(displayName(), member));
    qDebug("FWEMapDataZmpSaver::doSaveStage(%i) saving extract %s", stage,
           saverText(member).constData());
    data->saveExtractAs(QStringList(), types, myExtractFilePathName, myRobotName,
                        myRemoteFilePathName, myIsCopy);
    qDebug("FWEMapDataZmpSaver::doSaveStage(%i) finished saving extract %s", stage,
           saverText(member).constData());
  }
  else
  {
    const QString member = QLatin1String(FWEMapDataZmpFlavor::MASTER_MAP_NAME);
    data->markEditedForSave();
    showStatus(QCoreApplication::translate("FWEMapDataZmpSaver", "Saving %1, master map file %2...")
                   .arg(displayName(), member));
    qDebug("FWEMapDataZmpSaver::doSaveStage(%i) saving map %s", stage,
           saverText(member).constData());
    data->saveAs(KxQ::joinPath(myTempPathName, member), myRobotName, myRemoteFilePathName,
                 myIsCopy);
    qDebug("FWEMapDataZmpSaver::doSaveStage(%i) finished saving map %s", stage,
           saverText(member).constData());
    data->markEditedForSave();
  }
  return true;
}

std::function<bool()> FWEMapDataZmpSaver::finishWork()
{
  if (!KXQ_ASSERT_TEXT(!myZmpFilePathName.isEmpty() && !myTempPathName.isEmpty() &&
                           (mapData() != NULL),
                       "!KxQ::isStringEmpty(myZmpFilePathName) && "
                       "!KxQ::isStringEmpty(myTempPathName) && (mapData() != NULL)",
                       UNIT))
    return [] { return false; };
  const QString zmpFilePathName = myZmpFilePathName;
  const QString tempPathName = myTempPathName;
  return [zmpFilePathName, tempPathName] { return writeArchive(zmpFilePathName, tempPathName); };
}

bool FWEMapDataZmpSaver::writeArchive(const QString &zmpFilePathName, const QString &tempPathName)
{
  // The new archive is built in a private folder beside the package and
  // replaces it only when every member went in and the archive was
  // written: a failure keeps the old package as it was.
  const QFileInfo target(zmpFilePathName);
  QByteArray buildTemplate = saverText(
      KxQ::joinPath(target.absolutePath(), QStringLiteral(".%1.XXXXXX").arg(target.fileName())));
  if (::mkdtemp(buildTemplate.data()) == nullptr)
  {
    qWarning("FWEMapDataZmpSaver::doFinishSave() cannot make a folder beside %s: %s",
             saverText(zmpFilePathName).constData(), std::strerror(errno));
    return false;
  }
  const QString buildDir = QString::fromUtf8(buildTemplate);
  const QString newArchive = KxQ::joinPath(buildDir, target.fileName());
  KxZipFile zip(saverText(newArchive).constData());
  if (!zip.open(0))
  {
    qWarning("FWEMapDataZmpSaver::doFinishSave() cannot open %s",
             saverText(newArchive).constData());
    removeFlatDir(buildDir);
    return false;
  }
  QElapsedTimer timer;
  timer.start();
  const bool isAdded =
      zip.addAllFiles(saverText(tempPathName).constData(), true, false, nullptr, "", 0);
  const qint64 elapsed = timer.elapsed();
  qDebug("FWEMapDataZmpSaver::doFinishSave(), file %s flush %i took %ld.%03ld seconds\n",
         saverText(tempPathName).constData(), 2, long(elapsed / 1000), long(elapsed % 1000));
  zip.close();
  // The archive appears only when its close wrote it whole.
  bool isSaved = isAdded && QFileInfo::exists(newArchive);
  if (isSaved &&
      ::rename(saverText(newArchive).constData(), saverText(zmpFilePathName).constData()) != 0)
  {
    qWarning("FWEMapDataZmpSaver::doFinishSave() cannot replace %s: %s",
             saverText(zmpFilePathName).constData(), std::strerror(errno));
    isSaved = false;
  }
  removeFlatDir(buildDir);
  if (!isSaved)
    qWarning("FWEMapDataZmpSaver::doFinishSave() %s not written, the old package is kept",
             saverText(zmpFilePathName).constData());
  return isSaved;
}

bool FWEMapDataZmpSaver::doFinishSave()
{
  if (mapData() == nullptr)
    return false;
  showStatus(QCoreApplication::translate("FWEMapDataZmpSaver", "Saved file %1")
                 .arg(QFileInfo(myZmpFilePathName).fileName()),
             5000);
  if (!myMapName.isEmpty())
    KxQEnv::getIt()->renameMap(myMapName, mapData()->mapId());
  return true;
}
