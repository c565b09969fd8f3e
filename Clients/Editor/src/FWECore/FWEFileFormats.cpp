#include "FWECore/FWEFileFormats.h"

#include "FWECore/FWEMainWindowUserPrefs.h"
#include "FWECore/FWEMainWindowServices.h"
#include "KxQCore/KxQEnv.h"

#include <QDebug>
#include <QImageWriter>
#include <QMutexLocker>
#include <QRecursiveMutex>

#include <atomic>

const QString FWEFileFormats::MAP_FORMAT = QStringLiteral("Map");
const QString FWEFileFormats::WORLD_FORMAT = QStringLiteral("World");
const QString FWEFileFormats::JPEG_FORMAT = QStringLiteral("JPEG");
const QString FWEFileFormats::PNG_FORMAT = QStringLiteral("PNG");
const QString FWEFileFormats::BMP_FORMAT = QStringLiteral("BMP");
const QString FWEFileFormats::SVG_FORMAT = QStringLiteral("SVG");
const QString FWEFileFormats::SCAN_FORMAT = QStringLiteral("Scan");
const QString FWEFileFormats::CORRECTED_SCAN_FORMAT = QStringLiteral("Corrected Scan");
const QString FWEFileFormats::DXF_FORMAT = QStringLiteral("DXF");
const QString FWEFileFormats::ALL_FILES_FORMAT = QStringLiteral("All Gridsmith Files");
const QString FWEFileFormats::ALL_PACKAGES_FORMAT = QStringLiteral("All Gridsmith Packages");
const QString FWEFileFormats::ZIPPED_SCAN_FORMAT = QStringLiteral("Scan Package");
const QString FWEFileFormats::ZIPPED_MAP_FORMAT = QStringLiteral("Map Package");
const QString FWEFileFormats::CONFIG_FORMAT = QStringLiteral("Robot Configuration");
const QString FWEFileFormats::FLEET_FORMAT = QStringLiteral("Fleet");
const QString FWEFileFormats::PORTALIS_FORMAT = QStringLiteral("Portalis");
const QString FWEFileFormats::FILTER_SEPARATOR = QStringLiteral(";;");

namespace
{
QRecursiveMutex ourFileFormatsMutex;
std::atomic<FWEFileFormats *> ourFileFormats{nullptr};
} // namespace

FWEFileFormats *FWEFileFormats::getIt()
{
  FWEFileFormats *it = ourFileFormats.load();
  if (it != nullptr)
    return it;
  QMutexLocker locker(&ourFileFormatsMutex);
  it = ourFileFormats.load();
  if (it == nullptr)
  {
    it = new FWEFileFormats();
    ourFileFormats.store(it);
  }
  return it;
}

QString FWEFileFormats::toString(int target)
{
  switch (target)
  {
  case CONFIG_TARGET:
    return QStringLiteral("CONFIG_TARGET");
  case MAP_TARGET:
    return QStringLiteral("MAP_TARGET");
  case SCAN_TARGET:
    return QStringLiteral("SCAN_TARGET");
  case PORTALIS_TARGET:
    return QStringLiteral("PORTALIS_TARGET");
  case OTHER_TARGET:
    return QStringLiteral("OTHER_TARGET");
  default:
    return QStringLiteral("Unknown");
  }
}

FWEFileFormats::FWEFileFormats() : QObject(nullptr)
{
  const QString appName = KxQEnv::getIt()->appName();
  addFormat(MAP_FORMAT, tr("Map (*.map)"), QStringLiteral(".map"), QByteArray(),
            QStringLiteral("*.map"));
  addFormat(WORLD_FORMAT, tr("World (*.wld)"), QStringLiteral(".wld"), QByteArray(),
            QStringLiteral("*.wld"));
  addFormat(JPEG_FORMAT, tr("JPEG Image (*.jpg)"), QStringLiteral(".jpg"), "JPEG",
            QStringLiteral("*.jpg"));
  addFormat(PNG_FORMAT, tr("PNG Image (*.png)"), QStringLiteral(".png"), "PNG",
            QStringLiteral("*.png"));
  addFormat(BMP_FORMAT, tr("BMP Image (*.bmp)"), QStringLiteral(".bmp"), "BMP",
            QStringLiteral("*.bmp"));
  addFormat(SVG_FORMAT, tr("SVG File (*.svg)"), QStringLiteral(".svg"), "SVG",
            QStringLiteral("*.svg"));
  addFormat(SCAN_FORMAT, tr("Scan (*.2d)"), QStringLiteral(".2d"), QByteArray(),
            QStringLiteral("*.2d"));
  addFormat(CORRECTED_SCAN_FORMAT, tr("Corrected Scan (*.c2d)"), QStringLiteral(".c2d"),
            QByteArray(), QStringLiteral("*.c2d"));
  addFormat(DXF_FORMAT, tr("AutoCAD Interchange (*.dxf)"), QStringLiteral(".dxf"), QByteArray(),
            QString());
  addFormat(ALL_FILES_FORMAT, tr("All %1 Files (*.map *.2d)").arg(appName), QString(), QByteArray(),
            QStringLiteral("*.map *.2d"));
  addFormat(ALL_PACKAGES_FORMAT, tr("All %1 Files (*.map  *.2d *.zmp *.z2d)").arg(appName),
            QString(), QByteArray(), QStringLiteral("*.map *.2d *.zmp *.z2d"));
  addFormat(ZIPPED_SCAN_FORMAT, tr("Scan Package (*.z2d)"), QStringLiteral(".z2d"), QByteArray(),
            QStringLiteral("*.z2d"));
  addFormat(ZIPPED_MAP_FORMAT, tr("Map Package (*.zmp)"), QStringLiteral(".zmp"), QByteArray(),
            QStringLiteral("*.zmp"));
}

