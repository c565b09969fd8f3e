#include "KxQMap/KxQMetaInfo.h"
#include "KxQMap/KxQMetaInfoFeature.h"
#include "KxQMap/KxQMetaInfoRotation.h"
#include "KxQMap/KxQMetaInfoScan.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapScanFileInfo.h"

#include "config/KxArgumentBuilder.h"

#include <QtDebug>

#include <memory>

namespace
{
const char *UNIT = "KxQMap/KxQMetaInfo";
} // namespace

KxQMetaInfo::KxQMetaInfo(KxQMapData *mapData, const char *keyword, const char *infoType)
    : KxQArgInfo(mapData, keyword, infoType)
{
}

int KxQMetaInfo::addArgBuilder(Lines *, const QString &)
{
  return NOTHING_DONE;
}

int KxQMetaInfo::addPairLine(Lines *lines, const char *key, const QString &data)
{
  if (!KXQ_ASSERT_TEXT((!data.isNull()) && (!data.isEmpty()),
                       "(!data.isNull()) && (!data.isEmpty())", UNIT) ||
      lines == nullptr)
    return NOTHING_DONE;
  std::unique_ptr<KxArgumentBuilder> builder(createArgumentBuilder());
  addKeyword(builder.get());
  addParam(builder.get(), QLatin1String(key), data);
  lines->push_back(builder.release());
  return DONE;
}

// ---------------------------------------------------------------------------
KxQMetaInfoFeature::KxQMetaInfoFeature(KxQMapData *mapData, const char *keyword,
                                       const char *infoType)
    : KxQMetaInfo(mapData, keyword, infoType)
{
}

bool KxQMetaInfoFeature::processParams()
{
  if (!KXQ_ASSERT_TEXT(mapData() != nullptr, "mapData() != NULL", UNIT))
    return false;
  const QString name = getParam(QStringLiteral("Name"));
  if (name.isEmpty())
  {
    qWarning("KxQMetaInfoFeature::processParams() cannot add feature with no name");
    return false;
  }
  mapData()->addSupportedFeature(name);
  return true;
}

int KxQMetaInfoFeature::addArgBuilder(Lines *lines, const QString &data)
{
  return addPairLine(lines, "Name", data);
}

// ---------------------------------------------------------------------------
KxQMetaInfoRotation::KxQMetaInfoRotation(KxQMapData *mapData, const char *keyword,
                                         const char *infoType)
    : KxQMetaInfo(mapData, keyword, infoType)
{
}

bool KxQMetaInfoRotation::processParams()
{
  if (!KXQ_ASSERT_TEXT(mapData() != nullptr, "mapData() != NULL", UNIT))
    return false;
  const QString text = getParam(QStringLiteral("Value"));
  if (text.isEmpty())
  {
    qWarning("KxQMetaInfoRotation::processParams() rotation value not found");
    return false;
  }
  bool ok = false;
  const double rotation = KxQ::toDouble(text, &ok);
  if (!ok)
  {
    qWarning("KxQMetaInfoRotation::processParams() error converting text to rotation");
    return false;
  }
  mapData()->setDefaultRotation(rotation);
  return true;
}

int KxQMetaInfoRotation::addArgBuilder(Lines *lines, const QString &data)
{
  return addPairLine(lines, "Value", data);
}

// ---------------------------------------------------------------------------
KxQMetaInfoScan::KxQMetaInfoScan(KxQMapData *mapData, const char *keyword, const char *infoType)
    : KxQMetaInfo(mapData, keyword, infoType)
{
}

bool KxQMetaInfoScan::processParams()
{
  if (!KXQ_ASSERT_TEXT(mapData() != nullptr, "mapData() != NULL", UNIT))
    return false;
  KxQMapScanFileInfo record;
  bool ok = false;
  QString text = getParam(QStringLiteral("File"), &ok);
  if (ok)
    record.myFileName = text.toStdString();
  else
    qWarning("KxQMetaInfoScan::processParams() scan file name not found");
  text = getParam(QStringLiteral("LastModified"), &ok);
  if (ok)
    record.myLastModified = QDateTime::fromString(text, Qt::ISODate);
  else
    qWarning("KxQMetaInfoScan::processParams() scan file last modified not found");
  text = getParam(QStringLiteral("Size"), &ok);
  const qulonglong size = text.toULongLong(&ok, 10);
  if (ok && size <= 0xffffffffULL)
    record.mySize = size;
  else
    qWarning("KxQMetaInfoScan::processParams() scan file size not found");
  text = getParam(QStringLiteral("Processed"), &ok);
  if (ok)
    record.myProcessed = QDateTime::fromString(text, Qt::ISODate);
  else
    qWarning("KxQMetaInfoScan::processParams() process timestamp not found");
  text = getParam(QStringLiteral("Duration"), &ok);
  const int duration = text.toInt(&ok, 10);
  if (ok)
    record.myDuration = duration;
  else
    qWarning("KxQMetaInfoScan::processParams() process duration not found");
  text = getParam(QStringLiteral("Mode"), &ok);
  if (ok)
    record.myMode = text.toStdString();
  mapData()->setScanFileInfo(record);
  return true;
}

int KxQMetaInfoScan::addArgBuilder(Lines *lines, const KxQMapScanFileInfo &record)
{
  if (lines == nullptr)
    return NOTHING_DONE;
  std::unique_ptr<KxArgumentBuilder> builder(createArgumentBuilder());
  addKeyword(builder.get());
  addParam(builder.get(), QStringLiteral("File"), QString::fromStdString(record.myFileName));
  addParam(builder.get(), QStringLiteral("LastModified"),
           record.myLastModified.toString(Qt::ISODate));
  addParam(builder.get(), QStringLiteral("Size"), QString::number(record.mySize));
  addParam(builder.get(), QStringLiteral("Processed"), record.myProcessed.toString(Qt::ISODate));
  addParam(builder.get(), QStringLiteral("Duration"), QString::number(record.myDuration));
  addParam(builder.get(), QStringLiteral("Mode"), QString::fromStdString(record.myMode));
  lines->push_back(builder.release());
  return DONE;
}
