// The main window's menu bar, window arrangement, theme and the
// screenshots robots ask for.
#include "FWEGui/FWEMainWindow.h"

#include "FWECore/FWEFileFormats.h"
#include "FWECore/FWEMainWindowUserPrefs.h"
#include "FWEGui/FWEActionsEdit.h"
#include "FWEGui/FWEActionsRoute.h"
#include "FWEGui/FWEActionsWindow.h"
#include "FWEGui/FWEMenuFile.h"
#include "FWEGui/FWEMenuHelp.h"
#include "FWEGui/FWEMenuMap.h"
#include "FWEGui/FWEMenuRobot.h"
#include "FWEGui/FWEMenuTools.h"
#include "FWEGui/FWEMenuView.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "FWEScan/FWEEditZ2dWindow.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPlainText.h"
#include "KxQGui/KxQAction.h"
#include "KxQGui/KxQImageUserPrefs.h"
#include "KxQGui/KxQRobotDockingStatusDialog.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapView.h"
#include "KxQMap/KxQMapViewUserPrefs.h"
#include "KxQMap/KxQMapViewWidget.h"
#include "KxQRobot/KxQClientActionData.h"
#include "KxQRobot/KxQScreenshotSaver.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStatusBar>
#include <QTabBar>
#include <QTextStream>

#include <cmath>

static void initStyleSheetResources()
{
  Q_INIT_RESOURCE(FWEStyleSheets);
}

namespace
{
const char *MENUS_UNIT = "FWEGui/FWEMainWindow";
/// Data of the Window menu's window entries: 200 + place from the top.
const int WINDOW_ENTRY_DATA = 200;
const int WINDOW_ENTRY_COUNT = 10;

int roundHalfUpPx(double value)
{
  return int(std::floor(value + 0.5));
}
} // namespace

void FWEMainWindow::createMenus()
{
  QMenuBar *bar = menuBar();
  auto *fileMenu = new FWEMenuFile(this, "fileMenu");
  fileMenu->setTitle(tr("&File"));
  bar->addMenu(fileMenu);

  QMenu *editMenu = new QMenu(tr("&Edit"), this);
  editMenu->setObjectName(QStringLiteral("editMenu"));
  if (auto *editActions = qobject_cast<FWEActionsEdit *>(myActionSets[2]))
  {
    editActions->undoAction()->addTo(editMenu);
    editActions->redoAction()->addTo(editMenu);
    editMenu->addSeparator();
    editActions->searchAction()->addTo(editMenu);
  }
  bar->addMenu(editMenu);

  auto *robotMenu = new FWEMenuRobot(this, "robotMenu");
  robotMenu->setTitle(tr("&Robot"));
  bar->addMenu(robotMenu);
  auto *mapMenu = new FWEMenuMap(this, "mapMenu");
  mapMenu->setTitle(tr("&Map"));
  bar->addMenu(mapMenu);
  auto *viewMenu = new FWEMenuView(this, "viewMenu");
  viewMenu->setTitle(tr("&View"));
  bar->addMenu(viewMenu);
  auto *toolsMenu = new FWEMenuTools(0, this, "toolsMenu");
  toolsMenu->setTitle(tr("&Tools"));
  bar->addMenu(toolsMenu);

  myWindowMenu = new QMenu(tr("&Window"), this);
  myWindowMenu->setObjectName(QStringLiteral("windowsMenu"));
  connect(myWindowMenu, &QMenu::aboutToShow, this, &FWEMainWindow::handleWindowPopupAboutToShow);
  connect(myWindowMenu, &QMenu::triggered, this, &FWEMainWindow::handleWindowPopupTriggered);
  bar->addMenu(myWindowMenu);

  auto *helpMenu = new FWEMenuHelp(this, nullptr);
  helpMenu->setTitle(tr("&Help"));
  bar->addMenu(helpMenu);
}

// ------------------------------------------------------------ Window menu

