#include "FWEConfig/FWEConfigChecker.h"

#include "FWECore/FWEFileFormats.h"
#include "FWECore/FWEMainWindowServices.h"
#include "KxQArgModel/KxQArgModel.h"
#include "KxQClient/KxQClientConfigData.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPlainText.h"
#include "KxQGui/KxQMessageBox.h"
#include "KxQGui/KxQOptionalMessageBox.h"
#include "KxQMap/KxQMapData.h"
#include "KxQRobot/KxQFileTransferJob.h"
#include "KxQRobot/KxQFileTransferMgr.h"
#include "KxQRobot/KxQRobotCommander.h"
#include "KxQRobot/KxQRobotCommands.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>

namespace
{
const char *UNIT = "src/FWEConfig/FWEConfigChecker";

QByteArray checkerText(const QString &text)
{
  return text.toUtf8();
}

void checkerStatus(const QString &text)
{
  QMainWindow *mainWindow = FWEMainWindowServices::existingWindow();
  if (mainWindow != nullptr)
    mainWindow->statusBar()->showMessage(text, 0);
}

void checkerWarning(const QString &text)
{
  QMessageBox box(QMessageBox::Warning, KxQEnv::getIt()->appName(), text, QMessageBox::NoButton,
                  FWEMainWindowServices::existingWindow());
  box.setObjectName(QStringLiteral("FWEConfigCheckerWarningMsgBox"));
  // The warnings name robots and maps.
  KxQ::showAsPlainText(&box);
  QPushButton *ok = box.addButton(FWEConfigChecker::tr("OK"), QMessageBox::AcceptRole);
  box.setDefaultButton(ok);
  box.setEscapeButton(ok);
  box.exec();
}
} // namespace

FWEConfigChecker::FWEConfigChecker(int robotId, QObject *parent, const char *name)
    : QObject(parent), myRobotId(robotId)
{
  setObjectName(QString::fromUtf8(name != nullptr ? name : ""));
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
  if (KXQ_ASSERT_TEXT(toolkit != NULL, "toolkit != NULL", UNIT) &&
      toolkit->connectInitialized(this, SLOT(handleToolkitInitialized()), nullptr))
    connectToToolkit(robotId);
  QMainWindow *mainWindow = FWEMainWindowServices::existingWindow();
  if (mainWindow != nullptr)
    connect(mainWindow, SIGNAL(replacingRobotId(int, int)), this, SLOT(replaceRobotId(int, int)));
}

FWEConfigChecker::~FWEConfigChecker()
{
  qDebug("FWEConfigChecker::~FWEConfigChecker() robot %i", myRobotId);
  detach();
}

void FWEConfigChecker::detach()
{
  if (!myTransferMgrPtr.isNull())
    disconnect(myTransferMgrPtr.data(), nullptr, this, nullptr);
  if (!myConfigDataPtr.isNull())
    disconnect(myConfigDataPtr.data(), nullptr, this, nullptr);
  myTransferMgrPtr = nullptr;
  myConfigDataPtr = nullptr;
}

QString FWEConfigChecker::configMapName()
{
  return myConfigMapName;
}

int FWEConfigChecker::robotId()
{
  return myRobotId;
}

bool FWEConfigChecker::hasMapParam()
{
  return findMapParamIndex().isValid();
}

QString FWEConfigChecker::normalizedFileName(const QString &fileName)
{
  // The robot's own separator counts as one too, also as the leading one.
  QString name = fileName;
  name.replace(QDir::separator(), QLatin1Char('/'));
  name.replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (name.startsWith(QLatin1Char('/')))
    name.remove(0, 1);
  return name;
}

bool FWEConfigChecker::isConfigMap(const QString &fileName)
{
  if (myConfigDataPtr.isNull() || myConfigMapName.isEmpty())
    return false;
  return normalizedFileName(fileName).compare(myConfigMapName, Qt::CaseInsensitive) == 0;
}

bool FWEConfigChecker::isFilesSectionEditable()
{
  if (myConfigDataPtr.isNull())
    return false;
  return myConfigDataPtr->isSectionEditable(QStringLiteral("Files"));
}

bool FWEConfigChecker::connectInitialized(QObject *receiver, const char *slot)
{
  if (!myIsInitialized && receiver != nullptr && slot != nullptr)
    connect(this, SIGNAL(initialized(int)), receiver, slot);
  return myIsInitialized;
}

