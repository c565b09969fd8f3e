// Exporting a map window's map as a raster image or an SVG drawing, drawn
// into a temporary view of its own so the window's view is left alone.

#include "FWEMap/FWEEditMapWindow.h"
#include "FWEMap/FWEImagePrefsDialog.h"
#include "KxQCore/KxQPlainText.h"

#include "FWECore/FWEFileFormats.h"
#include "FWECore/FWEMainWindowServices.h"
#include "FWEMap/FWEImageUserPrefs.h"
#include "FWEMap/FWEKestrixMapFromFileProducer.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQHeldInput.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapPrototypeMgr.h"
#include "KxQMap/KxQMapViewUserPrefs.h"
#include "KxQMap/KxQMapViewWidget.h"
#include "platform/KxAtomicFile.h"
#include "KxQGui/KxQModalGuard.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QStatusBar>
#include <QSvgGenerator>

#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>

namespace
{
const char *UNIT = "..\\src\\FWEMap\\FWEEditMapWindow";

QByteArray exportText(const QString &text)
{
  return text.toUtf8();
}

KxQDoubleRect swappedBounds(const KxQDoubleRect &r)
{
  return KxQDoubleRect(qMin(r.minY, r.maxY), qMin(r.minX, r.maxX), qMax(r.minY, r.maxY),
                       qMax(r.minX, r.maxX));
}

int roundHalfUp(double value)
{
  return int(std::floor(value + 0.5));
}

void showSavedMessage(const QString &path)
{
  QMainWindow *mainWindow = FWEMainWindowServices::existingWindow();
  if (mainWindow != nullptr && mainWindow->statusBar() != nullptr)
    mainWindow->statusBar()->showMessage(
        QCoreApplication::translate("FWEEditMapWindow", "Saved file %1")
            .arg(KxQ::pathFileName(path)),
        5000);
}

/// Replaces the file at path by bytes in one step; the old file stays
/// whole when anything fails or the export is abandoned first. Gives the
/// error text, or empty.
QString writeWholeFile(const QByteArray &bytes, const QString &path,
                       const std::atomic<bool> *isAbandoned, bool *isWritten)
{
  *isWritten = false;
  KxAtomicFile file(QFile::encodeName(path).toStdString());
  if (!file.open() || !file.write(bytes.constData(), size_t(bytes.size())) ||
      (isAbandoned != nullptr && *isAbandoned) || !file.commit())
    return QString::fromStdString(file.getErrorText());
  *isWritten = true;
  return QString();
}

/// Encodes the image and saves it whole over the target; the error text, or
/// empty. An abandoned export leaves the target as it was.
QString writeImageFile(const QImage &image, const QString &path, const QByteArray &format,
                       int quality, const std::atomic<bool> &isAbandoned, bool *isWritten)
{
  *isWritten = false;
  QByteArray bytes;
  {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    if (!writer.write(image))
      return writer.errorString();
  }
  if (isAbandoned)
    return QString();
  return writeWholeFile(bytes, path, &isAbandoned, isWritten);
}

/// Runs a job on a worker while the loop turns (without user input until
/// the progress dialog shows and blocks it elsewhere).
void runWhileTurning(QProgressDialog &progress, const std::function<void()> &job)
{
  std::atomic<bool> isDone(false);
  std::thread worker(
      [&]
      {
        job();
        isDone = true;
        // Wakes the loop below.
        QMetaObject::invokeMethod(
            &progress, [] {}, Qt::QueuedConnection);
      });
  while (!isDone)
    QCoreApplication::processEvents(
        QEventLoop::WaitForMoreEvents |
        (progress.isVisible() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents));
  worker.join();
  KxQ::wakeUpHeldInput();
}

/// A temporary view of the scene, deleted later.
struct TempView
{
  explicit TempView(KxQMap *map) : view(new KxQMapViewWidget(map, static_cast<QWidget *>(nullptr)))
  {
  }
  ~TempView() { view->deleteLater(); }
  KxQMapViewWidget *view;
};
} // namespace

