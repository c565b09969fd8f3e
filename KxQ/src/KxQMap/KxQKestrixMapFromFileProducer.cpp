// The producer of a map file on disk and its reader thread.

#include "KxQMap/KxQKestrixMapFileReaderThread.h"
#include "KxQMap/KxQKestrixMapFromFileProducer.h"

#include "KxQCore/KxQEmitSignalEvent.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQLaterTurn.h"
#include "KxQMap/KxQMapData.h"

#include "base/KxMD5Calculator.h"
#include "map/KxMapSimple.h"

#include <QCoreApplication>
#include <QTimer>
#include <QtDebug>

namespace
{
const char *UNIT = "KxQMap/KxQKestrixMapFromFileProducer";
} // namespace

KxQKestrixMapFromFileProducer::KxQKestrixMapFromFileProducer(int robotId, const QString &fileName,
                                                             const QString &sourceName,
                                                             const QString &sourceFileName,
                                                             bool isMapEditable, QObject *parent)
    : KxQKestrixMapProducer(sourceName, sourceFileName, isMapEditable, parent), myRobotId(robotId),
      myFileName(fileName.toUtf8().toStdString()), myReaderThread(nullptr)
{
}

KxQKestrixMapFromFileProducer::~KxQKestrixMapFromFileProducer()
{
  endWriting();
  if (myReaderThread != nullptr)
  {
    // The reader uses this producer and its core map until its run ends.
    if (!myReaderThread->isQuitting())
      myReaderThread->handleQuit();
    myReaderThread->wait();
    delete myReaderThread;
  }
}

QString KxQKestrixMapFromFileProducer::fileName() const
{
  return QString::fromStdString(myFileName);
}

void KxQKestrixMapFromFileProducer::startProduction()
{
  initProduction();
}

void KxQKestrixMapFromFileProducer::stopProduction() {}

void KxQKestrixMapFromFileProducer::initProduction()
{
  if (!KXQ_ASSERT_TEXT(myMapDataPtr.isNull(), "!myMapDataPtr", UNIT))
    return;
  qDebug("KxQKestrixMapFromFileProducer::initProduction(%s)", myFileName.c_str());
  const QString mapName = fileName();
  KxQEnv *env = KxQEnv::getIt();
  myMapDataPtr = env->findMapData(mapName);
  if (KxQMapData *map = myMapDataPtr.data())
  {
    qDebug("KxQKestrixMapFromFileProducer::initProduction() unexpected scenario: data already "
           "created for map %s",
           map->mapId().toUtf8().constData());
    map->addRobotId(myRobotId);
    env->setRobotMap(myRobotId, mapName);
    emit mapDataLoaded(false);
    if (map->mapProducer() != nullptr)
    {
      qWarning("Map data %s already has a producer", map->mapId().toUtf8().constData());
      map->postReadComplete(true, QString(QLatin1String("")));
      return;
    }
    map->setMapProducer(this);
    createKestrixMap();
    startReaderThread();
    connect(map, SIGNAL(mapIdChanged(QString, QString)), this, SLOT(handleMapIdChanged(QString)));
    return;
  }
  KxQMapData *map = env->createMapData(mapName, this);
  myMapDataPtr = map;
  if (!KXQ_ASSERT_TEXT(map != nullptr, "myMapDataPtr", UNIT))
    return;
  map->addRobotId(myRobotId);
  env->setRobotMap(myRobotId, mapName);
  emit mapDataLoaded(false);
  connect(map, SIGNAL(mapIdChanged(QString, QString)), this, SLOT(handleMapIdChanged(QString)));
  createKestrixMap();
  startReaderThread();
}

void KxQKestrixMapFromFileProducer::startReaderThread()
{
  if (myReaderThread != nullptr)
    return;
  myReaderThread = new KxQKestrixMapFileReaderThread(this);
  myReaderThread->start();
}

