#ifndef FWELOCALROBOTTOOLKIT_H
#define FWELOCALROBOTTOOLKIT_H

#include "KxQRobot/KxQNullRobotToolkit.h"

#include <QPointer>
#include <QString>

/// The toolkit of one map file opened locally: no connection, registered
/// under a fresh robot id, its only data the map of its file.
class FWELocalRobotToolkit : public KxQNullRobotToolkit
{
  Q_OBJECT

public:
  /// The local toolkit already registered for robotId, null when that id
  /// has a toolkit of another kind, else a new one (not registered).
  static FWELocalRobotToolkit *getOrCreate(int robotId, const QString &mapFileName,
                                           const QString &sourceRobotName,
                                           const QString &sourceFilePathName, bool isNewMap);

  FWELocalRobotToolkit(int robotId, const QString &mapFileName, const QString &sourceRobotName,
                       const QString &sourceFilePathName, bool isNewMap);
  ~FWELocalRobotToolkit() override;

  bool isDataAvailable(const QString &dataTypeName) override;
  KxQMapProducer *getMapProducer() override;

protected slots:
  void setMapDataLoaded(bool isReload) override;

private:
  QString myMapFileName;
  QString mySourceRobotName;
  QString mySourceFilePathName;
  bool myIsNewMap;
  QPointer<KxQMapProducer> myProducer;
};

#endif // FWELOCALROBOTTOOLKIT_H