FWEImageUserPrefs *FWEEditMapWindow::imageUserPrefs()
{
  static FWEImageUserPrefs *prefs = nullptr;
  if (prefs == nullptr)
    prefs = new FWEImageUserPrefs(true, QCoreApplication::instance());
  return prefs;
}

bool FWEEditMapWindow::isImageFormat(const char *formatName)
{
  const QString name = QString::fromUtf8(formatName != nullptr ? formatName : "");
  return name.compare(QLatin1String("JPEG"), Qt::CaseInsensitive) == 0 ||
         name.compare(QLatin1String("PNG"), Qt::CaseInsensitive) == 0 ||
         name.compare(QLatin1String("BMP"), Qt::CaseInsensitive) == 0;
}

QString FWEEditMapWindow::cleanFileName(const QString &path, bool *changed)
{
  if (changed != nullptr)
    *changed = false;
  const QString native = QDir::toNativeSeparators(path);
  const int slash = native.lastIndexOf(QDir::separator());
  const QString folder = slash >= 0 ? native.left(slash) : QString();
  QString name = (slash >= 0 ? native.mid(slash + 1) : native).trimmed();
  const int before = name.size();
  name.remove(QLatin1Char(';'));
  name.remove(QLatin1Char('#'));
  name.remove(QChar(9));
  name.remove(QChar(0x2424));
  name.remove(QChar(13));
  name.remove(QChar(10));
  if (changed != nullptr && name.size() != before)
    *changed = true;
  // "site ;" means "site", not "site "; "site." means "site", not "site..map".
  name = name.trimmed();
  while (name.endsWith(QLatin1Char('.')))
    name = name.left(name.size() - 1).trimmed();
  if (slash < 0)
    return name;
  return folder + QDir::separator() + name;
}

QString FWEEditMapWindow::makeScaledImageName(const QString &name, const char *formatName,
                                              const KxQDoubleRect &bounds, double mmPerPixel,
                                              double border, double scale)
{
  QString result = name;
  if (border == 0.0 && mmPerPixel > 0.0 && scale != 0.0)
  {
    const int width = int((bounds.maxX - bounds.minX) / mmPerPixel + 1.0 + 2 * border);
    QString text = QString::number(width * mmPerPixel / scale, 'f', 6);
    text.replace(QLatin1Char('.'), QLatin1Char('_'));
    FWEFileFormats *ff = FWEFileFormats::getIt();
    const QString format = QString::fromUtf8(formatName);
    const QString extension = ff->extension(format);
    const QString base = ff->removeExtension(name, format);
    result = base.endsWith(text) ? base + extension : base + QLatin1Char('_') + text + extension;
  }
  qDebug("FWEEditMapWindow::makeScaledImageName(%s) = %s", exportText(name).constData(),
         exportText(result).constData());
  return result;
}

KxQDoubleRect FWEEditMapWindow::exportBounds(bool swapForRotation)
{
  KxQMap *map = myMapViewPtr->map();
  KxQDoubleRect bounds = map->itemsBoundingRect(-100, myMapViewPtr.data());
  // The scan points are drawn by tiles outside the item layers: their
  // extent comes from the map data.
  if (KxQMapData *data = map->mapData())
  {
    QStringList scanTypes = data->scanTypeList();
    if (!scanTypes.contains(QString()))
      scanTypes.prepend(QString());
    for (const QString &scanType : scanTypes)
    {
      const QByteArray type = scanType.toUtf8();
      if (data->numPoints(type.constData()) <= 0)
        continue;
      const KxQDoubleRect scan = data->boundingRect(type.constData());
      bounds = KxQ::isZeroBounds(bounds) ? scan : bounds.united(scan);
    }
  }
  if (swapForRotation && imageUserPrefs()->isRotated())
    bounds = swappedBounds(bounds);
  return bounds;
}

