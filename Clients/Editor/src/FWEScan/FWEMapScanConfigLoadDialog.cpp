#include "FWEScan/FWEMapScanConfigLoadDialog.h"

#include "FWEConfig/FWEConfigManager.h"
#include "FWEScan/FWEMapScanner.h"
#include "FWEScan/FWEMapScannerUserPrefs.h"
#include "KxQClient/KxQClientConfigData.h"
#include "KxQCore/KxQPlainText.h"
#include "KxQRobot/KxQDirData.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQDirDialog.h"
#include "KxQGui/KxQPushButton.h"
#include "KxQGui/KxQPushButtonBar.h"
#include "KxQGui/KxQRadioButton.h"
#include "KxQGui/KxQModalGuard.h"
#include "KxQRobot/KxQConfigData.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include <QApplication>
#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QToolButton>

namespace
{
const char *UNIT = "src/FWEMap/FWEMapScanConfigLoadDialog";

FWEMapScannerUserPrefs *configDialogPrefs()
{
  return FWEMapScanner::getIt()->userPrefs();
}

/// A warning box whose text is shown as it is, never as markup.
void showPlainWarning(QWidget *parent, const QString &text)
{
  QMessageBox box(QMessageBox::Warning, KxQEnv::getIt()->appName(), text, QMessageBox::NoButton,
                  parent);
  KxQ::showAsPlainText(&box);
  box.addButton(QObject::tr("OK"), QMessageBox::AcceptRole);
  KxQModalGuard::exec(box, parent);
}
} // namespace

