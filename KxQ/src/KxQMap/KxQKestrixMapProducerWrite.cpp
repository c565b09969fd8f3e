// Writing a map file on the writer thread, its checksum file, the save
// results.

#include "KxQMap/KxQKestrixMapFileWriterThread.h"
#include "KxQMap/KxQKestrixMapProducer.h"

#include "KxQKestrixMapProducerImpl.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQLaterTurn.h"
#include "KxQMap/KxQMapData.h"

#include "base/KxMD5Calculator.h"
#include "map/KxMapChangeDetails.h"
#include "map/KxMapId.h"
#include "map/KxMapSimple.h"
#include "platform/KxAtomicFile.h"
#include "platform/KxHeapTrim.h"

#include <QCoreApplication>
#include <QFile>
#include <QtDebug>

#include <mutex>

namespace
{
const char *UNIT = "KxQMap/KxQKestrixMapProducer";

QByteArray utf8(const QString &text)
{
  return text.toUtf8();
}

QString writeErrorText(const char *context)
{
  return QCoreApplication::translate(context,
                                     "An error occurred while attempting to write the map file.");
}
} // namespace

void KxQKestrixMapProducer::stopProduction()
{
  qDebug("%sKxQKestrixMapProducer::stopProduction called", myLogPrefix.c_str());
  if (KxQMapData *map = mapData())
  {
    std::lock_guard<KxQDataSubject> guard(*map);
    myMapDataPtr = nullptr;
    qDebug("%sKxQKestrixMapProducer::stopProduction complete", myLogPrefix.c_str());
  }
  else
    qDebug("%sKxQKestrixMapProducer::stopProduction null map data", myLogPrefix.c_str());
}

void KxQKestrixMapProducer::saveAs(const QString &fileName, const QString &sourceName,
                                   const QString &sourceFileName, bool keepMapId)
{
  startWrite(fileName, sourceName, sourceFileName, false, nullptr, nullptr, keepMapId);
}

void KxQKestrixMapProducer::saveExtractAs(const QStringList &scanTypes,
                                          const QStringList &objectTypes, const QString &fileName,
                                          const QString &sourceName, const QString &sourceFileName,
                                          bool keepMapId)
{
  startWrite(fileName, sourceName, sourceFileName, false, &scanTypes, &objectTypes, keepMapId);
}

