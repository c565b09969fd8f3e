#ifndef KXQCLIENTMAPPRODUCER_H
#define KXQCLIENTMAPPRODUCER_H

#include "KxQMap/KxQKestrixMapProducer.h"

#include "base/KxFunctor.h"

#include <QList>
#include <QMutex>
#include <QString>

#include <functional>
#include <string>
#include <vector>

class KxClientBase;
class KxNetPacket;
class QTimer;

/// Fills the map data of a connected robot's current map from its server:
/// asks the map name, finds or creates the map data the environment keeps
/// for that map (robots on one map of one server share it), downloads the
/// map into a core map and turns it into map data on the GUI thread.
/// Packet handlers run on the network thread and post everything else to
/// the GUI thread. Map data are keyed by the server's identity and the map
/// name, so same-named maps of two servers stay apart.
class KxQClientMapProducer : public KxQKestrixMapProducer
{
  Q_OBJECT

public:
  enum
  {
    MAP_UPDATED_EVENT_TYPE = 1376,
    PROCESS_MAP_EVENT_TYPE = 1377,
    SUB_ROBOT_MAP_NAMES_EVENT_TYPE = 1378,
    CREATE_MAP_SIGNAL_ID = 89656,
    DOWNLOAD_INFO_EVENT_TYPE = 14832
  };

  KxQClientMapProducer(int robotId, KxClientBase *client, bool isMapEditable);
  ~KxQClientMapProducer() override;

  /// The request whose presence means the robot has map data.
  static const char *mapRequestName();
  /// The environment's key of a map of a server: identity plus map name.
  static QString mapKey(const QString &serverIdentity, const QString &mapName);

  void stopProduction() override;
  void startProduction() override;
  void saveData() override;
  void refreshMap() override;

  virtual int robotId();
  virtual void updateMap();
  virtual void updateMapName(const QString &mapId);
  virtual void handleMapNamePacket(KxNetPacket *packet);
  virtual void handleMapDataPacket(KxNetPacket *packet);
  virtual void forwardBinaryPacket(KxNetPacket *packet);
  virtual void handleMapDataMultiScansPacket(KxNetPacket *packet);
  virtual void doHandleExtendedMap(KxNetPacket *packet);
  virtual void handleMapUpdatePacket(KxNetPacket *packet);
  virtual void handleMapDataBinaryPacket(KxNetPacket *packet);
  virtual void handleExtendedMapPacket(KxNetPacket *packet, const char *handlerName);
  virtual void finishDownloadNotice(bool isSuccess);
  virtual void postDownloadInfoToAll(const QString &ownText, const QString &subRobotText, int kind);
  virtual void postDownloadInfo(int robotId, const QString &text, int kind);
  virtual void clearAndUpdateRobotMaps(const QList<int> &robotIds, KxQMapData *mapData,
                                       int skipRobotId);
  virtual void lockState(const char *label);
  virtual void unlockState(const char *label);

  void updateSubRobotMapNames();
  void requestSubRobotMapNames();
  void clearAndUpdateSubRobotMaps();
  QList<int> subRobotIds();
  /// The fleet server the robot is served through; 0 when none. A robot
  /// that only reports a fleet server's host counts when that server's
  /// client list holds it.
  int dmIdOfRobot(int robotId);
  bool isCentralServerPushMap();
  /// This producer's server: host and port of its connection.
  QString serverIdentity();
  /// The text of the last failed download or processing; empty after a
  /// good one.
  QString lastError();

signals:
  void statusMessageChanged(QString msg);
  void downloadingMapData(int robotId);
  void downloadMapDataComplete(int robotId);

protected slots:
  void handleRetryCreateMapTimeout();
  void handlePendingMapUpdateTimeout();
  void handleMapDataInit();
  void handleMapDataDestroyed();

protected:
  void customEvent(QEvent *event) override;

private:
  typedef KxFunctor1C<KxQClientMapProducer, KxNetPacket *> Handler;

  void handleCreateMap(const QString &mapId, bool isCreatable);
  void handleProcessMap();
  /// Applies a slice of the download's load; at its end reports it.
  void applyProcessSlice();
  /// Reports the load's result and hands on what waited for it.
  void endProcessMap(bool ok);
  /// Tells the user and the robots on the map how the download ended.
  void reportProcessMap(const QString &failure, bool success, bool isPartial);
  void handleMapUpdated();
  void requestDownload();
  void postCreateMap(const QString &mapId, bool isCreatable);
  /// Reads the next text of a packet whole into the line buffer (empty
  /// when the body is used up); false (logged) when the text does not end
  /// inside its packet.
  bool readText(KxNetPacket *packet);
  /// readText for a line of the map; a line without its end fails the
  /// download (state lock held).
  bool readMapLine(KxNetPacket *packet);
  /// Applies a block of points or lines; false (download failed) when the
  /// count does not fit the bytes present.
  bool readBlock(KxNetPacket *packet, bool isPoints, const char *handlerName, int *count);
  /// Ends the current download with an error (state lock held).
  void failDownloadLocked(const QString &reason);
  std::string robotPrefix();

  QMutex myStateMutex;
  int myRobotId;
  int myDmRobotId;
  std::string myRobotDisplayName;
  bool myIsFirstPacket;
  KxClientBase *myClient;
  Handler *myMapNameHandler;
  Handler *myMapDataHandler;
  Handler *myBinaryHandler;
  Handler *myMultiScansHandler;
  Handler *myExtendedHandler;
  Handler *myMapUpdatedHandler;
  int myPointCount;
  bool myIsPointsDone;
  bool myIsLinesDone;
  int myPendingNoticeCount;
  /// The last text read from a map packet, whole and zero-terminated.
  std::vector<char> myLineBuffer;
  std::string myMapFileName;
  bool myIsUpdateInProgress;
  bool myIsUpdatePending;
  bool myIsCSUpdate;
  QTimer *myRetryCreateMapTimer;
  bool myIsRetryPending;
  QString myRetryMapId;
  bool myRetryIsCreatable;
  int myPostponeCount;
  QTimer *myPendingMapUpdateTimer;
  /// Set when a download fails; the rest of its packets are dropped.
  bool myIsDownloadFailed;
  QString myDownloadError;
  QString myLastError;
  /// While the download's load is applied (state lock): map packets that
  /// still come are dropped.
  bool myIsApplying = false;
  /// The load's error texts so far.
  QString myLoadErrorText;
  /// Events that came during the load, posted again at its end.
  std::vector<std::function<void()>> myAfterLoad;
};

#endif // KXQCLIENTMAPPRODUCER_H