bool FWEEditMapWindow::doPreSave()
{
  return true;
}

bool FWEEditMapWindow::doPreSave(const QString &filePathName, const QString &selectedFilter)
{
  Q_UNUSED(filePathName);
  if (!KXQ_ASSERT_TEXT(!myMapViewPtr.isNull(), "myMapViewPtr", UNIT))
    return false;
  FWEFileFormats *ff = FWEFileFormats::getIt();
  if (!KXQ_ASSERT_TEXT(ff != NULL, "ff != NULL", UNIT))
    return false;
  const QString format = ff->formatForFilter(selectedFilter);
  if (!isImageFormat(exportText(format).constData()))
    return true;
  const int rotation = int(myMapViewPtr->rotation());
  const int r = rotation % 90 == 0 ? rotation : 0;
  const int quarter = ((r % 360) + 360) % 360;
  imageUserPrefs()->setRotated(quarter == 90 || quarter == 270);
  // A JPEG export asks for its size and quality first; Cancel exports nothing.
  if (exportText(format).compare("JPEG", Qt::CaseInsensitive) != 0)
    return true;
  QPointer<FWEImagePrefsDialog> dialog =
      new FWEImagePrefsDialog(tr("Image Settings"), imageUserPrefs(), this);
  int result = QDialog::Rejected;
  if (!KxQModalGuard::exec(dialog.data(), this, &result))
    return false;
  delete dialog.data();
  if (result != QDialog::Accepted)
    return false;
  imageUserPrefs()->saveState();
  return true;
}

QString FWEEditMapWindow::saveAsFilePathName(const QString &filePathName, const QString &filter)
{
  return saveAsFilePathName(filePathName, filter, true, nullptr);
}

QString FWEEditMapWindow::saveAsFilePathName(const QString &filePathName,
                                             const QString &selectedFilter, bool clean,
                                             bool *changed)
{
  if (changed != nullptr)
    *changed = false;
  FWEFileFormats *ff = FWEFileFormats::getIt();
  const QString format = ff->formatForFilter(selectedFilter);
  FWEImageUserPrefs *prefs = imageUserPrefs();
  // Cleaned before the extension is looked at: "site.map " is "site.map",
  // and "site " becomes "site.map", not "site .map".
  const QString meant = clean ? cleanFileName(filePathName, changed) : filePathName;
  if (prefs->isIncludeScaleInName() && isImageFormat(exportText(format).constData()) &&
      !myMapViewPtr.isNull() && myMapViewPtr->map() != nullptr)
    return makeScaledImageName(meant, exportText(format).constData(), exportBounds(true),
                               prefs->resolution(), 0.0, 1.0);
  return ff->replaceExtension(meant, selectedFilter, fileFormat());
}

QStringList FWEEditMapWindow::savedFilePathNames(const QString &filePathName,
                                                 const QString &selectedFilter)
{
  QStringList names = FWEEditWindow::savedFilePathNames(filePathName, selectedFilter);
  if (FWEFileFormats::getIt()->formatForFilter(selectedFilter) == FWEFileFormats::MAP_FORMAT)
    names << FWEKestrixMapFromFileProducer::checksumFileNameOf(filePathName);
  return names;
}