void FWEMainWindow::handleWindowPopupAboutToShow()
{
  disconnect(myWindowMenu, &QMenu::hovered, this, &FWEMainWindow::handleWindowPopupHovered);
  myWindowMenu->clear();
  if (auto *windowActions = qobject_cast<FWEActionsWindow *>(myActionSets[7]))
  {
    windowActions->cascadeAction()->addTo(myWindowMenu);
    windowActions->tabAction()->addTo(myWindowMenu);
    windowActions->tileAction()->addTo(myWindowMenu);
  }
  const QList<QMdiSubWindow *> subs = myMdiArea != nullptr
                                          ? myMdiArea->subWindowList(QMdiArea::StackingOrder)
                                          : QList<QMdiSubWindow *>();
  if (!subs.isEmpty())
    myWindowMenu->addSeparator();
  // The topmost window comes first.
  for (int k = 0; k < subs.size() && k < WINDOW_ENTRY_COUNT; ++k)
  {
    QMdiSubWindow *sub = subs.at(subs.size() - 1 - k);
    QWidget *currentWindow = sub->widget();
    if (!KXQ_ASSERT_TEXT(currentWindow != NULL, "currentWindow != NULL", MENUS_UNIT))
      continue;
    QAction *entry =
        myWindowMenu->addAction(tr("&%1: %2").arg(k + 1).arg(currentWindow->windowTitle()));
    entry->setData(WINDOW_ENTRY_DATA + k);
    if (currentWindow == myActiveEditWindow.data())
    {
      entry->setCheckable(true);
      entry->setChecked(true);
    }
  }
  connect(myWindowMenu, &QMenu::hovered, this, &FWEMainWindow::handleWindowPopupHovered);
}

QWidget *FWEMainWindow::windowOfMenuEntry(QAction *action)
{
  if (action == nullptr || !action->data().isValid())
    return nullptr;
  const int data = action->data().toInt();
  if (data < WINDOW_ENTRY_DATA)
    return nullptr;
  if (!KXQ_ASSERT_TEXT(myMdiArea != NULL, "myMdiArea != NULL", MENUS_UNIT))
    return nullptr;
  const QList<QMdiSubWindow *> subWindowList = myMdiArea->subWindowList(QMdiArea::StackingOrder);
  const int windowIndex = data - WINDOW_ENTRY_DATA;
  if (!KXQ_ASSERT_TEXT(windowIndex < subWindowList.count(), "windowIndex < subWindowList.count()",
                       MENUS_UNIT))
    return nullptr;
  return subWindowList.at(subWindowList.count() - 1 - windowIndex)->widget();
}

void FWEMainWindow::handleWindowPopupHovered(QAction *action)
{
  QWidget *window = windowOfMenuEntry(action);
  if (window != nullptr)
    statusBar()->showMessage(tr("Show %1").arg(window->windowTitle()));
}

void FWEMainWindow::handleWindowPopupTriggered(QAction *action)
{
  QWidget *window = windowOfMenuEntry(action);
  if (window == nullptr)
    return;
  window->setEnabled(true);
  window->setFocus(Qt::OtherFocusReason);
  activateEditWindow(window);
}

void FWEMainWindow::connectTabCloseButtons()
{
  if (!KXQ_ASSERT_TEXT(myMdiArea != NULL, "myMdiArea != NULL", MENUS_UNIT))
    return;
  for (QTabBar *tabBar : myMdiArea->findChildren<QTabBar *>())
  {
    if (tabBar->parentWidget() != myMdiArea)
      continue;
    tabBar->setTabsClosable(true);
    disconnect(tabBar, &QTabBar::tabCloseRequested, this, &FWEMainWindow::handleTabCloseRequested);
    connect(tabBar, &QTabBar::tabCloseRequested, this, &FWEMainWindow::handleTabCloseRequested);
  }
}

void FWEMainWindow::handleTabCloseRequested(int tab)
{
  if (!KXQ_ASSERT_TEXT(myMdiArea != NULL, "myMdiArea != NULL", MENUS_UNIT))
    return;
  const QList<QMdiSubWindow *> subs = myMdiArea->subWindowList(QMdiArea::CreationOrder);
  if (tab < 0 || tab >= subs.size() || subs.at(tab)->widget() == nullptr)
    return;
  subs.at(tab)->widget()->close();
}

// ------------------------------------------------------------ morphing

