#ifndef KXQCLIENTROBOTCOMMANDER_H
#define KXQCLIENTROBOTCOMMANDER_H

#include "KxQRobot/KxQRobotCommander.h"

#include "base/KxFunctor.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>
#include <mutex>
#include <string>

class KxClientBase;
class KxNetPacket;
class KxQPacketEvent;

/// The commander of a robot reached over one connection: turns a command id
/// into the request the server offers, writes the arguments into the
/// request's packet and sends it once. Knows which commands the server
/// offers and which its current mode leaves enabled.
class KxQClientRobotCommander : public KxQRobotCommander
{
  Q_OBJECT

public:
  enum
  {
    PACKET_CAPACITY = 32005,
    /// Mode info is asked for this often.
    MODE_INFO_INTERVAL = 100,
    /// More mode infos than this waiting: the newest is kept back.
    MAX_PENDING_MODE_INFO = 4,
    SLOW_MODE_INFO_MSEC = 1000,
    /// The largest restart delay a request can carry.
    MAX_RESTART_DELAY = 65535
  };

  /// Events of the commander's own replies.
  enum PacketEventId
  {
    MODE_LIST_EVENT = 1,
    MODE_INFO_EVENT = 2
  };

  KxQClientRobotCommander(int robotId, const QString &name, KxClientBase *client);
  ~KxQClientRobotCommander() override;

  void destroyLater() override;

  /// Binds a connection (null unbinds); a new connection starts with fresh
  /// tables.
  virtual void setClientBase(KxClientBase *client);
  KxClientBase *clientBase();

  QString getPacketName(int commandId);
  QString getSecondPacketName(int commandId);
  void setPacketName(int commandId, const char *name);
  void setSecondPacketName(int commandId, const char *name);
  /// The first command id whose request (then second request) name it is;
  /// -1 when none.
  int findCommandId(const QString &requestName);

  bool isCommandAvailable(int commandId) override;
  bool isCommandEnabled(int commandId) override;
  bool isCameraCommandAvailable(int commandId, const QString &cameraName) override;
  virtual bool isTraceCommands();
  virtual void setTraceCommands(bool isTrace);
  /// The request name a camera uses for a camera command; hundredths tells
  /// whether its values go in hundredths (the forms without "Int").
  virtual QString findCameraPacketName(int commandId, const QString &cameraName, bool *hundredths);

  bool sendCommand(const QString &requestName, const QString &argument) override;
  bool sendCommand(const QString &requestName) override;
  bool sendCommand(int commandId, double a, double b, double c, double d) override;
  bool sendCommand(int commandId, int a, int b, int c) override;
  bool sendCommand(int commandId, int a, int b) override;
  bool sendCommand(int commandId, int value) override;
  bool sendCommand(int commandId, const QString &text, int a, int b) override;
  bool sendCommand(int commandId, const QString &text, int a, const QString &text2) override;
  bool sendCommand(int commandId, const QString &text, int n) override;
  bool sendCommand(int commandId, const QString &jobId, bool hasPriorities,
                   const QStringList &goals, const QList<int> &types,
                   const QList<int> &priorities) override;
  bool sendCommand(int commandId, const QString &pickup, const QString &dropoff,
                   const QString &jobId, bool hasPickupPriority, bool hasDropoffPriority,
                   int pickupPriority, int dropoffPriority) override;
  bool sendCommand(int commandId, const QString &s1, const QString &s2, int a, int b) override;
  bool sendCommand(int commandId, const QString &s1, const QString &s2, int a) override;
  bool sendCommand(int commandId, int type, const QString &value, const QString &text2,
                   const QString &text3, int code) override;
  bool sendCommand(int commandId, int type, const QString &value, const QString &text2,
                   const QString &text3) override;
  bool sendCommand(int commandId, const QString &s1, const QString &s2) override;
  bool sendCommand(int commandId, const QString &text) override;
  bool sendCommand(int commandId) override;
  bool sendCameraCommand(int commandId, const QString &cameraName, double pan, double tilt,
                         double zoom) override;
  bool sendCameraCommand(int commandId, const QString &cameraName, const QString &mode, QVariant *x,
                         QVariant *y) override;
  bool sendCameraCommand(int commandId, const QString &cameraName) override;

  // Replies, on the connection's thread: they only post.
  virtual void handleModeDataListPacket(KxNetPacket *packet);
  virtual void handleModeInfoPacket(KxNetPacket *packet);
  virtual void handleSetMOTDPacket(KxNetPacket *packet);
  virtual void postCommandComplete(int commandId, KxNetPacket *packet);
  virtual void handleStartupSetRestartDelay(KxNetPacket *packet);
  // Replies read on the GUI thread.
  virtual void unpackModeDataListPacket(KxNetPacket *packet);
  virtual void unpackModeInfoPacket(KxNetPacket *packet);

protected slots:
  virtual void handleToolkitInit(int robotId);
  virtual void handleCurrentRobotIdChanged(int robotId);

protected:
  void customEvent(QEvent *event) override;

  /// Whether the robot's camera collection is known; the camera commands
  /// need it.
  virtual bool hasCameraCollection();
  /// The request name a camera of the collection gives a camera command
  /// ("" when the camera lacks it).
  virtual QString cameraCommandName(const QString &cameraName, const QString &command);

private:
  typedef KxFunctor1C<KxQClientRobotCommander, KxNetPacket *> Handler;
  struct Connection;

  /// The common start of a send: a bound connection and the command's
  /// request name (the assertions when either is missing).
  bool prepare(int commandId, QByteArray *name, bool isWarnEmpty = true);
  void request(const QByteArray &name, KxNetPacket *packet, bool isQuiet = false);
  void trace(const char *format, ...)
#if defined(__GNUC__)
      __attribute__((format(printf, 2, 3)))
#endif
      ;
  /// Writes a message made of the caller's texts, never used as a format.
  static void message(const QString &text);
  /// Sends the follow-up request of a command, empty and untraced.
  void sendSecond(int commandId);
  /// The second request name of a two-request command; empty (with the
  /// assertion) when the command has none.
  QByteArray requiredSecondName(int commandId);
  void startModeProtocol(bool isCentral);
  void removeHandlers(KxClientBase *client);

  QString myName;
  KxClientBase *myClient;
  KxClientBase *myPendingClient;
  Handler *myModeListHandler;
  Handler *myModeInfoHandler;
  Handler *mySetMOTDHandler;
  Handler *myRestartDelayHandler;
  bool myIsPolling;
  bool myIsPermanentPolling;
  std::unique_ptr<Connection> myImpl;
  // Shared with the connection's thread, under the mode mutex.
  std::mutex myModeMutex;
  int myPendingModeInfo;
  KxQPacketEvent *mySkippedModeInfo;
};

#endif // KXQCLIENTROBOTCOMMANDER_H