int FWEEditMapWindow::saveImage(const QString &filePathName, const char *imageFormat)
{
  if (!KXQ_ASSERT_TEXT((!myMapViewPtr.isNull()) && (myMapViewPtr->map() != NULL), "myMapViewPtr",
                       UNIT))
    return SAVE_FAILED;
  KxQMap *map = myMapViewPtr->map();
  const double rotation = myMapViewPtr->rotation();
  FWEImageUserPrefs *prefs = imageUserPrefs();
  map->clearSelection(true);
  const KxQDoubleRect drawRect = exportBounds(false);
  const KxQDoubleRect bounds = prefs->isRotated() ? swappedBounds(drawRect) : drawRect;
  TempView temp(map);
  KxQMapViewWidget *view = temp.view;
  const double resolution = prefs->resolution();
  const int widthPx = roundHalfUp((bounds.maxX - bounds.minX + 1) / resolution);
  const int heightPx = roundHalfUp((bounds.maxY - bounds.minY + 1) / resolution);
  const int degrees = int(rotation);
  if (degrees % 90 == 0 && degrees > 0 && view->userPrefs() != nullptr)
    view->userPrefs()->setUserDegreesRotated(degrees);
  const int margin = prefs->isIncludeScaleInName() ? 0 : 10;
  const QSize size(widthPx + 2 * margin + 1, heightPx + 2 * margin + 1);
  view->resize(size);
  view->updateScreenRect(size);
  QPalette palette = view->QWidget::palette();
  const QColor background =
      myMapViewPtr->QWidget::palette().color(myMapViewPtr->QWidget::backgroundRole());
  palette.setColor(QPalette::All, view->QWidget::backgroundRole(), background);
  view->QWidget::setPalette(palette);
  view->setLayerVisible(200, false);
  for (int layer = -70; layer <= -21; ++layer)
  {
    if (layer > -51 && layer < -40)
      continue;
    view->setLayerVisible(layer, myMapViewPtr->isLayerVisible(layer));
  }
  view->moveAround(drawRect, prefs->isIncludeScaleInName() ? 1.0 : 0.99);

  std::unique_ptr<QImage> image(new QImage(size, QImage::Format_RGB32));
  if (image->isNull())
  {
    image.reset(new QImage(size, QImage::Format_Mono));
    const QString app = KxQEnv::getIt()->appName();
    if (image->isNull())
    {
      QMessageBox box(QMessageBox::Warning, app,
                      tr("There is not enough memory available to save\nan image of this "
                         "size.\n\nTo fix the problem, change the image settings to a\nlower "
                         "resolution (i.e. increase the mm/pixel).\n"),
                      QMessageBox::NoButton, FWEMainWindowServices::existingWindow());
      QPushButton *change = box.addButton(tr("Change Settings"), QMessageBox::AcceptRole);
      QPushButton *cancel = box.addButton(tr("Cancel"), QMessageBox::RejectRole);
      box.setDefaultButton(cancel);
      box.setEscapeButton(cancel);
      box.exec();
      return box.clickedButton() == change ? SAVE_CHANGE_SETTINGS : SAVE_FAILED;
    }
    QMessageBox box(QMessageBox::Warning, app,
                    tr("There is not enough memory available to save\na color image of this "
                       "size.\n\nTo fix the problem, either:\n    Save the image in Qt::black and "
                       "Qt::white,\nor\n    Change the image settings to a lower resolution\n    "
                       "(i.e. increase the mm/pixel).\n"),
                    QMessageBox::NoButton, FWEMainWindowServices::existingWindow());
    QPushButton *mono = box.addButton(tr("Save Black && White"), QMessageBox::AcceptRole);
    QPushButton *change = box.addButton(tr("Change Settings"), QMessageBox::ActionRole);
    QPushButton *cancel = box.addButton(tr("Cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    if (!KxQModalGuard::exec(box, this))
      return SAVE_FAILED;
    if (box.clickedButton() == change)
      return SAVE_CHANGE_SETTINGS;
    if (box.clickedButton() != mono)
      return SAVE_FAILED;
  }
  // The image's pages are first touched on a worker, then the map is drawn
  // in strips between which the loop runs, then the image is encoded and
  // written on a worker: a large export keeps the application responsive,
  // shows its progress and can be cancelled.
  QPointer<KxQMapViewWidget> viewPtr(view);
  QPointer<KxQMap> mapPtr(map);
  // Outlives the dialog, whose cancel sets it.
  std::atomic<bool> isAbandoned(false);
  QProgressDialog progress(tr("Saving %1...").arg(KxQ::pathFileName(filePathName)), tr("Cancel"), 0,
                           size.height() + 1, FWEMainWindowServices::existingWindow());
  progress.setWindowModality(Qt::ApplicationModal);
  // The label names the file.
  auto *progressLabel = new QLabel(&progress);
  KxQ::showAsPlainText(progressLabel);
  progress.setLabel(progressLabel);
  progress.setLabelText(tr("Saving %1...").arg(KxQ::pathFileName(filePathName)));
  progress.setMinimumDuration(500);
  progress.setAutoReset(false);
  progress.setAutoClose(false);
  // Starts the dialog's own timer: it shows after the minimum duration.
  progress.setValue(0);
  QImage *target = image.get();
  runWhileTurning(progress, [target] { target->fill(Qt::white); });
  bool isCancelled = progress.wasCanceled();
  {
    QPainter painter(image.get());
    const QTransform toImage = view->screenToMapMatrix().inverted();
    const QTransform toMap = view->screenToMapMatrix();
    // Items reach past their map extent by their pixel sizes (icons, pens).
    const double overlap = 64;
    int rows = 64;
    for (int top = 0; top < size.height() && !isCancelled;)
    {
      const int height = qMin(rows, size.height() - top);
      QElapsedTimer timer;
      timer.start();
      const QRect strip(0, top, size.width(), height);
      // The clip is in pixels: set it before the map's transform.
      painter.resetTransform();
      painter.setWorldMatrixEnabled(false);
      painter.setClipRect(strip);
      painter.fillRect(strip, background);
      painter.setWorldMatrixEnabled(true);
      painter.setWorldTransform(toImage);
      const QRectF area =
          toMap.mapRect(QRectF(strip).adjusted(-overlap, -overlap, overlap, overlap));
      map->draw(view, KxQDoubleRect(area.left(), area.top(), area.right(), area.bottom()), &painter,
                0, view, false);
      top += height;
      // About 25 ms of drawing between two turns of the loop.
      const qint64 ms = qMax<qint64>(1, timer.elapsed());
      rows = qBound(8, int(rows * 25 / ms), 256);
      progress.setValue(top);
      // Until the dialog shows (and blocks input elsewhere) the loop turns
      // here, without user input.
      if (!progress.isVisible())
        KxQ::processEventsWithoutInput();
      isCancelled = progress.wasCanceled() || viewPtr.isNull() || mapPtr.isNull();
    }
    painter.end();
  }
  bool isWritten = false;
  if (!isCancelled)
  {
    progress.setLabelText(tr("Writing %1...").arg(KxQ::pathFileName(filePathName)));
    progress.setRange(0, 0);
    QObject::connect(&progress, &QProgressDialog::canceled, [&isAbandoned] { isAbandoned = true; });
    QString errorText;
    const QImage frozen = *image;
    const QByteArray format(imageFormat);
    const int quality = prefs->jpegQuality();
    runWhileTurning(progress,
                    [&] {
                      errorText = writeImageFile(frozen, filePathName, format, quality, isAbandoned,
                                                 &isWritten);
                    });
    if (isAbandoned)
      isCancelled = true;
    else if (!isWritten)
      qWarning("FWEEditMapWindow::saveImage() %s: %s", exportText(filePathName).constData(),
               exportText(errorText).constData());
  }
  progress.close();
  if (isCancelled)
  {
    qDebug("FWEEditMapWindow::saveImage() %s cancelled", exportText(filePathName).constData());
    return SAVE_FAILED;
  }
  if (isWritten)
  {
    showSavedMessage(filePathName);
    return SAVE_DONE;
  }
  showWarning(tr("An error occurred while attempting to save %1.%2")
                  .arg(KxQ::pathFileName(filePathName), tr("\n\nThe file could not be written.")),
              tr("&OK"));
  return SAVE_FAILED;
}

int FWEEditMapWindow::saveSvg(const QString &filePathName, QStringList *types)
{
  if (!KXQ_ASSERT_TEXT((!myMapViewPtr.isNull()) && (myMapViewPtr->map() != NULL), "myMapViewPtr",
                       UNIT))
    return SAVE_FAILED;
  KxQMap *map = myMapViewPtr->map();
  map->clearSelection(true);
  const KxQDoubleRect bounds = exportBounds(false);
  TempView temp(map);
  KxQMapViewWidget *view = temp.view;
  const QColor background =
      myMapViewPtr->QWidget::palette().color(myMapViewPtr->QWidget::backgroundRole());
  QPalette palette = view->QWidget::palette();
  palette.setColor(QPalette::All, view->QWidget::backgroundRole(), background);
  view->QWidget::setPalette(palette);
  view->setLayerVisible(200, false);
  for (int layer = -70; layer <= -51; ++layer)
    view->setLayerVisible(layer, false);
  for (int layer = 22; layer <= 190; ++layer)
  {
    if (view->isLayerVisible(layer))
      view->setLayerVisible(layer, false);
  }
  for (int layer : {-89, -79, -9, 11})
    view->setLayerVisible(layer, false);
  KxQMapData *data = map->mapData();
  KxQMapPrototypeMgr *mgr = data != nullptr ? data->prototypeMgr() : nullptr;
  const QStringList typeNames = mgr != nullptr ? mgr->registeredTypes() : QStringList();
  if (types != nullptr)
  {
    for (const QString &type : typeNames)
      view->setShowItemType(type, types->contains(type, Qt::CaseInsensitive));
  }
  else
  {
    for (int layer = -40; layer <= -31; ++layer)
      view->setLayerVisible(layer, myMapViewPtr->isLayerVisible(layer));
    for (const QString &type : typeNames)
      view->setShowItemType(type, myMapViewPtr->isShowItemType(type));
  }
  const QSize size(qMax(1, myMapViewPtr->width()), qMax(1, myMapViewPtr->height()));
  view->resize(size);
  view->updateScreenRect(size);
  view->moveAround(bounds, 1.0);
  view->zoomAtPoint(QPointF(0, 0), 1.0);
  // Drawn into memory, then written in one step as an image is: the file
  // replaced stays whole when the drawing or the write fails.
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  const QTransform mapToPixel = view->screenToMapMatrix().inverted();
  QTransform scaleOnly = mapToPixel;
  scaleOnly.setMatrix(mapToPixel.m11(), mapToPixel.m12(), mapToPixel.m13(), mapToPixel.m21(),
                      mapToPixel.m22(), mapToPixel.m23(), 0, 0, mapToPixel.m33());
  const QRectF viewBox = scaleOnly.mapRect(
      QRectF(QPointF(bounds.minX, bounds.minY), QPointF(bounds.maxX, bounds.maxY)));
  bool isWritten = false;
  {
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setViewBox(viewBox);
    generator.setSize(viewBox.size().toSize());
    overrideAppCursor(QCursor(Qt::WaitCursor));
    QPainter painter;
    if (painter.begin(&generator))
    {
      painter.setWorldTransform(scaleOnly);
      painter.fillRect(QRectF(QPointF(bounds.minX, bounds.minY), QPointF(bounds.maxX, bounds.maxY)),
                       background);
      map->draw(view, bounds, &painter, 1, view, true);
      isWritten = painter.end();
    }
    restoreAppCursor();
  }
  buffer.close();
  if (isWritten)
  {
    const QString errorText = writeWholeFile(bytes, filePathName, nullptr, &isWritten);
    if (!isWritten)
      qWarning("FWEEditMapWindow::saveSvg() %s: %s", exportText(filePathName).constData(),
               exportText(errorText).constData());
  }
  if (!isWritten)
  {
    showWarning(tr("An error occurred while attempting to save %1.%2")
                    .arg(KxQ::pathFileName(filePathName), tr("\n\nThe file could not be written.")),
                tr("&OK"));
    return SAVE_FAILED;
  }
  showSavedMessage(filePathName);
  return SAVE_DONE;
}