FWEFileFormats::~FWEFileFormats()
{
  qDebug("FWEFileFormats::~FWEFileFormats()");
}

void FWEFileFormats::addFormat(const QString &name, const QString &filterText,
                               const QString &extension, const QByteArray &imageFormat,
                               const QString &pattern)
{
  myFilters.insert(name, filterText);
  if (!extension.isNull())
    myExtensions.insert(name, extension);
  if (!imageFormat.isNull())
    myImageFormats.insert(name, imageFormat);
  if (!pattern.isNull())
    myPatterns.insert(filterText, pattern);
}

QString FWEFileFormats::filter(const QString &formatName)
{
  return myFilters.value(formatName);
}

QString FWEFileFormats::extension(const QString &formatName)
{
  return myExtensions.value(formatName);
}

QByteArray FWEFileFormats::imageFormat(const QString &formatName)
{
  return myImageFormats.value(formatName);
}

namespace
{
template <class V>
QString keyOf(const QMap<QString, V> &map, const V &value)
{
  for (auto it = map.constBegin(); it != map.constEnd(); ++it)
  {
    if (it.value() == value)
      return it.key();
  }
  return QString();
}
} // namespace

QString FWEFileFormats::formatForFilter(const QString &filterText)
{
  if (filterText.isNull())
    return QString();
  return keyOf(myFilters, filterText);
}

QString FWEFileFormats::formatForExtension(const QString &extension)
{
  if (extension.isNull())
    return QString();
  return keyOf(myExtensions, extension);
}

QString FWEFileFormats::formatForImageFormat(const QByteArray &imageFormat)
{
  if (imageFormat.isNull())
    return QString();
  return keyOf(myImageFormats, imageFormat);
}

QString FWEFileFormats::filterPattern(const QString &filterText)
{
  return myPatterns.value(filterText, QStringLiteral(""));
}

QString FWEFileFormats::appendFilter(const QString &formatName, const QString &filters)
{
  return joinFilters(filter(formatName), filters);
}

QString FWEFileFormats::joinFilters(const QString &filter, const QString &filters)
{
  if (filters.isEmpty())
    return filter;
  if (filter.isNull())
    return filters;
  return filters + FILTER_SEPARATOR + filter;
}

bool FWEFileFormats::isFileFormatSupported(const QString &formatName)
{
  if (formatName == MAP_FORMAT || formatName == SCAN_FORMAT)
    return true;
  if (formatName != ZIPPED_MAP_FORMAT && formatName != ZIPPED_SCAN_FORMAT)
    return false;
  FWEMainWindowServices *mainWindow = FWEMainWindowServices::existingIt();
  if (mainWindow == nullptr || !mainWindow->hasUserPrefs())
    return false;
  return mainWindow->userPrefs()->isFileFormatSupported(formatName);
}

bool FWEFileFormats::isImageFormatWritable(const QString &formatName)
{
  const QByteArray format = imageFormat(formatName);
  if (format.isNull())
    return false;
  const QList<QByteArray> writable = QImageWriter::supportedImageFormats();
  for (const QByteArray &candidate : writable)
  {
    if (candidate.compare(format, Qt::CaseInsensitive) == 0)
      return true;
  }
  return false;
}

QString FWEFileFormats::removeExtension(const QString &fileName, const QString &formatName)
{
  if (formatName.isNull())
  {
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? fileName : fileName.left(dot);
  }
  const QString ext = extension(formatName);
  if (ext.isEmpty() || !fileName.endsWith(ext))
    return fileName;
  return fileName.left(fileName.size() - ext.size());
}

QString FWEFileFormats::replaceExtension(const QString &fileName, const QString &filterText,
                                         const QString &oldFormatName)
{
  const QString newExt = extension(formatForFilter(filterText));
  const QString base = removeExtension(fileName, oldFormatName);
  if (base.endsWith(newExt))
    return base;
  return base + newExt;
}