bool FWEMainWindow::morphEditWindow(const QString &fileName, FWEEditWindow *originalWindow)
{
  if (!KXQ_ASSERT_TEXT((!fileName.isEmpty()) && (originalWindow != NULL),
                       "(!KxQ::isStringEmpty(fileName)) && (originalWindow != NULL)", MENUS_UNIT))
    return false;
  FWEFileFormats *formats = FWEFileFormats::getIt();
  if (originalWindow->fileFormat() != FWEFileFormats::ZIPPED_MAP_FORMAT ||
      !fileName.endsWith(formats->extension(FWEFileFormats::ZIPPED_SCAN_FORMAT)) ||
      !userPrefs()->isFileFormatSupported(FWEFileFormats::ZIPPED_SCAN_FORMAT))
    return false;
  QMdiSubWindow *mdiSubWindow = nullptr;
  for (QMdiSubWindow *sub : myMdiArea->subWindowList(QMdiArea::StackingOrder))
    if (sub->widget() == originalWindow)
      mdiSubWindow = sub;
  if (!KXQ_ASSERT_TEXT(mdiSubWindow != NULL, "mdiSubWindow != NULL", MENUS_UNIT))
    return false;
  FWEEditZ2dWindow *morph = FWEEditZ2dWindow::createNested(fileName, originalWindow);
  if (morph == nullptr)
    return false;
  morph->setTopLevelEditWindow(originalWindow);
  mdiSubWindow->setWidget(nullptr);
  originalWindow->setParent(this);
  originalWindow->hide();
  mdiSubWindow->setWidget(morph);
  morph->show();
  qDebug("FWEMainWindow::morphEditWindow() about to handleEditWindowActivated for %s",
         fileName.toUtf8().constData());
  handleEditWindowActivated(morph);
  return true;
}

bool FWEMainWindow::unmorphEditWindow(FWEEditWindow *morphWindow, FWEEditWindow *originalWindow)
{
  if (!KXQ_ASSERT_TEXT((morphWindow != NULL) && (originalWindow != NULL),
                       "(morphWindow != NULL) && (originalWindow != NULL)", MENUS_UNIT))
    return false;
  QMdiSubWindow *mdiSubWindow = nullptr;
  for (QMdiSubWindow *sub : myMdiArea->subWindowList(QMdiArea::StackingOrder))
    if (sub->widget() == morphWindow)
      mdiSubWindow = sub;
  if (!KXQ_ASSERT_TEXT(mdiSubWindow != NULL, "mdiSubWindow != NULL", MENUS_UNIT))
    return false;
  morphWindow->setTopLevelEditWindow(nullptr);
  mdiSubWindow->setWidget(nullptr);
  morphWindow->setParent(this);
  morphWindow->hide();
  originalWindow->setVisible(true);
  mdiSubWindow->setWidget(originalWindow);
  qDebug("FWEMainWindow::unmorphEditWindow() about to handleEditWindowActivated");
  handleEditWindowActivated(originalWindow);
  return true;
}

// ------------------------------------------------------------ theme

void FWEMainWindow::setTheme(const QString &theme)
{
  initStyleSheetResources();
  QString folder = QStringLiteral(":/stylesheets/qss/");
  QString suffix = QStringLiteral("qss");
  QString prefix = QStringLiteral("FWE");
  QString name = theme;
  if (name.isEmpty())
    name = QStringLiteral("default");
  QString styleSheet;
  const QDir dir(folder);
  for (const QFileInfo &entry : dir.entryInfoList(QDir::Files, QDir::NoSort))
  {
    const QString file = entry.fileName();
    if (entry.suffix().compare(suffix, Qt::CaseInsensitive) != 0 ||
        !file.startsWith(prefix, Qt::CaseInsensitive) || !file.contains(name, Qt::CaseInsensitive))
      continue;
    qDebug() << "FWEMainWindow::setTheme() reading " << entry.filePath();
    QFile styleFile(entry.filePath());
    if (!KXQ_ASSERT_TEXT(styleFile.exists(), "styleFile.exists()", MENUS_UNIT))
      continue;
    if (styleFile.open(QIODevice::ReadOnly | QIODevice::Text))
      styleSheet += QTextStream(&styleFile).readAll();
  }
  if (!styleSheet.isEmpty())
    setStyleSheet(styleSheet);
}

