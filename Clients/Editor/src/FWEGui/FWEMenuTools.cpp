#include "FWEGui/FWEMenuTools.h"

#include "FWECommand/FWECmdMap.h"
#include "FWECommand/FWEUndoStack.h"
#include "FWECore/FWEFileFormats.h"
#include "FWECore/FWEMainWindowUserPrefs.h"
#include "FWEGui/FWEMainWindow.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "FWEScan/FWEMapScanner.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPlainText.h"
#include "KxQMap/KxQMapView.h"
#include "KxQGui/KxQUserPrefsDialog.h"
#include "KxQGui/KxQModalGuard.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapData.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace
{
const char *MENU_TOOLS_UNIT = "..\\src\\FWEGui\\FWEMenuTools";
const char *const SCAN_PACKAGE_FILE = "ScanPackage.z2d";

QString scanPackagePath(FWEEditMapWindow *window)
{
  const QString dir = window->tempPathName();
  if (dir.isEmpty())
    return QString();
  return QDir(dir).filePath(QLatin1String(SCAN_PACKAGE_FILE));
}
} // namespace

FWEMenuTools::FWEMenuTools(int robotId, QWidget *parent, const char *name)
    : FWEMainPopupMenu(parent, name)
{
  myUpdateMapFeaturesAction =
      addAction(tr("Update &Map Features..."), this, &FWEMenuTools::updateMapFeaturesSelected,
                QKeySequence(tr("Ctrl+M")));
  FWEMainWindow *mainWindow = qobject_cast<FWEMainWindow *>(parent);
  FWEMainWindowUserPrefs *prefs = mainWindow != nullptr ? mainWindow->userPrefs() : nullptr;
  if (prefs != nullptr && prefs->isFileFormatSupported(FWEFileFormats::ZIPPED_SCAN_FORMAT) &&
      prefs->isFileFormatSupported(FWEFileFormats::ZIPPED_MAP_FORMAT) && prefs->isIncludesZ2d())
    myUpdateScanExtrasAction =
        addAction(tr("&Update Scan Extras..."), this, &FWEMenuTools::updateScanSelected,
                  QKeySequence(tr("Ctrl+U")));
  addAction(tr("&Preferences..."), this, &FWEMenuTools::customizeSelected);
  FWEMainPopupMenu::setRobotId(robotId);
  if (mainWindow != nullptr)
  {
    connect(mainWindow, &FWEMainWindow::editWindowActivated, this,
            &FWEMenuTools::handleEditWindowActivated);
    handleEditWindowActivated(mainWindow->activeEditWindow());
  }
}

FWEMenuTools::~FWEMenuTools() = default;

void FWEMenuTools::handleEditWindowActivated(QWidget *window)
{
  FWEEditMapWindow *mapWindow = qobject_cast<FWEEditMapWindow *>(window);
  bool isUpdateMap = false;
  if (mapWindow != nullptr)
  {
    KxQMapData *data = mapWindow->mapData();
    if (data == nullptr)
      connect(mapWindow, &FWEEditMapWindow::mapViewCreated, this,
              &FWEMenuTools::handleMapViewCreated, Qt::UniqueConnection);
    else if (!data->isInitialized())
      data->connectInitialized(this, SLOT(handleMapDataInit()), nullptr);
    else
      isUpdateMap = !data->isFeatureSupported(QLatin1String(KxQMapData::TEMPLATES_FEATURE));
  }
  myUpdateMapFeaturesAction->setEnabled(isUpdateMap);
  myUpdateMapFeaturesAction->setVisible(isUpdateMap);
  if (myUpdateScanExtrasAction != nullptr)
  {
    bool isUpdateScan = false;
    if (mapWindow != nullptr && mapWindow->fileFormat() == FWEFileFormats::ZIPPED_MAP_FORMAT)
    {
      const QString path = scanPackagePath(mapWindow);
      isUpdateScan = path.isEmpty() || !QFileInfo::exists(path) ||
                     FWEMapScanner::getIt()->determineScanProcessingType(path) != -1;
    }
    myUpdateScanExtrasAction->setEnabled(isUpdateScan);
    myUpdateScanExtrasAction->setVisible(isUpdateScan);
  }
}

void FWEMenuTools::handleMapViewCreated()
{
  FWEMainWindow *mainWindow = FWEMainWindow::existingIt();
  handleEditWindowActivated(mainWindow != nullptr ? mainWindow->activeEditWindow() : nullptr);
}

void FWEMenuTools::handleMapDataInit()
{
  handleMapViewCreated();
}

