#include "FWEMap/FWEMapDataFlavor.h"

#include "FWECore/FWEFileFormats.h"
#include "FWECore/FWEMainWindowUserPrefs.h"
#include "FWECore/FWEMainWindowServices.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "FWEMap/FWEMapDataSaver.h"
#include "FWEMap/FWEMapDataZmpFlavor.h"
#include "FWEMap/FWEMapDataZmpSaver.h"
#include "KxQCore/KxQGlobal.h"
#include "zip/KxZipFile.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>

namespace
{
const char *UNIT = "FWEMap/FWEMapDataFlavor";
}

FWEMapDataFlavor::FWEMapDataFlavor(FWEEditMapWindow *mapWindow) : myMapWindowPtr(mapWindow) {}

FWEMapDataFlavor::~FWEMapDataFlavor() = default;

bool FWEMapDataFlavor::init(const QString &)
{
  return KXQ_ASSERT_TEXT(!myMapWindowPtr.isNull(), "myMapWindowPtr", UNIT);
}

QString FWEMapDataFlavor::filePathNameToOpen()
{
  if (!KXQ_ASSERT_TEXT(!myMapWindowPtr.isNull(), "myMapWindowPtr", UNIT))
    return QString();
  return myMapWindowPtr->filePathName();
}

bool FWEMapDataFlavor::validateMapData(KxQMapData *)
{
  return true;
}

QString FWEMapDataFlavor::format()
{
  return FWEFileFormats::MAP_FORMAT;
}

QString FWEMapDataFlavor::fileFilter()
{
  return saveAsFileFilter(format());
}

FWEMapDataSaver *FWEMapDataFlavor::createSaver()
{
  return new FWEMapDataSaver(myMapWindowPtr.data());
}

void FWEMapDataFlavor::setWindowVisible(bool) {}

QString FWEMapDataFlavor::saveAsFileFilter(const QString &formatName)
{
  FWEFileFormats *ff = FWEFileFormats::getIt();
  if (!KXQ_ASSERT_TEXT(ff != NULL, "ff != NULL", UNIT))
    return QString();
  QString filters = ff->appendFilter(formatName, QString());
  if (formatName != FWEFileFormats::MAP_FORMAT)
    filters = ff->appendFilter(FWEFileFormats::MAP_FORMAT, filters);
  FWEMainWindowServices *mainWindow = FWEMainWindowServices::existingIt();
  if (formatName != FWEFileFormats::ZIPPED_MAP_FORMAT && mainWindow != nullptr &&
      mainWindow->userPrefs() != nullptr &&
      mainWindow->userPrefs()->isFileFormatSupported(FWEFileFormats::ZIPPED_MAP_FORMAT))
    filters = ff->appendFilter(FWEFileFormats::ZIPPED_MAP_FORMAT, filters);
  for (const QString &image :
       {FWEFileFormats::JPEG_FORMAT, FWEFileFormats::PNG_FORMAT, FWEFileFormats::BMP_FORMAT})
  {
    if (ff->isImageFormatWritable(image))
      filters = ff->appendFilter(image, filters);
  }
  return ff->appendFilter(FWEFileFormats::SVG_FORMAT, filters);
}

// ---------------------------------------------------------------------------
const char *const FWEMapDataZmpFlavor::MASTER_MAP_NAME = "Map.map";

FWEMapDataZmpFlavor::FWEMapDataZmpFlavor(FWEEditMapWindow *mapWindow) : FWEMapDataFlavor(mapWindow)
{
}

FWEMapDataZmpFlavor::~FWEMapDataZmpFlavor() = default;

bool FWEMapDataZmpFlavor::init(const QString &filePathName)
{
  if (!KXQ_ASSERT_TEXT(!myMapWindowPtr.isNull(), "myMapWindowPtr", UNIT))
    return false;
  const QString tempPath = FWEEditMapWindow::createTempDir(filePathName);
  if (tempPath.isEmpty())
    return false;
  myMapWindowPtr->setTempPathName(tempPath);
  QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  bool result = false;
  const QByteArray path = filePathName.toUtf8();
  KxZipFile zip(path.constData());
  if (!zip.open(1))
  {
    qDebug("FWEMapDataZmpFlavor::init() error opening archive file %s", path.constData());
  }
  else
  {
    // Members that are absolute or climb out of the folder are refused by
    // the archive: the whole read then fails.
    result = zip.extractAll(tempPath.toUtf8().constData(), true, nullptr);
    if (!result)
      qDebug("FWEMapDataZmpFlavor::init() file %s extraction error to %s", path.constData(),
             tempPath.toUtf8().constData());
    zip.close();
  }
  QApplication::restoreOverrideCursor();
  return result;
}

QString FWEMapDataZmpFlavor::filePathNameToOpen()
{
  if (!KXQ_ASSERT_TEXT(!myMapWindowPtr.isNull(), "myMapWindowPtr", UNIT))
    return QString();
  const QString tempPath = myMapWindowPtr->tempPathName();
  if (tempPath.isEmpty() || !QFileInfo(tempPath).isDir())
    return QString();
  return KxQ::joinPath(tempPath, QLatin1String(MASTER_MAP_NAME));
}

QString FWEMapDataZmpFlavor::format()
{
  return FWEFileFormats::ZIPPED_MAP_FORMAT;
}

FWEMapDataSaver *FWEMapDataZmpFlavor::createSaver()
{
  return new FWEMapDataZmpSaver(myMapWindowPtr.data());
}