bool KxQKestrixMapProducer::startWrite(const QString &fileName, const QString &sourceName,
                                       const QString &sourceFileName, bool startFlag,
                                       const QStringList *scanTypes, const QStringList *objectTypes,
                                       bool keepMapId)
{
  qDebug("%sKxQKestrixMapProducer::startWrite(%s, %i)", myLogPrefix.c_str(),
         utf8(fileName).constData(), int(startFlag));
  KxQMapData *map = mapData();
  // This write asked for again, as it is asked for now.
  const bool hasScanTypes = scanTypes != nullptr;
  const bool hasObjectTypes = objectTypes != nullptr;
  const QStringList scans = hasScanTypes ? *scanTypes : QStringList();
  const QStringList objects = hasObjectTypes ? *objectTypes : QStringList();
  std::function<void()> again = [=]
  {
    KxQKestrixMapProducer::startWrite(fileName, sourceName, sourceFileName, startFlag,
                                      hasScanTypes ? &scans : nullptr,
                                      hasObjectTypes ? &objects : nullptr, keepMapId);
  };
  if (isLoading() && map != nullptr)
  {
    // The load reads the core map between its slices: the write, which
    // changes it, follows the load.
    if (myImpl->myWriteAfterLoad || isSaveCopying())
    {
      map->postSaveComplete(false, QCoreApplication::translate("KxQKestrixMapProducer",
                                                               "Map save already in progress"));
      return false;
    }
    qDebug("%sKxQKestrixMapProducer::startWrite() %s waits for the load", myLogPrefix.c_str(),
           utf8(fileName).constData());
    myImpl->myWriteAfterLoad = std::move(again);
    myImpl->myWriteAfterLoadMap = map;
    return true;
  }
  if (myImpl->myWriterThread == nullptr)
    myImpl->myWriterThread = new KxQKestrixMapFileWriterThread(this);
  else if (isSaveCopying() ||
           (myImpl->myWriterThread->isRunning() &&
            !(myImpl->myWriterThread->hasReported() && myImpl->myWriterThread->wait())))
  {
    qWarning("%sKxQKestrixMapProducer::startWrite() %s is already being saved", myLogPrefix.c_str(),
             utf8(fileName).constData());
    if (map != nullptr)
      map->postSaveComplete(false, QCoreApplication::translate("KxQKestrixMapProducer",
                                                               "Map save already in progress"));
    return false;
  }
  if (map == nullptr)
  {
    // Nothing to write and no one to tell but the caller.
    qWarning("%sKxQKestrixMapProducer::startWrite() no map data to write to %s",
             myLogPrefix.c_str(), utf8(fileName).constData());
    return false;
  }
  mySourceName = utf8(sourceName).toStdString();
  mySourceFileName = utf8(sourceFileName).toStdString();
  if (!mySourceName.empty() || !mySourceFileName.empty())
    myLogPrefix = mySourceName + (mySourceName.empty() ? "" : ":") + mySourceFileName + " ";
  myImpl->myScanTypeFilter.reset(scanTypes != nullptr ? new QStringList(*scanTypes) : nullptr);
  myImpl->myObjectTypeFilter.reset(objectTypes != nullptr ? new QStringList(*objectTypes)
                                                          : nullptr);
  if (!myImpl->myWriterThread->prepareWrite(fileName, sourceName, sourceFileName, map, startFlag,
                                            keepMapId))
    return false;
  // The map data is read here, a large map's objects over a few turns of
  // the loop; the writer thread then needs only the core map, so that
  // nobody waits for the map data's lock while it converts and writes. The
  // copy's failure is reported by the writer.
  KxQKestrixMapProducerImpl::CopyRun &run = myImpl->myCopyRun;
  run = KxQKestrixMapProducerImpl::CopyRun();
  run.phase = KxQKestrixMapProducerImpl::CopyRun::BEGIN;
  run.write = std::move(again);
  run.map = map;
  continueCopy(SAVE_COPY_FIRST_SLICE_MSEC);
  return true;
}

void KxQKestrixMapProducer::continueCopy(int msec)
{
  KxQKestrixMapProducerImpl::CopyRun &run = myImpl->myCopyRun;
  if (!isSaveCopying())
    return;
  KxQMapData *map = mapData();
  if (map == nullptr || myKestrixMap == nullptr)
  {
    // The map data went with its window, or was let go by this producer:
    // the save cannot go on.
    qDebug("%sKxQKestrixMapProducer::continueCopy() map data gone, save ended",
           myLogPrefix.c_str());
    KxQMapData *asker = run.map.data();
    myImpl->mySaveCopy = KxQKestrixMapProducerImpl::SaveCopy();
    myImpl->myReadLines.clear();
    run = KxQKestrixMapProducerImpl::CopyRun();
    KxQKestrixMapProducerImpl::failSave(asker, myLogPrefix);
    return;
  }
  if (isLoading())
  {
    // A load began between two slices: the write follows it, from the
    // start.
    myImpl->mySaveCopy = KxQKestrixMapProducerImpl::SaveCopy();
    myImpl->myReadLines.clear();
    myImpl->myWriteAfterLoad = std::move(run.write);
    myImpl->myWriteAfterLoadMap = run.map;
    run = KxQKestrixMapProducerImpl::CopyRun();
    return;
  }
  if (!runCopySlice(msec))
  {
    KxQLaterTurn::run(this, [this] { continueCopy(SAVE_COPY_SLICE_MSEC); });
    return;
  }
  run = KxQKestrixMapProducerImpl::CopyRun();
  myImpl->myWriterThread->start();
}

