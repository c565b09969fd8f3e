#include "KxQRobot/KxQScreenshotSaver.h"

#include "platform/KxAtomicFile.h"
#include "platform/KxPrivateTempDir.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QStandardPaths>
#include <QtDebug>

#include <cstdio>

namespace
{
/// Names tried after the one asked for is taken.
const int MAX_ALTERNATIVES = 1000;
} // namespace

bool KxQScreenshotSaver::isPlainFileName(const QString &fileName)
{
  return !fileName.isEmpty() && fileName != QLatin1String(".") && fileName != QLatin1String("..") &&
         !fileName.contains(QLatin1Char('/')) && !fileName.contains(QLatin1Char('\\')) &&
         !fileName.contains(QChar(0));
}

QString KxQScreenshotSaver::folder()
{
  const QString base = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
  if (base.isEmpty())
    return QString();
  const QString path = base + QStringLiteral("/Screenshots");
  if (!QDir().mkpath(path) ||
      !QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
    return QString();
  return path;
}

QString KxQScreenshotSaver::save(const QImage &image, const QString &fileName, int quality)
{
  if (!isPlainFileName(fileName))
  {
    qWarning("KxQScreenshotSaver::save() \"%s\" is no plain file name; not saved",
             fileName.toUtf8().constData());
    return QString();
  }
  const QString dir = folder();
  if (dir.isEmpty())
  {
    qWarning("KxQScreenshotSaver::save() no screenshot folder; \"%s\" not saved",
             fileName.toUtf8().constData());
    return QString();
  }
  const QFileInfo info(fileName);
  QByteArray format = info.suffix().toLower().toLatin1();
  if (!QImageWriter::supportedImageFormats().contains(format))
    format = "png";
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, format.constData(), quality))
  {
    qWarning("KxQScreenshotSaver::save() the picture could not be encoded as %s",
             format.constData());
    return QString();
  }
  // The name is claimed first (created exclusively), so nothing that exists
  // is ever written over.
  QString path;
  for (int n = 0; n < MAX_ALTERNATIVES && path.isEmpty(); ++n)
  {
    const QString name =
        n == 0
            ? fileName
            : QStringLiteral("%1-%2%3")
                  .arg(info.completeBaseName())
                  .arg(n)
                  .arg(info.suffix().isEmpty() ? QString() : QStringLiteral(".") + info.suffix());
    const QString candidate = dir + QLatin1Char('/') + name;
    if (KxPrivateTempDir::createExclusive(QFile::encodeName(candidate).toStdString()))
      path = candidate;
  }
  if (path.isEmpty())
  {
    qWarning("KxQScreenshotSaver::save() no free name for \"%s\"", fileName.toUtf8().constData());
    return QString();
  }
  KxAtomicFile file(QFile::encodeName(path).toStdString(), KxAtomicFile::REPLACE_LINK);
  if (!file.open() || !file.write(bytes.constData(), size_t(bytes.size())) || !file.commit())
  {
    qWarning("KxQScreenshotSaver::save() %s", file.getErrorText().c_str());
    QFile::remove(path);
    return QString();
  }
  return path;
}
