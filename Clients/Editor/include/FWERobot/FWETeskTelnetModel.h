#ifndef FWETESKTELNETMODEL_H
#define FWETESKTELNETMODEL_H

#include "FWERobot/FWEDataListenerInterface.h"
#include "FWERobot/FWETeskTelnetSocket.h"

#include <QDateTime>
#include <QEvent>
#include <QList>
#include <QMutex>
#include <QPointer>
#include <QStringList>

/// One piece of a console's record.
struct FWETeskTelnetEntry
{
  enum Kind
  {
    SERVER_TEXT = 0,
    CLIENT_TEXT = 1,
    CONNECT_TEXT = 2
  };
  int kind = SERVER_TEXT;
  QByteArray text;
  QDateTime time;
  /// The host the piece came from or went to.
  QString host;

  QString timeText() const { return time.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")); }
};

/// What the console model tells its dialog: 1000 received, 1001 sent,
/// 1002 connected, 1003 disconnected.
class FWETeskTelnetModelEvent : public QEvent
{
public:
  enum
  {
    RECEIVED = 1000,
    SENT = 1001,
    CONNECTED = 1002,
    DISCONNECTED = 1003
  };
  FWETeskTelnetModelEvent(int type, const QByteArray &text, const QDateTime &time)
      : QEvent(QEvent::Type(type)), myText(text), myTime(time)
  {
  }
  QByteArray myText;
  QDateTime myTime;
};

/// The text console's model: opens the connection, sends lines and
/// scripts, keeps what went out and came in with its time (up to a cap,
/// the oldest dropped first) and writes it all as a log file.
class FWETeskTelnetModel : public FWEDataListenerInterface
{
public:
  /// Entries kept at most unless a model is told otherwise.
  static const int DEFAULT_MAX_ENTRIES = 20000;

  FWETeskTelnetModel(const QString &host, QObject *receiver, int port);
  ~FWETeskTelnetModel() override;

  bool connectToServer(const QString &host, int port);
  void sendLine(const QString &line);
  void executeScript(const QStringList &lines);
  /// Writes the log in one step: a failed save leaves the old file whole
  /// and gives the system's reason.
  bool saveLog(const QString &path, QString *reason = nullptr);

  void handleDataReceived(const QByteArray &bytes) override;
  void handleConnected() override;
  void handleDisconnected() override;
  void handleSocketError(QAbstractSocket::SocketError error) override;

  /// The longest line a line file may hold, line end not counted.
  static const int MAX_LINE_LENGTH = 9999;

  /// Appends the file's first maxLines lines (all with -1) to lines. A
  /// line longer than MAX_LINE_LENGTH fails the read, with nothing
  /// appended and the line named in reason; reading stops there.
  static bool readLines(QStringList &lines, const QString &path, int maxLines = -1,
                        QString *reason = nullptr);
  /// Writes the lines in one step, as saveLog does.
  static bool writeLines(const QStringList &lines, const QString &path, QString *reason = nullptr);

  bool isConnected() const { return mySocket.isConnected(); }
  QString host() const { return myHost; }
  /// A copy of the record, oldest first.
  QList<FWETeskTelnetEntry> entries();
  void setMaxEntries(int maxEntries);
  int maxEntries() const { return myMaxEntries; }

private:
  static bool writeWhole(const QByteArray &bytes, const QString &path, QString *reason);
  /// Appends under the mutex; gives the entry's time.
  QDateTime append(int kind, const QByteArray &text);

  FWETeskTelnetSocket mySocket;
  QPointer<QObject> myReceiver;
  QMutex myMutex;
  QList<FWETeskTelnetEntry *> myEntries;
  QString myHost;
  int myMaxEntries = DEFAULT_MAX_ENTRIES;
  bool myIsDropLogged = false;
};

#endif // FWETESKTELNETMODEL_H