void KxQKestrixMapProducerImpl::failSave(KxQMapData *map, const std::string &logPrefix)
{
  if (map == nullptr)
    return;
  qWarning("%sKxQKestrixMapProducer: a save asked for ends unwritten", logPrefix.c_str());
  map->postSaveComplete(false, writeErrorText("KxQKestrixMapProducer"));
}

void KxQKestrixMapProducerImpl::dropWriteAfterLoad(const std::string &logPrefix)
{
  if (!myWriteAfterLoad)
    return;
  KxQMapData *map = myWriteAfterLoadMap.data();
  myWriteAfterLoad = nullptr;
  myWriteAfterLoadMap.clear();
  failSave(map, logPrefix);
}

void KxQKestrixMapProducer::reportWriteResult(const QString &fileName, KxQMapData *mapData,
                                              bool keepMapId)
{
  QString errorText;
  const bool ok = writeFile(fileName, mapData, keepMapId, &errorText);
  // The save's copies and the core map's objects it replaced are freed:
  // their pages go back to the system, here rather than on the GUI thread.
  KxHeapTrim::trim();
  // Before the result is posted: a save asked for once the result is seen
  // finds the writer thread at most ending.
  if (myImpl->myWriterThread != nullptr)
    myImpl->myWriterThread->markReported();
  if (mapData != nullptr)
    mapData->postSaveComplete(ok, ok ? QString() : errorText);
}

bool KxQKestrixMapProducer::writeFile(const QString &fileName, KxQMapData *mapData, bool keepMapId,
                                      QString *errorText)
{
  *errorText = writeErrorText("KxQKestrixMapProducer");
  if (!KXQ_ASSERT_TEXT(mapData != nullptr && myKestrixMap != nullptr, "myMapDataPtr", UNIT))
    return false;
  const QString checksumName = myImpl->myChecksumFileName;
  // A checksum file its folder cannot name: the save writes nothing, and
  // says why in words of its own.
  int nameMax = 0;
  if (!checksumName.isEmpty() && !hasTypeFilter() && KxQ::isFileNameTooLong(checksumName, &nameMax))
  {
    // Not named itself: a name that long would not wrap in a box.
    *errorText =
        QCoreApplication::translate("KxQKestrixMapProducer",
                                    "The map was not written: the name of its checksum file is "
                                    "%1 bytes long, and a file name in its folder may have at "
                                    "most %2 bytes.")
            .arg(QFile::encodeName(KxQ::pathFileName(checksumName)).size())
            .arg(nameMax);
    qDebug("%sKxQKestrixMapProducer::writeFile() %s not written, checksum file name too long",
           myLogPrefix.c_str(), utf8(fileName).constData());
    return false;
  }
  // The core map holds all that is written: the map data stays free.
  std::lock_guard<KxMapSimple> coreGuard(*myKestrixMap);
  unsigned char digest[16] = {0};
  char text[KxMD5Calculator::DISPLAY_LENGTH];
  // The checksum file is written beside the new map and the two replace
  // the old pair together: a save that fails keeps the old map and the old
  // checksum file, never the new map beside the old checksum.
  KxMapSimple::Companion checksum;
  checksum.path = utf8(checksumName).toStdString();
  checksum.write = [this, &text](KxAtomicFile &file, const unsigned char *mapDigest)
  {
    KxMD5Calculator::toDisplay(mapDigest, 16, text, sizeof(text));
    return writeChecksumFile(file, text, sizeof(text));
  };
  const bool withChecksum = !checksumName.isEmpty() && !hasTypeFilter();
  const std::string name = utf8(fileName).toStdString();
  bool ok = withChecksum ? myKestrixMap->writeFileWithCompanion(name.c_str(), checksum, digest,
                                                                sizeof(digest))
                         : myKestrixMap->writeFile(name.c_str(), false, digest, sizeof(digest), -1);
  KxMD5Calculator::toDisplay(digest, sizeof(digest), text, sizeof(text));
  qDebug("%sKxQKestrixMapProducer::writeFile() md5 digest = \"%s\"", myLogPrefix.c_str(), text);
  const QString reason = QString::fromLocal8Bit(myKestrixMap->getWriteReason().c_str());
  // The user is told why, where the system gave a reason (a full disk),
  // or which line of the map is too long to be written.
  if (!ok && myKestrixMap->isWriteCompanionFailed())
  {
    *errorText = QCoreApplication::translate("KxQKestrixMapProducer",
                                             "The map was not written: its checksum file %1 "
                                             "could not be written.")
                     .arg(checksumName);
    if (!reason.isEmpty())
      *errorText += QLatin1Char(' ') + reason;
  }
  else if (!ok && !reason.isEmpty())
    *errorText = reason;
  else if (!ok && !myKestrixMap->getWriteLineError().empty())
    *errorText += QLatin1Char(' ') + QString::fromUtf8(myKestrixMap->getWriteLineError().c_str());
  if (!ok || hasTypeFilter())
    return ok;
  if (KxMapChangeDetails *details = changeDetails())
  {
    KxMapId id;
    myKestrixMap->getMapId(&id);
    details->setNewMapId(id);
  }
  if (!keepMapId)
    mapData->setMapId(fileName);
  return ok;
}

