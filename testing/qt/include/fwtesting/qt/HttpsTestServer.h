#ifndef FWTESTING_HTTPSTESTSERVER_H
#define FWTESTING_HTTPSTESTSERVER_H

// A small HTTPS server on 127.0.0.1 for the web window's tests: a
// self-signed certificate made at start, optional basic authentication, a
// status page, a download with or without a length (or held half-way), and
// pages that stall.

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QStringList>
#include <QTcpServer>

class QSslSocket;

namespace kxqtest
{
class HttpsTestServer : public QTcpServer
{
  Q_OBJECT

public:
  struct Identity
  {
    QSslCertificate certificate;
    QSslKey key;
  };

  /// A fresh RSA key and a self-signed certificate for commonName.
  static Identity makeIdentity(const QString &commonName);

  explicit HttpsTestServer(QObject *parent = nullptr);
  ~HttpsTestServer() override;

  /// Listens on 127.0.0.1, an ephemeral port, with a new identity.
  bool start();
  /// "127.0.0.1:<port>".
  QString hostText() const;
  const Identity &identity() const { return myIdentity; }
  /// Later connections present this certificate.
  void setIdentity(const Identity &identity) { myIdentity = identity; }

  /// With a user name set, every request needs these basic credentials.
  void setCredentials(const QString &userName, const QString &password);
  /// The body of "debugInfo.cgi" and whether its length is sent.
  void setDownload(const QByteArray &body, bool isLengthSent);
  /// While set, a download sends its head and the first half of its body,
  /// and holds the rest and the connection: it stays under way.
  void setDownloadHeld(bool isHeld) { myIsDownloadHeld = isHeld; }
  /// While set, page requests (not downloads) get no answer at all.
  void setStalling(bool isStalling) { myIsStalling = isStalling; }
  /// The next 401 leaves the end of its body unsent: the refused page shows
  /// its title ("Authorization required") and goes on loading.
  void holdNextRefusal() { myIsRefusalHeld = true; }

  /// "GET /path?query" of every request read, in order.
  QStringList requests() const;
  /// The decoded "user:password" of every Authorization header, in order.
  QStringList authorizations() const;
  int requestCount(const QString &prefix) const;

protected:
  void incomingConnection(qintptr socketDescriptor) override;

private:
  void handleReadyRead(QSslSocket *socket);
  void answer(QSslSocket *socket, const QByteArray &head);

  Identity myIdentity;
  QString myUserName;
  QString myPassword;
  QByteArray myDownload;
  bool myIsLengthSent = true;
  bool myIsDownloadHeld = false;
  bool myIsStalling = false;
  bool myIsRefusalHeld = false;
  QStringList myRequests;
  QStringList myAuthorizations;
  QList<QPointer<QSslSocket>> mySockets;
};
} // namespace kxqtest

#endif // FWTESTING_HTTPSTESTSERVER_H