FWEMapScanConfigLoadDialog::FWEMapScanConfigLoadDialog(
    const QString &scanRobotName, const QString &scanFileName, const QStringList &requiredSections,
    const QString &title, QWidget *parent, const char *name, bool isModal, Qt::WindowFlags flags)
    : QDialog(parent, flags), myScanRobotName(scanRobotName), myScanFileName(scanFileName),
      myRequiredSections(requiredSections), myIsShowLoadErrors(true), myIsWaitCursor(false),
      myDataType(-1), myScanRobotRadioButton(nullptr), myOtherRobotRadioButton(nullptr),
      mySavedFileRadioButton(nullptr), mySelectRobotButton(nullptr), mySelectFileButton(nullptr),
      myOkButton(nullptr), myCancelButton(nullptr), myMoreInfoButton(nullptr)
{
  setObjectName(QString::fromLatin1(name != nullptr ? name : "FWEMapScanConfigLoadDialog"));
  setModal(isModal);
  setWindowTitle(title);
  setSizeGripEnabled(true);
  QGridLayout *grid = new QGridLayout(this);
  grid->setVerticalSpacing(6);
  grid->setColumnMinimumWidth(1, 25);

  // The file name is shown inside markup: escaped, it reads literally.
  myExplanation =
      tr("<p><nobr>The scan file %1 contains extra information</nobr> that requires                "
         "          special processing.  To fully process the scan, %2 needs the robot "
         "configuration.  (This should                                                         "
         "                                                     usually be the configuration from "
         "the robot that created the scan file.)</p>                         <p>Please choose a "
         "robot configuration:</p>")
          .arg(myScanFileName.toHtmlEscaped(), KxQEnv::getIt()->appName().toHtmlEscaped());
  QLabel *explanation = new QLabel(myExplanation, this);
  explanation->setTextFormat(Qt::RichText);
  explanation->setWordWrap(true);
  grid->addWidget(explanation, 0, 0, 1, 3);

  int e = 1;
  if (!myScanRobotName.isEmpty())
  {
    KxQConfigData *data = robotConfigData(KxQEnv::getIt()->findRobotId(myScanRobotName));
    if (isConfigDataValid(data, myRequiredSections))
    {
      setConfigSource(DEFAULT_ROBOT_CONFIG_DATA, myScanRobotName, data);
      updateOkButton();
      myScanRobotRadioButton = new KxQRadioButton(
          tr("Use %1's configuration.  (Recommended.)").arg(myScanRobotName), this);
      grid->addWidget(myScanRobotRadioButton, 1, 1, 1, 2);
      connect(myScanRobotRadioButton, &QAbstractButton::toggled, this,
              &FWEMapScanConfigLoadDialog::handleDefaultRobotRadioButtonToggled);
    }
    else
    {
      QHBoxLayout *row = new QHBoxLayout();
      row->setContentsMargins(0, 0, 0, 0);
      row->setSpacing(2);
      QLabel *missing = new QLabel(tr("%1's configuration does not contain the required sections.")
                                       .arg(robotDisplayName(myScanRobotName)),
                                   this);
      KxQ::showAsPlainText(missing);
      missing->setWordWrap(true);
      row->addWidget(missing, 2);
      QToolButton *more = new QToolButton(this);
      more->setText(tr("?"));
      more->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
      more->setToolTip(tr("Display more information about the required configuration sections"));
      connect(more, &QToolButton::clicked, this,
              &FWEMapScanConfigLoadDialog::handleMoreInvalidInfoButtonClicked);
      row->addWidget(more);
      grid->addLayout(row, 1, 0, 1, 3);
      myMoreInfoButton = more;
    }
    grid->setRowMinimumHeight(2, 6);
    e = 3;
  }

  myOtherRobotRadioButton =
      new KxQRadioButton(tr("Use the configuration from another robot."), this);
  grid->addWidget(myOtherRobotRadioButton, e, 1, 1, 2);
  connect(myOtherRobotRadioButton, &QAbstractButton::toggled, this,
          &FWEMapScanConfigLoadDialog::handleOtherRobotRadioButtonToggled);
  mySelectRobotButton = new KxQPushButton(tr("Select Robot..."), this);
  mySelectRobotButton->setEnabled(false);
  grid->addWidget(mySelectRobotButton, e + 1, 2, 1, 2);
  grid->setRowMinimumHeight(e + 2, 6);

  mySavedFileRadioButton =
      new KxQRadioButton(tr("Load the robot configuration from a saved file."), this);
  grid->addWidget(mySavedFileRadioButton, e + 3, 1, 1, 2);
  connect(mySavedFileRadioButton, &QAbstractButton::toggled, this,
          &FWEMapScanConfigLoadDialog::handleSavedFileRadioButtonToggled);
  mySelectFileButton = new KxQPushButton(tr("Select File..."), this);
  mySelectFileButton->setEnabled(false);
  connect(mySelectFileButton, &QAbstractButton::clicked, this,
          &FWEMapScanConfigLoadDialog::handleSelectFileButtonClicked);
  grid->addWidget(mySelectFileButton, e + 4, 2, 1, 2);
  grid->setRowMinimumHeight(e + 5, 6);
  grid->setRowStretch(e + 5, 3);

  KxQPushButtonBar *bar = new KxQPushButtonBar(this, nullptr, true);
  myOkButton = new KxQPushButton(tr("&OK"), bar);
  myOkButton->setDefault(true);
  myOkButton->setEnabled(false);
  connect(myOkButton, &QAbstractButton::clicked, this, &FWEMapScanConfigLoadDialog::accept);
  myCancelButton = new KxQPushButton(tr("&Cancel"), bar);
  connect(myCancelButton, &QAbstractButton::clicked, this, &FWEMapScanConfigLoadDialog::reject);
  grid->addWidget(bar, e + 6, 2);

  // The choice remembered from the last time.
  FWEMapScannerUserPrefs *prefs = configDialogPrefs();
  const int rememberedType = prefs != nullptr ? prefs->getConfigDataType() : -1;
  const QString rememberedRobot = prefs != nullptr ? prefs->getConfigRobotName() : QString();
  const QString rememberedFile = prefs != nullptr ? prefs->getConfigFileName() : QString();
  setOtherRobotName(QString());
  if (rememberedFile.isEmpty() || !loadConfigFile(rememberedFile, false))
    setSavedFilePath(QString());
  else
    setSavedFilePath(rememberedFile);
  if (rememberedType == OTHER_ROBOT_CONFIG_DATA)
  {
    myOtherRobotRadioButton->setChecked(true);
    const int id = rememberedRobot.isEmpty() ? 0 : KxQEnv::getIt()->findRobotId(rememberedRobot);
    KxQRobotToolkit *toolkit = id != 0 ? KxQRobotToolkit::getIt(id) : nullptr;
    if (toolkit != nullptr && toolkit->isConnected())
    {
      KxQConfigData *data = robotConfigData(id);
      if (isConfigDataValid(data, myRequiredSections))
      {
        setConfigSource(OTHER_ROBOT_CONFIG_DATA, rememberedRobot, data);
        setOtherRobotName(rememberedRobot);
        updateOkButton();
      }
    }
  }
  else if (rememberedType == SAVED_FILE_CONFIG_DATA)
    mySavedFileRadioButton->setChecked(true);
  if (myScanRobotRadioButton != nullptr)
    myScanRobotRadioButton->setChecked(true);
}

