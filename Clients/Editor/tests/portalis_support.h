// What the web configuration window's tests share: the engine as a test
// machine runs it, and a test server's certificate trusted beforehand.
#ifndef FWE_PORTALIS_SUPPORT_H
#define FWE_PORTALIS_SUPPORT_H

#include "KxQCore/KxQEnv.h"

#include <QCryptographicHash>
#include <QSettings>
#include <QSslCertificate>
#include <QString>

#include <unistd.h>

#include <memory>

namespace portalistest
{
/// The engine draws in software here (no GPU on a test machine) and runs
/// without its sandbox only when the test runs as root, as CI does. Before
/// the first web window.
inline void prepareWebEngine()
{
  static bool isPrepared = false;
  if (isPrepared)
    return;
  isPrepared = true;
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-logging");
  qputenv("QT_QUICK_BACKEND", "software");
  if (geteuid() == 0)
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

inline QString sha256Of(const QSslCertificate &certificate)
{
  return QString::fromLatin1(certificate.digest(QCryptographicHash::Sha256).toHex());
}

/// The host's certificate as a user who accepted it before has it.
inline void trustCertificate(const QString &host, const QSslCertificate &certificate)
{
  std::unique_ptr<QSettings> settings(KxQEnv::getIt()->createSettings());
  settings->setValue(QStringLiteral("/PortalisCertificates/") + host, sha256Of(certificate));
}
} // namespace portalistest

#endif // FWE_PORTALIS_SUPPORT_H