QString FWEMainWindow::translate(const QString &context, const QString &sourceText)
{
  QString text = QCoreApplication::translate(context.toLatin1().constData(),
                                             sourceText.toLatin1().constData());
  const int amp = text.indexOf(QLatin1Char('&'));
  if (amp < 0)
    return text;
  qDebug() << "FWEMainWindow::translate() context =" << context << "sourceText =" << sourceText
           << "i18nText-with-& =" << text;
  text.remove(amp, 1);
  qDebug() << "FWEMainWindow::translate() context =" << context << "sourceText =" << sourceText
           << "i18nText-no-& =" << text;
  return text;
}

// ------------------------------------------------------------ screenshots

KxQImageUserPrefs *FWEMainWindow::imageUserPrefs()
{
  if (myImageUserPrefs == nullptr)
    myImageUserPrefs = new KxQImageUserPrefs(true, this);
  return myImageUserPrefs;
}

bool FWEMainWindow::saveMapScreenshot(const QString &fileName, int robotId, bool *isFound)
{
  *isFound = false;
  FWEEditMapWindow *mapWindow = nullptr;
  for (auto it = myEditWindowMap.constBegin(); it != myEditWindowMap.constEnd(); ++it)
  {
    FWEEditWindow *window = it.value().data();
    if (window == nullptr || window->remoteTargetType() != FWEFileFormats::MAP_TARGET)
      continue;
    FWEEditMapWindow *tempMapWindow = qobject_cast<FWEEditMapWindow *>(window);
    if (!KXQ_ASSERT_TEXT(tempMapWindow != NULL, "tempMapWindow != NULL", MENUS_UNIT))
      continue;
    if (tempMapWindow->findRemoteRobotId(true) == robotId ||
        tempMapWindow->robotIdOfMiniVigilux() == robotId)
    {
      mapWindow = tempMapWindow;
      break;
    }
  }
  if (mapWindow == nullptr)
  {
    qDebug("FWEMainWindow::handleScreenshotRequested() cannot find map window for robot %s "
           "[%i]",
           robotName(robotId).toUtf8().constData(), robotId);
    return false;
  }
  *isFound = true;
  KxQMapView *mapView = mapWindow->mapView();
  KxQMapViewWidget *viewWidget = mapWindow->mapViewWidget();
  if (!KXQ_ASSERT_TEXT(mapView != NULL && viewWidget != NULL && mapView->map() != NULL,
                       "mapView != NULL", MENUS_UNIT))
    return false;
  KxQMap *map = mapView->map();
  KxQMapData *data = map->mapData();
  KxQImageUserPrefs *prefs = imageUserPrefs();
  int degrees = int(mapView->rotation());
  if (degrees % 90 != 0)
    degrees = 0;
  map->clearSelection(true);
  const KxQDoubleRect read = data != nullptr ? data->boundingRect("") : KxQDoubleRect();
  KxQDoubleRect rect = read;
  if (prefs->isLandscape())
    rect = KxQDoubleRect(qMin(read.minY, read.maxY), qMin(read.minX, read.maxX),
                         qMax(read.minY, read.maxY), qMax(read.minX, read.maxX));
  const int margin = prefs->isIncludeScaleInName() ? 0 : 10;
  // A resolution below one map unit per pixel counts as one.
  const double resolution = qMax(1, prefs->jpegResolution());
  const QSize size(roundHalfUpPx((rect.maxX - rect.minX + 1) / resolution) + 2 * margin + 1,
                   roundHalfUpPx((rect.maxY - rect.minY + 1) / resolution) + 2 * margin + 1);
  KxQMapViewWidget *tempView = new KxQMapViewWidget(map, static_cast<QWidget *>(nullptr));
  if (degrees > 0 && tempView->userPrefs() != nullptr)
    tempView->userPrefs()->setUserDegreesRotated(degrees);
  tempView->resize(size);
  tempView->updateScreenRect(size);
  const QColor background = viewWidget->palette().color(viewWidget->backgroundRole());
  QPalette palette = tempView->palette();
  palette.setColor(QPalette::All, tempView->backgroundRole(), background);
  tempView->setPalette(palette);
  tempView->setLayerVisible(200, false);
  for (int layer : {-70, -40, -30})
    tempView->setLayerVisible(layer, mapView->isLayerVisible(layer));
  tempView->moveAround(read, 1.0);
  QImage image(size, QImage::Format_RGB32);
  bool isSaved = false;
  if (!image.isNull())
  {
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    image.fill(Qt::white);
    QPainter painter(&image);
    const QRect all(QPoint(0, 0), size);
    painter.setClipRect(all);
    painter.fillRect(all, background);
    const QTransform toImage = tempView->screenToMapMatrix().inverted();
    const QTransform toMap = tempView->screenToMapMatrix();
    painter.setWorldTransform(toImage);
    const QRectF area = toMap.mapRect(QRectF(all).adjusted(-64, -64, 64, 64));
    map->draw(tempView, KxQDoubleRect(area.left(), area.top(), area.right(), area.bottom()),
              &painter, 0, tempView, false);
    painter.end();
    myLastScreenshotPath = KxQScreenshotSaver::save(image, fileName, prefs->jpegQuality());
    isSaved = !myLastScreenshotPath.isEmpty();
    QApplication::restoreOverrideCursor();
  }
  tempView->deleteLater();
  return isSaved;
}