void FWEConfigChecker::updateConfigMapName(const QString &mapName)
{
  if (mapName == myConfigMapName && mapName.isNull() == myConfigMapName.isNull())
    return;
  QString name = mapName;
  if (!name.isNull())
    name.replace(QDir::separator(), QLatin1Char('/'));
  myConfigMapName = name;
  emit configMapNameChanged(myConfigMapName);
}

void FWEConfigChecker::setConfigMapNameFromIndex(const QModelIndex &index)
{
  QString name = myConfigMapName;
  if (index.isValid())
    name = index.data(Qt::DisplayRole).toString();
  if (name != myConfigMapName)
  {
    myConfigMapName = name;
    emit configMapNameChanged(myConfigMapName);
  }
}

void FWEConfigChecker::refreshConfigMapName()
{
  setConfigMapNameFromIndex(findMapParamIndex());
}

QModelIndex FWEConfigChecker::findMapParamIndex()
{
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(myRobotId);
  if (toolkit == nullptr || !toolkit->isConnected())
    return QModelIndex();
  if (myConfigDataPtr.isNull())
  {
    updateConfigMapName(QString());
    return QModelIndex();
  }
  const QModelIndex section = myConfigDataPtr->findSectionIndex(QStringLiteral("Files"), 1);
  const QModelIndex param = section.isValid()
                                ? myConfigDataPtr->findChildIndex(QStringLiteral("Map"), section)
                                : QModelIndex();
  const QModelIndex value =
      param.isValid() ? param.sibling(param.row(), KxQArgModel::VALUE_COLUMN) : QModelIndex();
  if (value.isValid())
  {
    qDebug("FWEConfigChecker::findMapParamIndex() %s = %s",
           checkerText(param.data().toString()).constData(),
           checkerText(value.data().toString()).constData());
    return value;
  }
  updateConfigMapName(QString());
  updateConfigMapNameFromMapData();
  return QModelIndex();
}

void FWEConfigChecker::updateConfigMapNameFromMapData()
{
  if (!myIsInitialized || myRobotId == 0)
    updateConfigMapName(QString());
  if (myConfigDataPtr.isNull())
    return;
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(myConfigDataPtr->robotId());
  KxQMapData *mapData = toolkit != nullptr ? toolkit->getMapData() : nullptr;
  if (mapData != nullptr && !mapData->mapId().isEmpty())
    updateConfigMapName(mapData->mapId());
}

void FWEConfigChecker::connectToToolkit(int robotId)
{
  detach();
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
  if (toolkit != nullptr && toolkit->isConnected())
  {
    connect(toolkit, &KxQRobotToolkit::aboutToShutdown, this,
            &FWEConfigChecker::handleAboutToShutdown, Qt::UniqueConnection);
    myTransferMgrPtr = toolkit->getFileTransferMgr();
    myConfigDataPtr =
        toolkit->isCentralServer() ? toolkit->getServerConfigData() : toolkit->getConfigData();
    if (!myConfigDataPtr.isNull() && !findMapParamIndex().isValid() &&
        toolkit->parentRobotId() != 0)
      myConfigDataPtr = toolkit->getServerConfigData();
  }
  refreshConfigMapName();
  if (!myConfigDataPtr.isNull())
  {
    connect(myConfigDataPtr.data(), &KxQConfigData::configChanged, this,
            &FWEConfigChecker::handleConfigChanged);
    connect(myConfigDataPtr.data(), &KxQConfigData::saveSuccess, this,
            &FWEConfigChecker::handleConfigSaveSuccess);
    connect(myConfigDataPtr.data(), &KxQConfigData::saveFailure, this,
            &FWEConfigChecker::handleConfigSaveFailure);
  }
  if (!myTransferMgrPtr.isNull())
    connect(myTransferMgrPtr.data(), &KxQFileTransferMgr::transferComplete, this,
            &FWEConfigChecker::handleTransferComplete);
  if (!myConfigDataPtr.isNull() && !myIsInitialized)
  {
    myIsInitialized = true;
    emit initialized(myRobotId);
  }
}

