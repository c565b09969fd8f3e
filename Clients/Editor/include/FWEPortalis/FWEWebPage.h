#ifndef FWEWEBPAGE_H
#define FWEWEBPAGE_H

#include <QMessageBox>
#include <QPointer>
#include <QWebEngineCertificateError>
#include <QWebEnginePage>

#include <memory>

class KxQStringHistoryUserPrefs;

/// The page of the web configuration window. A certificate error is put to
/// the user with the certificate shown; a certificate accepted for a host is
/// kept (its SHA-256 fingerprint) and loads later without a question, any
/// other certificate of that host asks again. Navigations to the debug
/// information download are announced.
class FWEWebPage : public QWebEnginePage
{
  Q_OBJECT

public:
  FWEWebPage(QWebEngineProfile *profile, QObject *parent);
  ~FWEWebPage() override;

  KxQStringHistoryUserPrefs *filePrefs() const { return myFilePrefs; }
  /// The certificate question while it is up (object name
  /// "portalisCertificateBox").
  QMessageBox *certificateBox() const { return myCertificateBox; }

  /// The fingerprint accepted for host ("name:port"), empty if none.
  static QString acceptedFingerprint(const QString &host);

signals:
  void debugInfoRequested();

protected:
  bool certificateError(const QWebEngineCertificateError &certificateError) override;
  bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;

private:
  void handleCertificateAnswer(int button);

  KxQStringHistoryUserPrefs *myFilePrefs;
  QPointer<QMessageBox> myCertificateBox;
  std::unique_ptr<QWebEngineCertificateError> myPendingError;
  QString myPendingHost;
  QString myPendingFingerprint;
};

#endif // FWEWEBPAGE_H