void FWEMainWindow::handleScreenshotRequested(const QString &fileName, int screenshotId)
{
  if (!isAcceptingMapScreenshots())
    return;
  const QString label = screenshotId == 0   ? tr("Map")
                        : screenshotId == 1 ? tr("Main Window")
                                            : tr("Unknown");
  int robotId = currentRobotId();
  if (auto *actionData = qobject_cast<KxQClientActionData *>(sender()))
    robotId = actionData->robotId();
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
  qDebug("%sFWEMainWindow::handleScreenshotRequested(%s) for %s",
         toolkit != nullptr ? toolkit->logPrefix().c_str() : "", fileName.toUtf8().constData(),
         label.toUtf8().constData());
  if (screenshotId != 0 && screenshotId != 1)
    return;
  myLastScreenshotPath.clear();
  // The name the robot sends is a plain file name in the private
  // screenshot folder; anything else is refused.
  QString name = fileName;
  if (!name.endsWith(QLatin1String(".jpg")))
    name += QStringLiteral(".jpg");
  bool isSaved = false;
  if (screenshotId == 0)
  {
    bool isFound = false;
    isSaved =
        KxQScreenshotSaver::isPlainFileName(fileName) && saveMapScreenshot(name, robotId, &isFound);
    if (!isFound && KxQScreenshotSaver::isPlainFileName(fileName))
      return;
  }
  else if (KxQScreenshotSaver::isPlainFileName(fileName))
  {
    const QImage image = grab().toImage();
    if (!image.isNull())
    {
      myLastScreenshotPath = KxQScreenshotSaver::save(image, name, imageUserPrefs()->jpegQuality());
      isSaved = !myLastScreenshotPath.isEmpty();
    }
  }
  if (isSaved)
  {
    statusBar()->showMessage(tr("Saved file %1").arg(myLastScreenshotPath), 5000);
    return;
  }
  showMessageBox(
      currentRobotId(), SCREENSHOT_ERROR_MESSAGE,
      KxQ::richFromPlain(tr("An error occurred while attempting to take a screenshot.  The file %1 "
                            "could not be written.")
                             .arg(KxQ::pathFileName(name))),
      QMessageBox::Information, QStringLiteral("/screenshotErrorMsg"), false, true, nullptr,
      QString(), false);
}

void FWEMainWindow::updateDockingStatusDialog()
{
  const int robotId = currentRobotId();
  if (myIsFirstShow || robotId == 0)
    return;
  auto *dialog = findChild<KxQRobotDockingStatusDialog *>(QString(), Qt::FindDirectChildrenOnly);
  if (dialog != nullptr)
  {
    dialog->setRobotId(robotId);
    return;
  }
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
  if (toolkit == nullptr || toolkit->getDockingStatusData() == nullptr)
    return;
  dialog = new KxQRobotDockingStatusDialog(KxQEnv::getIt()->appName(), robotId, this);
  // The box leaves with the connection: it has nothing left to count down.
  connect(KxQEnv::getIt(), SIGNAL(robotConnectionChanged(int, bool)), dialog,
          SLOT(handleConnectionChanged(int, bool)));
}