bool FWEConfigChecker::checkFilesSectionEditable()
{
  if (isFilesSectionEditable())
    return true;
  KxQEnv *env = KxQEnv::getIt();
  const QString central = env->centralServerName();
  const QString owner =
      myConfigDataPtr.isNull() ? QString() : env->robotName(myConfigDataPtr->robotId());
  KxQOptionalMessageBox::information(
      QStringLiteral("/ineditableConfigFilesSection"), FWEMainWindowServices::existingWindow(),
      env->appName(),
      tr("Robot %1 is using the %2's map.  If you wish to have the robot use this map, then "
         "either save the file on the %3, or ask your robot administrator to modify the robot's "
         "start-up configuration.")
          .arg(owner, central, central),
      tr("OK"), QString(), QString(), 0, -1, Qt::PlainText);
  return false;
}

bool FWEConfigChecker::checkChangeConfig(const QString &fileName, const QString &leadText)
{
  if (myTransferMgrPtr.isNull())
  {
    qDebug("FWEConfigChecker::checkChangeConfig() no file transfer manager");
    return false;
  }
  if (!findMapParamIndex().isValid())
  {
    qDebug("FWEConfigChecker::checkChangeConfig() no map param to check");
    return false;
  }
  if (myConfigDataPtr.isNull() || !myConfigDataPtr->isActionAvailable(KxQConfigData::ACTION_SAVE))
  {
    qDebug("FWEConfigChecker::checkChangeConfig() cannot save config");
    return false;
  }
  if (!checkFilesSectionEditable())
    return false;
  const QString candidate = normalizedFileName(fileName);
  if (!myConfigMapName.isEmpty() && myConfigMapName.compare(candidate, Qt::CaseInsensitive) == 0)
  {
    qDebug("FWEConfigChecker::checkChangeConfig() map is the same");
    return false;
  }
  KxQEnv *env = KxQEnv::getIt();
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(myRobotId);
  const QString robotName = env->robotName(myRobotId);
  const QString displayName =
      toolkit != nullptr ? toolkit->robotDisplayName(true) : tr("Robot %1").arg(robotName);
  FWEFileFormats *formats = FWEFileFormats::getIt();
  const bool isMapFile =
      candidate.endsWith(formats->extension(FWEFileFormats::MAP_FORMAT), Qt::CaseSensitive) ||
      (candidate.endsWith(formats->extension(FWEFileFormats::ZIPPED_MAP_FORMAT),
                          Qt::CaseSensitive) &&
       formats->isFileFormatSupported(FWEFileFormats::ZIPPED_MAP_FORMAT));
  if (!isMapFile)
  {
    KxQOptionalMessageBox::warning(
        QStringLiteral("/InvalidMapExtension"), FWEMainWindowServices::existingWindow(),
        env->appName(),
        tr("%1 does not end in a valid map file extension (e.g. .map).  It cannot be set as the "
           "current map on %2.")
            .arg(candidate, robotName),
        tr("OK"), QString(), QString(), 0, -1, Qt::PlainText);
    return false;
  }
  const QString situation =
      myConfigMapName.isEmpty()
          ? tr("%1 does not have a map.").arg(displayName)
          : tr("%1 is currently using map\n%2.").arg(displayName, myConfigMapName);
  QMessageBox box(QMessageBox::Question, env->appName(),
                  tr("%1%2\n\nModify the configuration to use this\nmap (%3) instead?\n")
                      .arg(leadText, situation, candidate),
                  QMessageBox::NoButton, FWEMainWindowServices::existingWindow());
  box.setObjectName(QStringLiteral("FWEConfigCheckerChangeMsgBox"));
  KxQ::showAsPlainText(&box);
  const auto [yes, no] = KxQMessageBox::addYesNoButtons(box);
  box.setDefaultButton(no);
  box.setEscapeButton(no);
  box.exec();
  if (myConfigDataPtr.isNull())
  {
    qDebug("FWEConfigChecker::checkChangeConfig() connection closed while message box displayed");
    return false;
  }
  if (box.clickedButton() != yes)
  {
    qDebug("FWEConfigChecker::checkChangeConfig() config not changed");
    return false;
  }
  KxQClientConfigData *config = myConfigDataPtr.data();
  config->lockConfig("FWEConfigChecker::checkChangeConfig()");
  const QModelIndex index = findMapParamIndex();
  if (!KXQ_ASSERT_TEXT(index.isValid(), "mapParamIndex.isValid()", UNIT))
  {
    config->unlockConfig("FWEConfigChecker::checkChangeConfig()");
    return false;
  }
  qDebug("FWEConfigChecker::checkChangeConfig() old value %s",
         checkerText(index.data().toString()).constData());
  config->setData(index, candidate, Qt::EditRole);
  qDebug("FWEConfigChecker::checkChangeConfig() new value %s", checkerText(candidate).constData());
  config->unlockConfig("FWEConfigChecker::checkChangeConfig()");
  myIsSaveInProgress = true;
  if (config->save())
  {
    qDebug("FWEConfigChecker::checkChangeConfig() config saved");
    return true;
  }
  qWarning("FWEConfigChecker::checkChangeConfig() error saving config");
  handleConfigSaveFailure(QString(), QString());
  qDebug("FWEConfigChecker::checkChangeConfig() config not changed");
  return false;
}