bool KxQKestrixMapProducer::writeChecksumFile(KxAtomicFile &file, const char *text,
                                              size_t textLength)
{
  if (file.write(text, textLength))
    return true;
  qDebug("KxQKestrixMapProducer::writeChecksumFile(): cannot write '%s' (%s)",
         file.getTargetPath().c_str(), file.getErrorText().c_str());
  return false;
}

// ---------------------------------------------------------------------------
KxQKestrixMapFileWriterThread::KxQKestrixMapFileWriterThread(KxQKestrixMapProducer *producer)
    : KxQThread(nullptr), myMutex(QMutex::Recursive), myProducer(producer), myMapData(nullptr),
      myStartFlag(false), myKeepMapId(false), myIsMapUpdated(false)
{
  setObjectName(QStringLiteral("KxQKestrixMapFileWriterThread"));
}

KxQKestrixMapFileWriterThread::~KxQKestrixMapFileWriterThread()
{
  wait();
}

bool KxQKestrixMapFileWriterThread::prepareWrite(const QString &fileName, const QString &sourceName,
                                                 const QString &sourceFileName, KxQMapData *mapData,
                                                 bool startFlag, bool keepMapId)
{
  if (!KXQ_ASSERT_TEXT(mapData != nullptr, "mapData != NULL", UNIT))
    return false;
  std::lock_guard<QMutex> guard(myMutex);
  myFileName = utf8(fileName).toStdString();
  mySourceName = utf8(sourceName).toStdString();
  mySourceFileName = utf8(sourceFileName).toStdString();
  if (myMapData != mapData)
  {
    if (myMapData != nullptr)
      disconnect(myMapData, nullptr, this, nullptr);
    myMapData = mapData;
    connect(mapData, SIGNAL(destroyed()), this, SLOT(handleMapDataDestroyed()),
            Qt::DirectConnection);
  }
  myStartFlag = startFlag;
  myKeepMapId = keepMapId;
  myIsMapUpdated = false;
  myHasReported = false;
  return true;
}

void KxQKestrixMapFileWriterThread::run()
{
  std::lock_guard<QMutex> guard(myMutex);
  KxQMapData *map = myMapData;
  if (!KXQ_ASSERT_TEXT(map != nullptr, "myMapData != NULL", UNIT))
    return;
  // The points and lines go into the core map here, not on the GUI
  // thread: a map saved for the first time sorts and converts them all.
  myIsMapUpdated = myProducer->updateKestrixMap();
  if (myIsMapUpdated)
    myProducer->reportWriteResult(QString::fromStdString(myFileName), map, myKeepMapId);
  else
  {
    markReported();
    map->postSaveComplete(false, writeErrorText("KxQKestrixMapFileWriterThread"));
  }
}

void KxQKestrixMapFileWriterThread::handleMapDataDestroyed()
{
  std::lock_guard<QMutex> guard(myMutex);
  myMapData = nullptr;
}