void FWEMenuTools::updateMapFeaturesSelected()
{
  FWEMainWindow *mainWindow = FWEMainWindow::existingIt();
  FWEEditMapWindow *mapWindow =
      mainWindow != nullptr ? qobject_cast<FWEEditMapWindow *>(mainWindow->activeEditWindow())
                            : nullptr;
  if (!KXQ_ASSERT_TEXT((mapWindow != NULL) && (mapWindow->mapData() != NULL) &&
                           (!mapWindow->mapData()->isFeatureSupported(
                               QLatin1String(KxQMapData::TEMPLATES_FEATURE))),
                       "(mapWindow != NULL) && (mapWindow->mapData() != NULL) && "
                       "(!mapWindow->mapData()->isFeatureSupported(KxQMapData::TEMPLATES_"
                       "FEATURE))",
                       MENU_TOOLS_UNIT))
    return;
  if (!KXQ_ASSERT_TEXT((mapWindow->mapView() != NULL) && (mapWindow->mapView()->map() != NULL) &&
                           (mapWindow->undoStack() != NULL),
                       "(mapWindow->mapView() != NULL) && (mapWindow->mapView()->map() != NULL) "
                       "&& (mapWindow->undoStack() != NULL)",
                       MENU_TOOLS_UNIT))
    return;
  KxQEnv *env = KxQEnv::getIt();
  const QString name = mapWindow->editWindowName().toHtmlEscaped();
  QMessageBox warning(QMessageBox::Warning, QString(),
                      tr("<p>The map file '%1' will be updated so that you can use the latest "
                         "map features.  These features include macro templates and custom "
                         "groups.</p><p><b>After the updated map file has been saved, it will "
                         "only be compatible with ZORM version 4.8 or later.</b></p><p>Continue "
                         "to update the map file?</p>")
                          .arg(name),
                      QMessageBox::NoButton, mainWindow);
  warning.setObjectName(QStringLiteral("UpdateMapFeaturesQuestion"));
  QPushButton *proceed = warning.addButton(tr("Continue"), QMessageBox::AcceptRole);
  proceed->setObjectName(QStringLiteral("Continue"));
  warning.addButton(QMessageBox::Cancel);
  // The map window may go while either box is up.
  const KxQModalGuard guard(mapWindow);
  if (!guard.exec(warning) || warning.clickedButton() != proceed)
    return;
  const QString text =
      mapWindow->isRemoteFile()
          ? tr("<p>After you first save the map file '%1' on %2, please close the Map window and "
               "reopen it. This makes the default custom groups available in the Draw pane.")
                .arg(name, mapWindow->remoteRobotName().toHtmlEscaped())
          : tr("<p>After you first save the map file '%1' on the robot or %2, please close the Map "
               "window and reopen it. This makes the default custom groups available in the Draw "
               "pane.")
                .arg(name, env->centralServerName().toHtmlEscaped());
  QMessageBox info(QMessageBox::Information, QString(), text, QMessageBox::Ok, mainWindow);
  info.setObjectName(QStringLiteral("UpdateMapFeaturesInfo"));
  if (!guard.exec(info))
    return;
  mapWindow->undoStack()->push(new FWECmdMapAddFeature(
      mapWindow->mapView()->map(), QLatin1String(KxQMapData::TEMPLATES_FEATURE)));
}

void FWEMenuTools::updateScanSelected()
{
  FWEMainWindow *mainWindow = FWEMainWindow::existingIt();
  FWEEditMapWindow *mapWindow =
      mainWindow != nullptr ? qobject_cast<FWEEditMapWindow *>(mainWindow->activeEditWindow())
                            : nullptr;
  if (!KXQ_ASSERT_TEXT((mapWindow != NULL) &&
                           (mapWindow->fileFormat() == FWEFileFormats::ZIPPED_MAP_FORMAT),
                       "(mapWindow != NULL) && (mapWindow->fileFormat() == "
                       "FWEFileFormats::ZIPPED_MAP_FORMAT)",
                       MENU_TOOLS_UNIT))
    return;
  const QString path = scanPackagePath(mapWindow);
  if (!path.isEmpty() && QFileInfo::exists(path))
  {
    mainWindow->morphEditWindow(path, mapWindow);
    return;
  }
  QMessageBox box(QMessageBox::Warning, KxQEnv::getIt()->appName(),
                  tr("%1 does not contain a scan package.  It is not possible to update the "
                     "scan.")
                      .arg(mapWindow->editWindowName()),
                  QMessageBox::Ok, mainWindow);
  KxQ::showAsPlainText(&box);
  box.setObjectName(QStringLiteral("NoScanPackageBox"));
  box.exec();
}

void FWEMenuTools::customizeSelected()
{
  if (myPrefsDialog.isNull())
  {
    myPrefsDialog = new KxQUserPrefsDialog(tr("Preferences"), parentWidget(), nullptr, false,
                                           Qt::WindowFlags(), 0x1C, true, true);
    myPrefsDialog->resize(520, 300);
  }
  myPrefsDialog->show();
}
