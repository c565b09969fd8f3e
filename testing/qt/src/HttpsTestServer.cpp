#include "fwtesting/qt/HttpsTestServer.h"

#include <QHostAddress>
#include <QSslConfiguration>
#include <QSslSocket>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <memory>

namespace kxqtest
{
namespace
{
QByteArray bioText(BIO *bio)
{
  char *data = nullptr;
  const long size = BIO_get_mem_data(bio, &data);
  return size > 0 ? QByteArray(data, int(size)) : QByteArray();
}

const char STATUS_PAGE[] =
    "<html><head><title>Robot Status</title></head>"
    "<body><h1>Status</h1><p id=\"state\">Ready</p>"
    "<a id=\"debug\" href=\"/debugInfo.cgi\">Debug information</a></body></html>";
} // namespace

HttpsTestServer::Identity HttpsTestServer::makeIdentity(const QString &commonName)
{
  static long serial = 1;
  Identity identity;
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_RSA_gen(2048), EVP_PKEY_free);
  std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), X509_free);
  if (!key || !cert)
    return identity;
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial++);
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
  X509_set_pubkey(cert.get(), key.get());
  X509_NAME *name = X509_get_subject_name(cert.get());
  const QByteArray cn = commonName.toUtf8();
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                             reinterpret_cast<const unsigned char *>(cn.constData()), -1, -1, 0);
  X509_set_issuer_name(cert.get(), name);
  if (X509_sign(cert.get(), key.get(), EVP_sha256()) == 0)
    return identity;

  std::unique_ptr<BIO, decltype(&BIO_free)> certBio(BIO_new(BIO_s_mem()), BIO_free);
  std::unique_ptr<BIO, decltype(&BIO_free)> keyBio(BIO_new(BIO_s_mem()), BIO_free);
  PEM_write_bio_X509(certBio.get(), cert.get());
  PEM_write_bio_PrivateKey(keyBio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr);
  identity.certificate = QSslCertificate(bioText(certBio.get()), QSsl::Pem);
  identity.key = QSslKey(bioText(keyBio.get()), QSsl::Rsa, QSsl::Pem);
  return identity;
}

HttpsTestServer::HttpsTestServer(QObject *parent) : QTcpServer(parent) {}

HttpsTestServer::~HttpsTestServer()
{
  for (const QPointer<QSslSocket> &socket : mySockets)
    if (socket)
      socket->abort();
}

bool HttpsTestServer::start()
{
  myIdentity = makeIdentity(QStringLiteral("robot.test"));
  if (myIdentity.certificate.isNull() || myIdentity.key.isNull())
    return false;
  return listen(QHostAddress::LocalHost, 0);
}

QString HttpsTestServer::hostText() const
{
  return QStringLiteral("127.0.0.1:%1").arg(serverPort());
}

void HttpsTestServer::setCredentials(const QString &userName, const QString &password)
{
  myUserName = userName;
  myPassword = password;
}

void HttpsTestServer::setDownload(const QByteArray &body, bool isLengthSent)
{
  myDownload = body;
  myIsLengthSent = isLengthSent;
}

QStringList HttpsTestServer::requests() const
{
  return myRequests;
}

QStringList HttpsTestServer::authorizations() const
{
  return myAuthorizations;
}

int HttpsTestServer::requestCount(const QString &prefix) const
{
  int count = 0;
  for (const QString &request : myRequests)
    if (request.startsWith(prefix))
      ++count;
  return count;
}

void HttpsTestServer::incomingConnection(qintptr socketDescriptor)
{
  QSslSocket *socket = new QSslSocket(this);
  if (!socket->setSocketDescriptor(socketDescriptor))
  {
    delete socket;
    return;
  }
  socket->setLocalCertificate(myIdentity.certificate);
  socket->setPrivateKey(myIdentity.key);
  socket->setPeerVerifyMode(QSslSocket::VerifyNone);
  connect(socket, &QSslSocket::readyRead, this, [this, socket] { handleReadyRead(socket); });
  connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
  // A client that refuses the certificate drops the handshake.
  connect(socket, &QSslSocket::errorOccurred, socket, &QObject::deleteLater);
  mySockets.append(socket);
  socket->startServerEncryption();
}

void HttpsTestServer::handleReadyRead(QSslSocket *socket)
{
  QByteArray buffer = socket->property("fwRequest").toByteArray() + socket->readAll();
  for (;;)
  {
    const int end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
      break;
    const QByteArray head = buffer.left(end);
    buffer.remove(0, end + 4);
    answer(socket, head);
  }
  socket->setProperty("fwRequest", buffer);
}

void HttpsTestServer::answer(QSslSocket *socket, const QByteArray &head)
{
  const QList<QByteArray> lines = head.split('\n');
  const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
  const QString path = QString::fromUtf8(first.value(1));
  myRequests.append(QString::fromUtf8(first.value(0)) + QLatin1Char(' ') + path);
  QString authorization;
  for (const QByteArray &line : lines)
  {
    const QByteArray trimmed = line.trimmed();
    if (trimmed.toLower().startsWith("authorization: basic "))
    {
      authorization = QString::fromUtf8(QByteArray::fromBase64(trimmed.mid(21)));
      myAuthorizations.append(authorization);
    }
  }
  // Favicons are not part of what the tests look at.
  if (path.startsWith(QLatin1String("/favicon")))
  {
    socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    socket->disconnectFromHost();
    return;
  }
  if (!myUserName.isEmpty() && authorization != myUserName + QLatin1Char(':') + myPassword)
  {
    const QByteArray body = "<html><head><title>Authorization required</title></head>"
                            "<body>Authorization required</body></html>";
    const QByteArray reply =
        "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"Robot\"\r\n"
        "Content-Type: text/html\r\nConnection: close\r\nContent-Length: " +
        QByteArray::number(body.size()) + "\r\n\r\n" + body;
    if (myIsRefusalHeld)
    {
      myIsRefusalHeld = false;
      socket->write(reply.chopped(int(sizeof("</body></html>")) - 1));
      return;
    }
    socket->write(reply);
    socket->disconnectFromHost();
    return;
  }
  if (path.startsWith(QLatin1String("/debugInfo.cgi")))
  {
    QByteArray reply = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                       "Content-Disposition: attachment; filename=\"debugInfo.tgz\"\r\n"
                       "Connection: close\r\n";
    if (myIsLengthSent)
      reply += "Content-Length: " + QByteArray::number(myDownload.size()) + "\r\n";
    if (myIsDownloadHeld)
    {
      socket->write(reply + "\r\n" + myDownload.left(myDownload.size() / 2));
      return;
    }
    socket->write(reply + "\r\n" + myDownload);
    socket->disconnectFromHost();
    return;
  }
  if (myIsStalling)
    return;
  const QByteArray body(STATUS_PAGE);
  socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n"
                "Connection: close\r\nContent-Length: " +
                QByteArray::number(body.size()) + "\r\n\r\n" + body);
  socket->disconnectFromHost();
}
} // namespace kxqtest