FWEMapScanConfigLoadDialog::~FWEMapScanConfigLoadDialog()
{
  if (myIsWaitCursor)
    QApplication::restoreOverrideCursor();
  FWEConfigManager *manager = FWEConfigManager::getIt();
  for (int t = 0; t < CONFIG_DATA_COUNT; ++t)
  {
    mySourceNames[t].clear();
    if (!myConfigData[t].isNull())
      manager->remListener(myConfigData[t].data(), this);
  }
}

void FWEMapScanConfigLoadDialog::setRobotsMenu(QMenu *menu, QObject *robotServerActions)
{
  if (mySelectRobotButton != nullptr)
    mySelectRobotButton->setMenu(menu);
  if (robotServerActions != nullptr)
    connect(robotServerActions, SIGNAL(robotConfigSelected(int)), this,
            SLOT(handleRobotConfigSelected(int)), Qt::UniqueConnection);
}

QString FWEMapScanConfigLoadDialog::explanationText() const
{
  return myExplanation;
}

void FWEMapScanConfigLoadDialog::setConfigSource(int type, const QString &name, KxQConfigData *data)
{
  FWEConfigManager *manager = FWEConfigManager::getIt();
  KxQConfigData *old = myConfigData[type].data();
  if (old != data)
  {
    // The new one first, so that a data held twice never loses its last
    // listener in between.
    if (data != nullptr)
      manager->addListener(data, this);
    if (old != nullptr)
      manager->remListener(old, this);
  }
  myConfigData[type] = data;
  mySourceNames[type] = name;
}

void FWEMapScanConfigLoadDialog::accept()
{
  QDialog::accept();
}

void FWEMapScanConfigLoadDialog::reject()
{
  QDialog::reject();
}

KxQConfigData *FWEMapScanConfigLoadDialog::currentConfigData()
{
  if (myDataType < 0 || myDataType >= CONFIG_DATA_COUNT)
    return nullptr;
  return myConfigData[myDataType].data();
}

QString FWEMapScanConfigLoadDialog::sourceName(int t)
{
  if (!KXQ_ASSERT_TEXT((t >= 0) && (t < CONFIG_DATA_COUNT), "(t >= 0) && (t < CONFIG_DATA_COUNT)",
                       UNIT))
    return QString();
  return mySourceNames[t];
}

void FWEMapScanConfigLoadDialog::setOtherRobotName(const QString &robotName)
{
  if (!KXQ_ASSERT_TEXT(myOtherRobotRadioButton != nullptr, "myOtherRobotRadioButton != NULL", UNIT))
    return;
  if (robotName.isEmpty())
  {
    myOtherRobotRadioButton->setText(myScanRobotRadioButton != nullptr
                                         ? tr("Use the configuration from another robot.")
                                         : tr("Use the configuration from a selected robot."));
    return;
  }
  myOtherRobotRadioButton->setText(tr("Use the configuration from robot %1.").arg(robotName));
  if (FWEMapScannerUserPrefs *prefs = configDialogPrefs())
    prefs->setConfigRobotName(robotName);
}

void FWEMapScanConfigLoadDialog::setSavedFilePath(const QString &filePath)
{
  if (!KXQ_ASSERT_TEXT(mySavedFileRadioButton != nullptr, "mySavedFileRadioButton != NULL", UNIT))
    return;
  if (filePath.isEmpty())
    mySavedFileRadioButton->setText(tr("Load the robot configuration from a saved file."));
  else
    mySavedFileRadioButton->setText(
        tr("Load the configuration from file %1.").arg(KxQ::pathFileName(filePath)));
  if (FWEMapScannerUserPrefs *prefs = configDialogPrefs())
    prefs->setConfigFileName(filePath);
}

QString FWEMapScanConfigLoadDialog::robotDisplayName(const QString &robotName)
{
  const int id = robotName.isEmpty() ? 0 : KxQEnv::getIt()->findRobotId(robotName);
  if (KxQRobotToolkit *toolkit = id != 0 ? KxQRobotToolkit::getIt(id) : nullptr)
    return toolkit->robotDisplayName();
  return robotName;
}

bool FWEMapScanConfigLoadDialog::isScanRobotConfigMissing()
{
  return myScanRobotRadioButton == nullptr;
}

bool FWEMapScanConfigLoadDialog::isConfigDataValid(KxQConfigData *configData,
                                                   const QStringList &requiredSections)
{
  if (configData == nullptr)
    return false;
  bool isValid = true;
  configData->lock();
  for (const QString &section : requiredSections)
    if (!configData->findSectionIndex(section, 0).isValid())
    {
      qDebug("FWEEditScanWindow::isConfigDataValid() missing section %s", qPrintable(section));
      isValid = false;
    }
  configData->unlock();
  return isValid;
}

