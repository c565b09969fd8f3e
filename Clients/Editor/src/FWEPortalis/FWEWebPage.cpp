#include "FWEPortalis/FWEWebPage.h"

#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPlainText.h"
#include "KxQCore/KxQStringHistoryUserPrefs.h"

#include <QCryptographicHash>
#include <QMessageBox>
#include <QSettings>
#include <QSslCertificate>
#include <QWebEngineView>

#include <memory>

namespace
{
const char CERTIFICATES_GROUP[] = "/PortalisCertificates";

QString hostOf(const QUrl &url)
{
  return url.port() > 0 ? QStringLiteral("%1:%2").arg(url.host()).arg(url.port()) : url.host();
}

// Settings keys may not hold '/' or '\': a host never does, but the key
// is made safe anyway.
QString hostKey(const QString &host)
{
  QString key = host;
  key.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
  return key;
}

QString certificateText(const QSslCertificate &certificate)
{
  if (certificate.isNull())
    return FWEWebPage::tr("No certificate was presented.");
  const QString subject = certificate.subjectDisplayName();
  const QString issuer = certificate.issuerDisplayName();
  return FWEWebPage::tr("Subject: %1\nIssuer: %2\nValid from %3 to %4\nSHA-256: %5")
      .arg(subject, issuer, certificate.effectiveDate().toString(Qt::ISODate),
           certificate.expiryDate().toString(Qt::ISODate),
           QString::fromLatin1(certificate.digest(QCryptographicHash::Sha256).toHex(':')));
}
} // namespace

FWEWebPage::FWEWebPage(QWebEngineProfile *profile, QObject *parent)
    : QWebEnginePage(profile, parent),
      myFilePrefs(new KxQStringHistoryUserPrefs(QStringLiteral("/PortalisFilePrefs"), true))
{
  myFilePrefs->setMaxHistoryCount(1);
  myFilePrefs->readState();
}

FWEWebPage::~FWEWebPage()
{
  if (myPendingError)
    myPendingError->rejectCertificate();
  delete myCertificateBox.data();
  delete myFilePrefs;
}

QString FWEWebPage::acceptedFingerprint(const QString &host)
{
  std::unique_ptr<QSettings> settings(KxQEnv::getIt()->createSettings());
  settings->beginGroup(QLatin1String(CERTIFICATES_GROUP));
  return settings->value(hostKey(host)).toString();
}

bool FWEWebPage::certificateError(const QWebEngineCertificateError &certificateError)
{
  qDebug("CERTIFICATE ERROR:%s", certificateError.errorDescription().toUtf8().constData());
  if (!certificateError.isOverridable())
    return false;
  const QSslCertificate certificate = certificateError.certificateChain().value(0);
  const QString host = hostOf(certificateError.url());
  const QString fingerprint =
      QString::fromLatin1(certificate.digest(QCryptographicHash::Sha256).toHex());
  const QString accepted = acceptedFingerprint(host);
  if (!certificate.isNull() && accepted == fingerprint)
  {
    qDebug("FWEWebPage::certificateError() certificate accepted before for %s", qPrintable(host));
    return true;
  }
  // One question at a time; a second error while it is up is refused.
  if (myPendingError)
    return false;
  myPendingError.reset(new QWebEngineCertificateError(certificateError));
  myPendingError->defer();
  myPendingHost = host;
  myPendingFingerprint = fingerprint;

  QWidget *parentWidget = view();
  QString text =
      accepted.isEmpty()
          ? tr("The certificate of %1 is not trusted:\n%2\n\n%3\n\nTrust this certificate "
               "for %1?")
          : tr("The certificate of %1 has changed since it was accepted:\n%2\n\n%3\n\n"
               "Trust the new certificate for %1?");
  text = text.arg(host, certificateError.errorDescription(), certificateText(certificate));
  QMessageBox *box = new QMessageBox(QMessageBox::Warning, KxQEnv::getIt()->appName(), text,
                                     QMessageBox::Yes | QMessageBox::No, parentWidget);
  box->setObjectName(QStringLiteral("portalisCertificateBox"));
  KxQ::showAsPlainText(box);
  box->setDefaultButton(QMessageBox::No);
  box->setEscapeButton(QMessageBox::No);
  box->setAttribute(Qt::WA_DeleteOnClose);
  connect(box, &QMessageBox::finished, this, &FWEWebPage::handleCertificateAnswer);
  myCertificateBox = box;
  box->open();
  return true;
}

void FWEWebPage::handleCertificateAnswer(int button)
{
  if (!myPendingError)
    return;
  std::unique_ptr<QWebEngineCertificateError> error = std::move(myPendingError);
  if (button == QMessageBox::Yes && !myPendingFingerprint.isEmpty())
  {
    {
      std::unique_ptr<QSettings> settings(KxQEnv::getIt()->createSettings());
      settings->beginGroup(QLatin1String(CERTIFICATES_GROUP));
      settings->setValue(hostKey(myPendingHost), myPendingFingerprint);
    }
    qDebug("FWEWebPage certificate of %s accepted", qPrintable(myPendingHost));
    error->ignoreCertificateError();
  }
  else
  {
    qDebug("FWEWebPage certificate of %s refused", qPrintable(myPendingHost));
    error->rejectCertificate();
  }
}

bool FWEWebPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
  const bool isAccepted = QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
  if (isAccepted && url.toString().endsWith(QLatin1String("debugInfo.cgi")))
    emit debugInfoRequested();
  return isAccepted;
}