void FWEConfigChecker::handleConfigSaveSuccess()
{
  if (myIsSaveInProgress)
  {
    myIsSaveInProgress = false;
    checkerStatus(tr("The robot's configuration was successfully updated and saved."));
  }
  refreshConfigMapName();
}

void FWEConfigChecker::handleConfigSaveFailure(QString paramName, QString extraInfo)
{
  qDebug("FWEConfigChecker::handleConfigSaveFailure() %s %s %i", checkerText(paramName).constData(),
         checkerText(extraInfo).constData(), int(myIsSaveInProgress));
  if (!myIsSaveInProgress)
    return;
  myIsSaveInProgress = false;
  QString detail;
  if (!paramName.isNull())
    detail = tr("Parameter %1 appeared to be in error.\n(%2)\n").arg(paramName, extraInfo);
  else if (!extraInfo.isNull())
    detail = tr("No specific parameter appeared to be in error.\n%1\n").arg(extraInfo);
  KxQEnv *env = KxQEnv::getIt();
  const QString owner = myConfigDataPtr.isNull() ? env->robotName(myRobotId)
                                                 : env->robotName(myConfigDataPtr->robotId());
  checkerWarning(tr("An error occurred while saving the configuration\non robot %1.\n\n%2")
                     .arg(owner, detail));
  refreshConfigMapName();
}

void FWEConfigChecker::handleTransferComplete(int transferId, int status)
{
  qDebug("FWEConfigChecker::handleTransferComplete() id = %i status = %i", transferId, status);
  if (myIsSaveInProgress)
  {
    qDebug("FWEConfigChecker::handleTransferComplete() config save in progress");
    return;
  }
  if (myTransferMgrPtr.isNull())
  {
    qDebug("FWEConfigChecker::handleTransferComplete() no file transfer manager");
    return;
  }
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(myRobotId);
  KxQRobotCommander *commander = toolkit != nullptr ? toolkit->getRobotCommander() : nullptr;
  if (!KXQ_ASSERT_TEXT((toolkit != NULL) && (commander != NULL),
                       "(toolkit != NULL) && (commander != NULL)", UNIT))
    return;
  KxQFileTransferJob *request = myTransferMgrPtr->findRequest(transferId);
  if (request == nullptr)
  {
    qDebug("FWEConfigChecker::handleTransferComplete() could not find transfer request");
    return;
  }
  // The manager reports success as 0 (its job state is SUCCEEDED then).
  const bool isSucceeded = status == 0;
  if (request->kind() == KxQFileTransferJob::GET_FILE || !isSucceeded)
  {
    if (!isSucceeded)
      qDebug("FWEConfigChecker::handleTransferComplete() unsuccessful transferStatus = %i", status);
    return;
  }
  const QString fileName = request->robotPath();
  qDebug("FWEConfigChecker::handleTransferComplete() checking config for uploaded file %s",
         checkerText(fileName).constData());
  if (!fileName.endsWith(FWEFileFormats::getIt()->extension(FWEFileFormats::MAP_FORMAT),
                         Qt::CaseSensitive))
    return;
  if (myConfigMapName.isEmpty() ||
      normalizedFileName(fileName).compare(myConfigMapName, Qt::CaseInsensitive) != 0)
  {
    qDebug("FWEConfigChecker::handleTransferComplete() checkChangeConfig will be called later, "
           "current = %s",
           checkerText(myConfigMapName).constData());
    return;
  }
  if (!myConfigDataPtr.isNull() &&
      !myConfigDataPtr->findSectionIndex(QStringLiteral("Files"), 1).isValid())
  {
    // The configuration is being downloaded again: decided once it is here.
    qDebug("FWEConfigChecker::handleTransferComplete() configuration not here yet");
    myPendingReloadFileName = fileName;
    return;
  }
  reloadForUploadedMap(fileName);
}