void FWEMapScanConfigLoadDialog::showInvalidConfigMessage(KxQConfigData *configData,
                                                          const QStringList &requiredSections,
                                                          bool isOfferAnother)
{
  QString who;
  QString advice = tr("Please choose another configuration file.");
  const int robotId = configData != nullptr ? configData->robotId() : 0;
  if (robotId > 0)
  {
    KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
    who = toolkit != nullptr ? toolkit->robotDisplayName()
                             : KxQEnv::getIt()->robotDisplayName(robotId);
    advice = tr("Please choose another robot configuration.");
  }
  if (!isOfferAnother)
    advice.clear();
  const QString headline =
      who.isEmpty() ? tr("The selected configuration cannot be used to process the scan file.")
                    : tr("%1's configuration cannot be used to process the scan file.").arg(who);
  QString text;
  if (requiredSections.isEmpty())
    text = tr("%1\n\n%2").arg(headline, advice);
  else if (configData != nullptr)
  {
    QString list;
    configData->lock();
    for (const QString &section : requiredSections)
      if (!configData->findSectionIndex(section, 0).isValid())
        list += QStringLiteral("        ") + section + QLatin1Char('\n');
    configData->unlock();
    text = tr("%1\n\nThe following sections are required but are not contained in the "
              "configuration:\n%2\n%3")
               .arg(headline, list, advice);
  }
  else
    text = tr("%1\n\nThe configuration data was not loaded.").arg(headline);
  showPlainWarning(this, text);
}

void FWEMapScanConfigLoadDialog::selectConfigDataType(int type)
{
  if (type == myDataType)
    return;
  myDataType = type;
  if (FWEMapScannerUserPrefs *prefs = configDialogPrefs())
    prefs->setConfigDataType((type >= 0 && type < CONFIG_DATA_COUNT) ? type : -1);
  updateOkButton();
}

void FWEMapScanConfigLoadDialog::updateOkButton()
{
  if (!KXQ_ASSERT_TEXT(myOkButton != nullptr, "myOkButton != NULL", UNIT))
    return;
  KxQConfigData *data = currentConfigData();
  myOkButton->setEnabled(data != nullptr && isConfigDataValid(data, myRequiredSections));
}

KxQConfigData *FWEMapScanConfigLoadDialog::robotConfigData(int robotId)
{
  if (robotId == 0)
    return nullptr;
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
  if (!KXQ_ASSERT_TEXT(toolkit != nullptr, "toolkit != NULL", UNIT))
    return nullptr;
  return toolkit->isCentralServer() ? toolkit->getServerConfigData() : toolkit->getConfigData();
}

KxQConfigData *FWEMapScanConfigLoadDialog::robotConfigDataByName(const QString &robotName)
{
  if (robotName.isEmpty())
    return nullptr;
  return robotConfigData(KxQEnv::getIt()->findRobotId(robotName));
}

void FWEMapScanConfigLoadDialog::handleDefaultRobotRadioButtonToggled(bool isOn)
{
  if (isOn)
    selectConfigDataType(DEFAULT_ROBOT_CONFIG_DATA);
}

void FWEMapScanConfigLoadDialog::handleOtherRobotRadioButtonToggled(bool isOn)
{
  mySelectRobotButton->setEnabled(isOn);
  if (isOn)
    selectConfigDataType(OTHER_ROBOT_CONFIG_DATA);
}

void FWEMapScanConfigLoadDialog::handleSavedFileRadioButtonToggled(bool isOn)
{
  mySelectFileButton->setEnabled(isOn);
  if (isOn)
    selectConfigDataType(SAVED_FILE_CONFIG_DATA);
}

void FWEMapScanConfigLoadDialog::handleRobotConfigSelected(int robotId)
{
  if (!KXQ_ASSERT_TEXT(myOtherRobotRadioButton != nullptr, "myOtherRobotRadioButton != NULL", UNIT))
    return;
  KxQConfigData *data = robotConfigData(robotId);
  if (data != nullptr && isConfigDataValid(data, myRequiredSections))
  {
    KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
    const QString name =
        toolkit != nullptr ? toolkit->robotName() : KxQEnv::getIt()->robotDisplayName(robotId);
    setConfigSource(OTHER_ROBOT_CONFIG_DATA, name, data);
    setOtherRobotName(name);
    updateOkButton();
    return;
  }
  if (data != nullptr)
    showInvalidConfigMessage(data, myRequiredSections, true);
  setConfigSource(OTHER_ROBOT_CONFIG_DATA, QString(), nullptr);
  setOtherRobotName(QString());
  updateOkButton();
}

