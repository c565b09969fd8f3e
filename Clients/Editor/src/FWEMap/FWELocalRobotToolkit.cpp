#include "FWEMap/FWELocalRobotToolkit.h"

#include "FWEMap/FWEKestrixMapFromFileProducer.h"
#include "FWEMap/FWEKestrixNewMapProducer.h"
#include "KxQCore/KxQEnv.h"
#include "KxQMap/KxQMapData.h"

#include <QtDebug>

namespace
{
QByteArray toolkitText(const QString &text)
{
  return text.toUtf8();
}
} // namespace

FWELocalRobotToolkit *FWELocalRobotToolkit::getOrCreate(int robotId, const QString &mapFileName,
                                                        const QString &sourceRobotName,
                                                        const QString &sourceFilePathName,
                                                        bool isNewMap)
{
  KxQRobotToolkit *existing = KxQEnv::getIt()->getRobotToolkit(robotId);
  if (existing != nullptr)
    return qobject_cast<FWELocalRobotToolkit *>(existing);
  return new FWELocalRobotToolkit(robotId, mapFileName, sourceRobotName, sourceFilePathName,
                                  isNewMap);
}

FWELocalRobotToolkit::FWELocalRobotToolkit(int robotId, const QString &mapFileName,
                                           const QString &sourceRobotName,
                                           const QString &sourceFilePathName, bool isNewMap)
    : KxQNullRobotToolkit(robotId), myMapFileName(mapFileName), mySourceRobotName(sourceRobotName),
      mySourceFilePathName(sourceFilePathName), myIsNewMap(isNewMap)
{
  qDebug("FWELocalRobotToolkit::ctor() robotId = %i, mapFileName = %s,  source = %s / %s", robotId,
         toolkitText(mapFileName).constData(), toolkitText(sourceRobotName).constData(),
         toolkitText(sourceFilePathName).constData());
}

FWELocalRobotToolkit::~FWELocalRobotToolkit() = default;

bool FWELocalRobotToolkit::isDataAvailable(const QString &dataTypeName)
{
  return dataTypeName == QLatin1String("mapData");
}

KxQMapProducer *FWELocalRobotToolkit::getMapProducer()
{
  if (!myProducer.isNull())
    return myProducer.data();
  lock("FWELocalRobotToolkit::getMapProducer()");
  if (myProducer.isNull())
  {
    qDebug("FWELocalRobotToolkit::getMapProducer() new for robotId = %i, mapFileName = %s,  "
           "source = %s / %s",
           robotId(), toolkitText(myMapFileName).constData(),
           toolkitText(mySourceRobotName).constData(),
           toolkitText(mySourceFilePathName).constData());
    KxQKestrixMapProducer *producer = nullptr;
    if (myIsNewMap)
      producer = new FWEKestrixNewMapProducer(robotId(), myMapFileName, true);
    else
      producer = new FWEKestrixMapFromFileProducer(robotId(), myMapFileName, mySourceRobotName,
                                                   mySourceFilePathName, true);
    myProducer = producer;
    connect(producer, &KxQKestrixMapProducer::mapDataLoaded, this,
            &FWELocalRobotToolkit::setMapDataLoaded);
  }
  KxQMapProducer *result = myProducer.data();
  unlock("FWELocalRobotToolkit::getMapProducer()");
  return result;
}

void FWELocalRobotToolkit::setMapDataLoaded(bool isReload)
{
  // No read completes a new map: it is ready as soon as it exists.
  if (myIsNewMap && !myProducer.isNull() && myProducer->mapData() != nullptr)
    myProducer->mapData()->setInitialized(true);
  KxQNullRobotToolkit::setMapDataLoaded(isReload);
}