void FWEConfigChecker::reloadForUploadedMap(const QString &fileName)
{
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(myRobotId);
  KxQRobotCommander *commander = toolkit != nullptr ? toolkit->getRobotCommander() : nullptr;
  if (commander == nullptr)
    return;
  KxQEnv *env = KxQEnv::getIt();
  const QString robotName = env->robotName(myRobotId);
  const bool isCentral = toolkit->isCentralServer();
  const QString place = isCentral ? tr("%1 %2").arg(env->centralServerName(), robotName)
                                  : tr("robot %1").arg(robotName);
  if (!myConfigDataPtr.isNull() && !isFilesSectionEditable())
    return;
  if (commander->isCommandAvailable(KxQRobotCommands::RELOAD_CONFIG))
  {
    commander->sendCommand(int(KxQRobotCommands::RELOAD_CONFIG));
    checkerStatus(tr("Reloaded the configuration on %1.").arg(place));
    return;
  }
  qWarning("FWEConfigChecker::handleTransferComplete() cannot reload config because command not "
           "available");
  if (isCentral)
    checkerWarning(tr("%1 is currently using map %2,\nbut you do not have permission to reload "
                      "the server's\nconfiguration.\n\nPlease see your robot administrator for "
                      "assistance.")
                       .arg(toolkit->robotDisplayName(true), fileName));
  else
    checkerWarning(tr("Robot %1 is currently using map %2,\nbut you do not have permission to "
                      "reload the robot's\nconfiguration.\n\nPlease see your robot administrator "
                      "for assistance.")
                       .arg(robotName, fileName));
}

void FWEConfigChecker::handleToolkitInitialized()
{
  KxQRobotToolkit *toolkit = qobject_cast<KxQRobotToolkit *>(sender());
  if (!KXQ_ASSERT_TEXT(toolkit != NULL, "toolkit != NULL", UNIT))
    return;
  connectToToolkit(toolkit->robotId());
}

void FWEConfigChecker::handleConfigChanged()
{
  if (myIsSaveInProgress)
    return;
  KxQConfigData *config = qobject_cast<KxQConfigData *>(sender());
  if (!KXQ_ASSERT_TEXT(config != NULL, "configData != NULL", UNIT))
    return;
  qDebug("FWEConfigChecker::handleConfigChanged() copying server to user");
  refreshConfigMapName();
  if (myPendingReloadFileName.isEmpty() ||
      !config->findSectionIndex(QStringLiteral("Files"), 1).isValid())
    return;
  const QString fileName = myPendingReloadFileName;
  myPendingReloadFileName.clear();
  if (!myConfigMapName.isEmpty() &&
      normalizedFileName(fileName).compare(myConfigMapName, Qt::CaseInsensitive) == 0)
    reloadForUploadedMap(fileName);
}

void FWEConfigChecker::handleAboutToShutdown(int robotId)
{
  if (!KXQ_ASSERT_TEXT(myRobotId == robotId, "myRobotId == robotId", UNIT))
    return;
  qDebug("FWEConfigChecker::handleAboutToShutdown() robot %i", robotId);
  handleConnectionChanged(false);
}

void FWEConfigChecker::handleConnectionChanged(bool isConnected)
{
  if (isConnected)
    return;
  detach();
  refreshConfigMapName();
}

void FWEConfigChecker::replaceRobotId(int oldRobotId, int newRobotId)
{
  if (oldRobotId != myRobotId)
    return;
  qDebug("FWEConfigChecker::replaceRobotId() old = %i new = %i", oldRobotId, newRobotId);
  if (oldRobotId != 0)
  {
    detach();
    myConfigMapName = QStringLiteral("");
    myIsSaveInProgress = false;
    KxQRobotToolkit *old = KxQRobotToolkit::getIt(oldRobotId);
    if (old != nullptr)
      disconnect(old, nullptr, this, nullptr);
  }
  myRobotId = newRobotId;
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(newRobotId);
  if (KXQ_ASSERT_TEXT(toolkit != NULL, "toolkit != NULL", UNIT) &&
      toolkit->connectInitialized(this, SLOT(handleToolkitInitialized()), nullptr))
    connectToToolkit(newRobotId);
}