void FWEMapScanConfigLoadDialog::handleSelectFileButtonClicked()
{
  FWEMapScannerUserPrefs *prefs = configDialogPrefs();
  const QString startDir = prefs != nullptr ? prefs->getConfigFilePathName() : QString();
  QPointer<KxQDirDialog> dialog =
      new KxQDirDialog(tr("%1 - Load Configuration").arg(KxQEnv::getIt()->appName()), 0, tr("Load"),
                       QString(), nullptr, this, "LoadConfigDirDialog", true);
  if (dialog->dirData() != nullptr && !startDir.isEmpty())
    dialog->dirData()->setPath(startDir);
  dialog->setMode(KxQDirDialog::MODE_EXISTING_NAME);
  dialog->setModal(true);
  dialog->exec();
  if (dialog.isNull())
    return;
  const QString path =
      dialog->result() == QDialog::Accepted ? dialog->selectedFilePathName() : QString();
  dialog->deleteLater();
  if (path.isEmpty())
  {
    qDebug("FWEMapScanConfigLoadDialog::handleSelectFileButtonClicked() user cancelled");
    return;
  }
  loadConfigFile(path, true);
  if (prefs != nullptr)
    prefs->setConfigFilePathName(KxQ::pathDirName(path));
}

bool FWEMapScanConfigLoadDialog::loadConfigFile(const QString &filePath, bool isShowError)
{
  if (filePath.isEmpty())
    return false;
  if (!isShowError)
    myIsShowLoadErrors = false;
  KxQConfigData *data = FWEConfigManager::getIt()->loadLocalFromFile(
      filePath, this, SLOT(handleAboutToLoadLocalFromFile(QString)),
      SLOT(handleLoadLocalFromFileComplete(bool, QString)));
  if (data != nullptr)
  {
    setConfigSource(SAVED_FILE_CONFIG_DATA, filePath, data);
    setSavedFilePath(filePath);
    updateOkButton();
    return true;
  }
  setConfigSource(SAVED_FILE_CONFIG_DATA, QString(), nullptr);
  setSavedFilePath(QString());
  updateOkButton();
  // A quiet load refused at once is over: later loads report again.
  myIsShowLoadErrors = true;
  if (isShowError)
    warnLoadFailed(filePath);
  return false;
}

void FWEMapScanConfigLoadDialog::warnLoadFailed(const QString &filePath)
{
  showPlainWarning(this, tr("An error occurred while reading the configuration from %1.  The "
                            "file may not be a valid configuration file.")
                             .arg(filePath));
}

void FWEMapScanConfigLoadDialog::handleAboutToLoadLocalFromFile(const QString &)
{
  if (!myIsWaitCursor)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  myIsWaitCursor = true;
}

void FWEMapScanConfigLoadDialog::handleLoadLocalFromFileComplete(bool isSuccess, const QString &)
{
  if (myIsWaitCursor)
    QApplication::restoreOverrideCursor();
  myIsWaitCursor = false;
  KxQConfigData *data = myConfigData[SAVED_FILE_CONFIG_DATA].data();
  if (!(isSuccess && isConfigDataValid(data, myRequiredSections)))
  {
    if (myIsShowLoadErrors)
    {
      if (isSuccess)
        showInvalidConfigMessage(data, myRequiredSections, true);
      else
        warnLoadFailed(mySourceNames[SAVED_FILE_CONFIG_DATA]);
    }
    setConfigSource(SAVED_FILE_CONFIG_DATA, QString(), nullptr);
    setSavedFilePath(QString());
    updateOkButton();
    myIsShowLoadErrors = true;
    handleSelectFileButtonClicked();
    return;
  }
  setSavedFilePath(mySourceNames[SAVED_FILE_CONFIG_DATA]);
  updateOkButton();
  myIsShowLoadErrors = true;
}

void FWEMapScanConfigLoadDialog::handleMoreInvalidInfoButtonClicked()
{
  KxQConfigData *scanConfigData = robotConfigDataByName(myScanRobotName);
  KXQ_ASSERT_TEXT(scanConfigData != nullptr, "scanConfigData != NULL", UNIT);
  if (!isConfigDataValid(scanConfigData, myRequiredSections))
    showInvalidConfigMessage(scanConfigData, myRequiredSections, false);
}
