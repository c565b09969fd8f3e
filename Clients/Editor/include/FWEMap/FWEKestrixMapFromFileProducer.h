#ifndef FWEKESTRIXMAPFROMFILEPRODUCER_H
#define FWEKESTRIXMAPFROMFILEPRODUCER_H

#include "KxQMap/KxQKestrixMapFromFileProducer.h"

#include <atomic>
#include <memory>

class KxClientBase;
class KxMapChangeDetails;
class KxMapChanger;

/// The producer of a map file opened in a map window. Every whole-map
/// write also writes "<file>.md5". A write that goes back to the robot the
/// file came from is delivered as map changes where the robot can take
/// them; otherwise the file is marked for transfer.
class FWEKestrixMapFromFileProducer : public KxQKestrixMapFromFileProducer
{
  Q_OBJECT

public:
  FWEKestrixMapFromFileProducer(int robotId, const QString &mapFileName, const QString &robotName,
                                const QString &remoteFilePathName, bool isMapEditable,
                                QObject *parent = nullptr);
  ~FWEKestrixMapFromFileProducer() override;

  bool startWrite(const QString &fileName, const QString &sourceName, const QString &sourceFileName,
                  bool startFlag, const QStringList *scanTypes, const QStringList *objectTypes,
                  bool keepMapId) override;
  bool updateKestrixMap() override;
  bool writeFile(const QString &fileName, KxQMapData *mapData, bool keepMapId,
                 QString *errorText) override;
  KxMapChangeDetails *changeDetails() override;
  /// The checksum file a whole-map write of mapFileName writes beside it.
  static QString checksumFileNameOf(const QString &mapFileName);

  /// The last write to a robot file could not go as map changes: the whole
  /// file is to be transferred.
  virtual bool isTransferFile();
  virtual void setTransferFile(bool isTransferFile);
  /// The client connection of the named robot, or null.
  virtual KxClientBase *findSourceClient(const QString &robotName);

private:
  bool canProcessChanges(KxClientBase *client, KxQMapData *mapData);

  std::atomic<bool> myIsTransferFile;
  std::unique_ptr<KxMapChangeDetails> myChangeDetails;
  std::unique_ptr<KxMapChanger> myMapChanger;
  /// Where the map came from (the base's source follows each write).
  QString myOriginRobotName;
  QString myOriginFilePathName;
  /// The robot of the write under way.
  QString myWriteRobotName;
};

#endif // FWEKESTRIXMAPFROMFILEPRODUCER_H
