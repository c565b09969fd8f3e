#include "FWEMap/FWEKestrixMapFromFileProducer.h"

#include "FWEClient/FWEClientRobotToolkit.h"
#include "FWEMap/FWEKestrixNewMapProducer.h"
#include "KxQCore/KxQEnv.h"
#include "KxQMap/KxQMapData.h"
#include "KxQRobot/KxQRobotToolkit.h"
#include "map/KxMapChangeDetails.h"
#include "map/KxMapChanger.h"
#include "map/KxMapSimple.h"
#include "net/KxClientBase.h"

#include <QtDebug>

namespace
{
const char *const CHANGE_REQUEST = "processMapChanges";
const char *const CHANGE_FEATURE = "ChangeProcessing";

QByteArray producerText(const QString &text)
{
  return text.toUtf8();
}
} // namespace

FWEKestrixMapFromFileProducer::FWEKestrixMapFromFileProducer(int robotId,
                                                             const QString &mapFileName,
                                                             const QString &robotName,
                                                             const QString &remoteFilePathName,
                                                             bool isMapEditable, QObject *parent)
    : KxQKestrixMapFromFileProducer(robotId, mapFileName, robotName, remoteFilePathName,
                                    isMapEditable, parent),
      myIsTransferFile(true), myOriginRobotName(robotName), myOriginFilePathName(remoteFilePathName)
{
  setMakingGoalTasks(true);
}

FWEKestrixMapFromFileProducer::~FWEKestrixMapFromFileProducer()
{
  // The writer thread calls writeFile of this class until it ends.
  endWriting();
}

bool FWEKestrixMapFromFileProducer::isTransferFile()
{
  return myIsTransferFile;
}

void FWEKestrixMapFromFileProducer::setTransferFile(bool isTransferFile)
{
  myIsTransferFile = isTransferFile;
}

KxClientBase *FWEKestrixMapFromFileProducer::findSourceClient(const QString &robotName)
{
  const int robotId = KxQEnv::getIt()->findRobotId(robotName);
  if (robotId == 0)
    return nullptr;
  auto *toolkit = qobject_cast<FWEClientRobotToolkit *>(KxQRobotToolkit::getIt(robotId));
  return toolkit != nullptr ? toolkit->clientBase() : nullptr;
}

bool FWEKestrixMapFromFileProducer::canProcessChanges(KxClientBase *client, KxQMapData *mapData)
{
  return client != nullptr && client->dataExists(CHANGE_REQUEST) && mapData != nullptr &&
         mapData->isFeatureSupported(QLatin1String(CHANGE_FEATURE));
}

bool FWEKestrixMapFromFileProducer::startWrite(const QString &fileName, const QString &sourceName,
                                               const QString &sourceFileName, bool startFlag,
                                               const QStringList *scanTypes,
                                               const QStringList *objectTypes, bool keepMapId)
{
  setTransferFile(false);
  myChangeDetails.reset();
  myWriteRobotName = sourceName;
  if (!sourceName.isEmpty())
  {
    KxClientBase *client = findSourceClient(sourceName);
    if (canProcessChanges(client, mapData()) && sourceName == myOriginRobotName &&
        sourceFileName == myOriginFilePathName)
    {
      qDebug("FWEKestrixMapFromFileProducer::startWrite creating change details for %s %s file %s",
             producerText(myOriginRobotName).constData(),
             producerText(myOriginFilePathName).constData(), producerText(fileName).constData());
      myChangeDetails.reset(new KxMapChangeDetails());
    }
    else
    {
      setTransferFile(true);
    }
  }
  // Every whole map carries its checksum file beside it; extracts do not.
  if (scanTypes == nullptr && objectTypes == nullptr)
    setChecksumFileName(checksumFileNameOf(fileName));
  return KxQKestrixMapFromFileProducer::startWrite(fileName, sourceName, sourceFileName, startFlag,
                                                   scanTypes, objectTypes, keepMapId);
}

bool FWEKestrixMapFromFileProducer::updateKestrixMap()
{
  return KxQKestrixMapFromFileProducer::updateKestrixMap();
}

QString FWEKestrixMapFromFileProducer::checksumFileNameOf(const QString &mapFileName)
{
  return mapFileName + QStringLiteral(".md5");
}

KxMapChangeDetails *FWEKestrixMapFromFileProducer::changeDetails()
{
  return myChangeDetails.get();
}

bool FWEKestrixMapFromFileProducer::writeFile(const QString &fileName, KxQMapData *mapData,
                                              bool keepMapId, QString *errorText)
{
  // The base writes holding the core map's lock alone, never the map
  // data's: the send below waits for the robot without blocking the GUI.
  const bool result =
      KxQKestrixMapFromFileProducer::writeFile(fileName, mapData, keepMapId, errorText);
  const bool isCopy = keepMapId;
  if (isCopy || !result || myChangeDetails == nullptr)
    return result;
  KxClientBase *client = findSourceClient(myWriteRobotName);
  if (canProcessChanges(client, mapData) && kestrixMap() != nullptr)
  {
    myMapChanger.reset(new KxMapChanger(client, kestrixMap()->getInfoNames()));
  }
  else if (!myWriteRobotName.isEmpty())
  {
    qWarning("FWEKestrixMapFromFileProducer::doWriteFile() source = %s does not support process "
             "changes for map %s, transferring file",
             producerText(myWriteRobotName).constData(), producerText(fileName).constData());
    setTransferFile(true);
  }
  if (myMapChanger != nullptr)
  {
    KxMapChangeDetails copy(*myChangeDetails);
    if (myMapChanger->sendMapChanges(&copy))
    {
      qDebug("FWEKestrixMapFromFileProducer::doWriteFile() successfully sent changes for file = "
             "%s to source = %s",
             producerText(fileName).constData(), producerText(myWriteRobotName).constData());
    }
    else
    {
      setTransferFile(true);
      qWarning("FWEKestrixMapFromFileProducer::doWriteFile() error sending changes for file = %s "
               "to source = %s",
               producerText(fileName).constData(), producerText(myWriteRobotName).constData());
    }
    myMapChanger.reset();
  }
  return result;
}

// ---------------------------------------------------------------------------
FWEKestrixNewMapProducer::FWEKestrixNewMapProducer(int robotId, const QString &mapFileName,
                                                   bool isMapEditable, QObject *parent)
    : FWEKestrixMapFromFileProducer(robotId, mapFileName, QString(), mapFileName, isMapEditable,
                                    parent)
{
}

FWEKestrixNewMapProducer::~FWEKestrixNewMapProducer() = default;

void FWEKestrixNewMapProducer::startReaderThread()
{
  // A new map has nothing to read.
}