void KxQKestrixMapFromFileProducer::readData()
{
  if (!KXQ_ASSERT_TEXT(myKestrixMap != nullptr, "myKestrixMap != NULL", UNIT))
    return;
  char errorBuffer[500] = "";
  unsigned char digest[16] = {0};
  const bool ok = myKestrixMap->readFile(myFileName.c_str(), errorBuffer, sizeof(errorBuffer),
                                         digest, sizeof(digest));
  char text[KxMD5Calculator::DISPLAY_LENGTH];
  KxMD5Calculator::toDisplay(digest, sizeof(digest), text, sizeof(text));
  qDebug("KxQKestrixMapFromFileProducer::readData() md5 digest = \"%s\"", text);
  if (ok)
  {
    qDebug("KxQKestrixMapFromFileProducer::readData(%i) successfully read %s", myRobotId,
           myFileName.c_str());
    // Here, not on the GUI thread: the load then only takes it.
    prepareLoadChecksum();
    prepareLoadPoints();
    prepareLoadObjects();
    // A map read with a warning (what its header announces is missing)
    // carries the text along.
    QCoreApplication::postEvent(
        this, new KxQEmitSignalEvent(
                  SIGNAL_READ_DONE,
                  errorBuffer[0] != '\0' ? new QVariant(QString::fromUtf8(errorBuffer)) : nullptr));
  }
  else
  {
    qDebug("KxQKestrixMapFromFileProducer::readData(%i) error reading %s", myRobotId,
           myFileName.c_str());
    QCoreApplication::postEvent(
        this, new KxQEmitSignalEvent(
                  SIGNAL_READ_FAILED, new QVariant(QString::fromUtf8(errorBuffer)),
                  new QVariant(QString::fromStdString(myKestrixMap->getReadLineError()))));
  }
}

void KxQKestrixMapFromFileProducer::customEvent(QEvent *event)
{
  if (!KXQ_ASSERT_TEXT(event != nullptr, "evt != NULL", UNIT))
    return;
  if (int(event->type()) != KxQEmitSignalEvent::EVENT_TYPE)
  {
    KxQKestrixMapProducer::customEvent(event);
    return;
  }
  auto *signalEvent = dynamic_cast<KxQEmitSignalEvent *>(event);
  if (!KXQ_ASSERT_TEXT(signalEvent != nullptr, "sigEvt != NULL", UNIT))
    return;
  if (signalEvent->mySignalCode == SIGNAL_READ_DONE)
  {
    myReadLineError.clear();
    myReadWarning = signalEvent->myArg1 != nullptr ? signalEvent->myArg1->toString() : QString();
    beginLoad();
    applyReadSlice();
  }
  else if (signalEvent->mySignalCode == SIGNAL_READ_FAILED)
  {
    if (signalEvent->myArg1 == nullptr)
      return;
    myReadLineError = signalEvent->myArg2 != nullptr ? signalEvent->myArg2->toString() : QString();
    if (KxQMapData *map = mapData())
      map->postReadComplete(false, signalEvent->myArg1->toString());
  }
  else
    KxQKestrixMapProducer::customEvent(event);
}

void KxQKestrixMapFromFileProducer::applyReadSlice()
{
  bool ok = false;
  QString errorText;
  if (isLoading() && !applyLoadSlice(loadSliceMsec(), &ok, errorText))
  {
    // The rest at a later turn of the loop, from a timer (a call posted
    // from a posted call runs before the loop's timers and input); nothing
    // when this producer has gone by then.
    KxQLaterTurn::run(this, [this] { applyReadSlice(); });
    return;
  }
  if (!ok)
    qDebug("Error processing map: %s", errorText.toUtf8().constData());
  if (!myReadWarning.isEmpty())
  {
    qWarning("%s", myReadWarning.toUtf8().constData());
    errorText = errorText.isEmpty() ? myReadWarning : myReadWarning + QLatin1Char('\n') + errorText;
    myReadWarning.clear();
  }
  // The end of the read is posted at a later turn: the notices the load
  // gathered (posted as it ended) and the window's handling of the read
  // then take loop turns of their own, with the timers and input between.
  KxQLaterTurn::run(this,
                    [this, errorText]
                    {
                      if (KxQMapData *map = mapData())
                        map->postReadComplete(true, errorText);
                      // A write asked for meanwhile starts after the map
                      // data has taken the result (posted after it).
                      QMetaObject::invokeMethod(
                          this, [this] { startWriteAfterLoad(); }, Qt::QueuedConnection);
                    });
}

void KxQKestrixMapFromFileProducer::saveData()
{
  startWrite(fileName(), QString::fromStdString(mySourceName),
             QString::fromStdString(mySourceFileName), false, nullptr, nullptr, false);
}

void KxQKestrixMapFromFileProducer::handleMapIdChanged(QString mapName)
{
  if (!KXQ_ASSERT_TEXT(!mapName.isEmpty(), "!KxQ::isStringEmpty(mapName)", UNIT))
    return;
  myFileName = mapName.toUtf8().toStdString();
}

// ---------------------------------------------------------------------------
KxQKestrixMapFileReaderThread::KxQKestrixMapFileReaderThread(
    KxQKestrixMapFromFileProducer *producer)
    : KxQThread(nullptr), myProducer(producer)
{
  setObjectName(QStringLiteral("KxQKestrixMapFileReaderThread"));
}

void KxQKestrixMapFileReaderThread::run()
{
  myProducer->readData();
}
