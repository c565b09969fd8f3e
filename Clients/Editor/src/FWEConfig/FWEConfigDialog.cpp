#include "FWEConfig/FWEConfigDialog.h"

#include "FWECommand/FWECmdConfig.h"
#include "FWECommand/FWEUndoProxyModel.h"
#include "FWECommand/FWEUndoStack.h"
#include "KxQArgView/KxQConfigBox2.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPlainText.h"
#include "KxQGui/KxQApplication.h"
#include "KxQGui/KxQModalGuard.h"
#include "KxQGui/KxQCheckBox.h"
#include "KxQGui/KxQConfigSectionDialog.h"
#include "KxQGui/KxQConfigUserPrefs.h"
#include "KxQGui/KxQDirDialog.h"
#include "KxQGui/KxQMessageBox.h"
#include "KxQGui/KxQOptionalMessageBox.h"
#include "KxQGui/KxQPushButton.h"
#include "KxQGui/KxQPushButtonBar.h"
#include "KxQLocal/KxQLocalConfigData.h"
#include "KxQRobot/KxQConfigData.h"
#include "KxQRobot/KxQDirData.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>

namespace
{
const char *UNIT = "src/FWEConfig/FWEConfigDialog";

QString cfgdlgLastComponent(const QString &path)
{
  return QFileInfo(path).fileName();
}

QString cfgdlgAppName()
{
  return KxQEnv::getIt()->appName();
}
} // namespace

FWEConfigDialog::FWEConfigDialog(KxQConfigData *configData, QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
  setObjectName(QStringLiteral("FWEConfigDialog"));
  myPrefs = new KxQConfigUserPrefs(QStringLiteral("/configDialog"), true, this);
  myUndoStack = new FWEUndoStack(nullptr, this);
  myUndoProxyModel = new FWEUndoProxyModel(myUndoStack, this);

  QGridLayout *grid = new QGridLayout(this);
  grid->setContentsMargins(10, 10, 10, 10);
  grid->setSpacing(2);
  grid->setSizeConstraint(QLayout::SetNoConstraint);
  grid->setColumnStretch(1, 3);
  grid->setRowStretch(1, 3);
  grid->setColumnMinimumWidth(2, 10);
  myConfigBox = new KxQConfigBox2(QString(), 3, false, configData, myPrefs, myUndoProxyModel, this);
  grid->addWidget(myConfigBox, 0, 0, 1, 3);
  myExpertCheckBox = new KxQCheckBox(tr("Show Expert+ Parameters"), this);
  grid->addWidget(myExpertCheckBox, 0, 0, 1, 3, Qt::AlignRight | Qt::AlignTop);
  connect(myExpertCheckBox, &QCheckBox::toggled, this,
          &FWEConfigDialog::handleExpertCheckBoxToggled);

  KxQPushButtonBar *fileBar = new KxQPushButtonBar(this);
  fileBar->setContentsMargins(0, 0, 0, 0);
  myFileButton = new KxQPushButton(tr("&File Options"), fileBar->buttonBar());
  QMenu *menu = new QMenu(myFileButton);
  myLoadAction = menu->addAction(tr("Load configuration from file..."));
  mySaveAction = menu->addAction(tr("Save configuration to file..."));
  myFileButton->setMenu(menu);
  connect(menu, &QMenu::triggered, this, &FWEConfigDialog::handleFileTriggered,
          Qt::UniqueConnection);
  grid->addWidget(fileBar, 1, 0);

  KxQPushButtonBar *buttonBar = new KxQPushButtonBar(this);
  buttonBar->setContentsMargins(0, 0, 0, 0);
  myOkButton = new KxQPushButton(tr("&OK"), buttonBar->buttonBar());
  myOkButton->setDefault(true);
  myCancelButton = new KxQPushButton(tr("&Cancel"), buttonBar->buttonBar());
  myApplyButton = new KxQPushButton(tr("&Apply"), buttonBar->buttonBar());
  connect(myOkButton, &QPushButton::clicked, this, &FWEConfigDialog::handleOk);
  connect(myCancelButton, &QPushButton::clicked, this, &FWEConfigDialog::reject);
  connect(myApplyButton, &QPushButton::clicked, this, &FWEConfigDialog::handleApply);
  grid->addWidget(buttonBar, 1, 0, 1, 3, Qt::AlignRight);
  fileBar->setFixedHeight(fileBar->sizeHint().height());
  buttonBar->adjustSize();
  buttonBar->setFixedHeight(buttonBar->height());
  setSizeGripEnabled(true);
  setMinimumSize(600, 450);
  connect(myUndoStack, &FWEUndoStack::cleanChanged, this, &FWEConfigDialog::updateButtonsEnabled);

  updateButtonsEnabled();
  const QRect desktop = QGuiApplication::primaryScreen() != nullptr
                            ? QGuiApplication::primaryScreen()->availableGeometry()
                            : QRect(0, 0, 1280, 1024);
  const int width = qMin(qMax(myPrefs->getWidth(), 600), qMax(600, qRound(desktop.width() * 0.75)));
  const int height =
      qMin(qMax(myPrefs->getHeight(), 450), qMax(450, qRound(desktop.height() * 0.75)));
  resize(width, height);
  if (myPrefs->getX() != 0 || myPrefs->getY() != 0)
  {
    const int x = qMin(myPrefs->getX() > 29 ? myPrefs->getX() : 30, desktop.width() - width);
    const int y = qMin(myPrefs->getY() > 29 ? myPrefs->getY() : 30, desktop.height() - height);
    move(qMax(0, x), qMax(0, y));
  }
  myPrefs->setPriority(KxPriority::EXPERT);
  if (myPrefs->getSection(QString()).isEmpty())
    myPrefs->setSection(QString(), QStringLiteral("Light Analysis"));
  setConfigData(configData);
}

FWEConfigDialog::~FWEConfigDialog() = default;

KxQConfigData *FWEConfigDialog::configData() const
{
  return myConfigDataPtr.data();
}

void FWEConfigDialog::setConfigData(KxQConfigData *configData)
{
  if (!myConfigDataPtr.isNull())
    disconnect(myConfigDataPtr.data(), nullptr, this, nullptr);
  myConfigDataPtr = configData;
  myLocalFileName.clear();
  if (configData != nullptr)
  {
    configData->log();
    myIsSaving = false;
    connect(configData, &KxQConfigData::configChanged, this, &FWEConfigDialog::handleConfigChanged);
    connect(configData, &KxQConfigData::aboutToSave, this, &FWEConfigDialog::handleAboutToSave);
    connect(configData, &KxQConfigData::aboutToSaveToFile, this,
            &FWEConfigDialog::handleAboutToSaveToFile);
    connect(configData, &KxQConfigData::saveToFileComplete, this,
            &FWEConfigDialog::handleSaveToFileComplete);
    connect(configData, &KxQConfigData::aboutToLoadFromFile, this,
            &FWEConfigDialog::handleAboutToLoadFromFile);
    connect(configData, &KxQConfigData::loadFromFileComplete, this,
            &FWEConfigDialog::handleLoadFromFileComplete);
  }
  myFileButton->setEnabled(configData != nullptr);
  myConfigBox->setConfigData(configData);
  if (myPrefs->getSection().isEmpty() && configData != nullptr && configData->isInitialized())
    myConfigBox->selectSection(QStringLiteral("Light Analysis"));
  myExpertCheckBox->setChecked(myPrefs->isExtraPrioritySelected(QString()));
  auto *local = qobject_cast<KxQLocalConfigData *>(configData);
  if (configData != nullptr && configData->robotId() == 0 && local != nullptr)
  {
    connect(local, &KxQLocalConfigData::fileNameChanged, this,
            &FWEConfigDialog::handleLocalConfigFileNameChanged);
    myLocalFileName = local->fileName();
  }
  updateTitle(true);
  updateButtonsEnabled();
}

bool FWEConfigDialog::isModified()
{
  return myUndoStack != nullptr && !myUndoStack->isClean();
}

void FWEConfigDialog::show()
{
  if (!myConfigDataPtr.isNull() && myConfigDataPtr->isSaveInProgress())
  {
    myIsShowingWaitMessage = true;
    KxQOptionalMessageBox::information(
        QStringLiteral("/waitToEditConfigMsg"), this, cfgdlgAppName(),
        tr("Robot %1 has not yet updated its configuration with the previous changes.  It will do "
           "so once it becomes idle.\n\nYou may edit the configuration in the meantime, but it "
           "might be more difficult to correct any errors in the configuration.  Please proceed "
           "with caution.")
            .arg(KxQEnv::getIt()->robotName(myConfigDataPtr->robotId())),
        tr("OK"), QString(), QString(), 0, -1, Qt::PlainText);
    myIsShowingWaitMessage = false;
  }
  QDialog::show();
}

void FWEConfigDialog::showEvent(QShowEvent *event)
{
  setWidgetsEnabled(true);
  myIsSaving = false;
  unsetCursor();
  QDialog::showEvent(event);
}

void FWEConfigDialog::closeEvent(QCloseEvent *event)
{
  if (myIsShowingWaitMessage)
  {
    event->ignore();
    return;
  }
  rememberGeometry();
  QDialog::closeEvent(event);
}

void FWEConfigDialog::hideEvent(QHideEvent *event)
{
  if (myIsShowingWaitMessage)
    return;
  rememberGeometry();
  QDialog::hideEvent(event);
}

void FWEConfigDialog::done(int result)
{
  if (myIsShowingWaitMessage)
  {
    setResult(result);
    return;
  }
  QDialog::done(result);
}

void FWEConfigDialog::accept()
{
  QDialog::accept();
}

void FWEConfigDialog::rememberGeometry()
{
  myPrefs->setWidth(width());
  myPrefs->setHeight(height());
  myPrefs->setX(x());
  myPrefs->setY(y());
}

void FWEConfigDialog::handleApply()
{
  if (isModified())
    emit applied();
  myUndoStack->setClean();
}

void FWEConfigDialog::handleOk()
{
  handleApply();
  accept();
}

void FWEConfigDialog::reject()
{
  if (!KXQ_ASSERT_TEXT((myConfigBox != NULL) && (myConfigDataPtr),
                       "(myConfigBox != NULL) && (myConfigDataPtr)", UNIT))
  {
    QDialog::reject();
    return;
  }
  setWidgetsEnabled(true);
  if (!isModified())
  {
    QDialog::reject();
    return;
  }
  QMessageBox box(QMessageBox::Question, cfgdlgAppName(),
                  tr("The configuration has been modified.\n\nDo you want to save the changes?"),
                  QMessageBox::NoButton, this);
  box.setObjectName(QStringLiteral("FWEConfigDialogCancelMsgBox"));
  const auto [yes, no] = KxQMessageBox::addYesNoButtons(box);
  QPushButton *cancel = box.addButton(tr("Cancel"), QMessageBox::RejectRole);
  box.setDefaultButton(yes);
  box.setEscapeButton(cancel);
  KxQModalGuard::keepThroughQuit(&box);
  box.exec();
  if (box.clickedButton() == yes)
  {
    handleOk();
    return;
  }
  if (box.clickedButton() == no)
  {
    while (!myUndoStack->isClean() && myUndoStack->canUndo())
      myUndoStack->undo();
    QDialog::reject();
  }
}

void FWEConfigDialog::updateButtonsEnabled()
{
  updateTitle(false);
  myApplyButton->setEnabled(!myConfigDataPtr.isNull() && myConfigBox != nullptr && isModified());
  myOkButton->setEnabled(!myConfigDataPtr.isNull());
}

void FWEConfigDialog::setWidgetsEnabled(bool isEnabled)
{
  myOkButton->setEnabled(isEnabled && !myConfigDataPtr.isNull());
  myApplyButton->setEnabled(isEnabled && !myConfigDataPtr.isNull() && myConfigBox != nullptr);
  myFileButton->setEnabled(isEnabled);
}

void FWEConfigDialog::updateTitle(bool isFresh)
{
  QString title = isFresh ? QString() : windowTitle();
  if (!myLocalFileName.isEmpty())
    title =
        tr("%1 - Configuration [%2]").arg(cfgdlgAppName(), cfgdlgLastComponent(myLocalFileName));
  else if (title.isEmpty())
    title = tr("%1 - Configuration").arg(cfgdlgAppName());
  // The marker follows the edits.
  if (title.endsWith(QLatin1Char('*')))
    title.chop(1);
  if (isModified())
    title += QLatin1Char('*');
  setWindowTitle(title);
}

void FWEConfigDialog::handleExpertCheckBoxToggled(bool isOn)
{
  myPrefs->setExtraPrioritySelected(QString(), isOn);
  myConfigBox->handlePriorityCheckBoxToggled(isOn);
}

void FWEConfigDialog::handleFileTriggered(QAction *action)
{
  if (!KXQ_ASSERT_TEXT(myConfigBox != NULL, "myConfigBox != NULL", UNIT))
    return;
  if (action == myLoadAction)
    loadFromFile();
  else if (action == mySaveAction)
    saveToFile();
}

void FWEConfigDialog::loadFromFile()
{
  if (!KXQ_ASSERT_TEXT((myConfigBox != NULL) && (myConfigDataPtr),
                       "(myConfigBox != NULL) && (myConfigDataPtr)", UNIT))
    return;
  if (isModified())
  {
    QMessageBox box(QMessageBox::Warning, cfgdlgAppName(),
                    tr("The configuration data has been edited.\n\nLoading the data from a file "
                       "may overwrite\nyour changes.\n\nContinue to load the file?"),
                    QMessageBox::Yes | QMessageBox::No, KxQApplication::getMainWidget());
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    if (box.exec() != QMessageBox::Yes)
      return;
  }
  QPointer<KxQDirDialog> dialog =
      new KxQDirDialog(tr("%1 - Load Configuration").arg(cfgdlgAppName()), 0, tr("Load"), QString(),
                       nullptr, this, "LoadConfigDirDialog", true);
  if (dialog->dirData() != nullptr && !myPrefs->getPathName().isEmpty())
    dialog->dirData()->setPath(myPrefs->getPathName());
  dialog->setMode(KxQDirDialog::MODE_EXISTING_NAME);
  dialog->exec();
  if (dialog.isNull())
    return;
  const QString path =
      dialog->result() == QDialog::Accepted ? dialog->selectedFilePathName() : QString();
  dialog->deleteLater();
  if (path.isEmpty())
    return;
  if (!KXQ_ASSERT_TEXT(myConfigDataPtr, "myConfigDataPtr", UNIT))
    return;
  myPrefs->setPathName(KxQ::pathDirName(path));
  KxQConfigSectionDialog sections(tr("%1 - Load Sections").arg(cfgdlgAppName()), path, true,
                                  tr("Sections to load:"), tr("Continue to load file?"),
                                  myConfigDataPtr.data(), myPrefs,
                                  QStringLiteral("/sectionsToLoad"),
                                  myConfigDataPtr->sectionNames(QString()), QStringList(), this);
  const int result = sections.exec();
  if (result == KxQConfigSectionDialog::RESULT_CANCELLED || myConfigDataPtr.isNull())
    return;
  myUndoStack->push(new FWECmdConfigLoad(myConfigDataPtr.data(), path,
                                         result == KxQConfigSectionDialog::RESULT_WHOLE_FILE,
                                         sections.selectedSections()));
}

void FWEConfigDialog::saveToFile()
{
  if (!KXQ_ASSERT_TEXT((myConfigBox != NULL) && (myConfigDataPtr),
                       "(myConfigBox != NULL) && (myConfigDataPtr)", UNIT))
    return;
  const QString path = chooseSaveFileName();
  if (path.isEmpty() || myConfigDataPtr.isNull())
    return;
  myPrefs->setPathName(KxQ::pathDirName(path));
  KxQConfigSectionDialog sections(tr("%1 - Save Sections").arg(cfgdlgAppName()), path, false,
                                  tr("Sections to save:"), tr("Continue to save file?"),
                                  myConfigDataPtr.data(), myPrefs,
                                  QStringLiteral("/sectionsToSave"),
                                  myConfigDataPtr->sectionNames(QString()), QStringList(), this);
  const int result = sections.exec();
  if (myConfigDataPtr.isNull())
    return;
  if (result == KxQConfigSectionDialog::RESULT_WHOLE_FILE)
    myConfigDataPtr->saveToFile(path);
  else if (result == KxQConfigSectionDialog::RESULT_SECTIONS)
  {
    const QStringList chosen = sections.selectedSections();
    myConfigDataPtr->saveToFile(path, &chosen, 0, 5);
  }
}

QString FWEConfigDialog::chooseSaveFileName()
{
  for (;;)
  {
    QPointer<KxQDirDialog> dialog =
        new KxQDirDialog(tr("%1 - Save Configuration").arg(cfgdlgAppName()), 0, tr("Save"),
                         QString(), nullptr, this, "SaveConfigDirDialog", true);
    if (dialog->dirData() != nullptr && !myPrefs->getPathName().isEmpty())
      dialog->dirData()->setPath(myPrefs->getPathName());
    dialog->setMode(KxQDirDialog::MODE_ANY_NAME);
    dialog->exec();
    if (dialog.isNull())
      return QString();
    const QString path =
        dialog->result() == QDialog::Accepted ? dialog->selectedFilePathName() : QString();
    dialog->deleteLater();
    if (path.isEmpty())
      return QString();
    myPrefs->setPathName(KxQ::pathDirName(path));
    if (!QFileInfo::exists(path))
      return path;
    QMessageBox box(QMessageBox::Warning, tr("%1 - File Exists").arg(cfgdlgAppName()),
                    tr("%1 already exists.\n\nOverwrite the file?\n").arg(path),
                    QMessageBox::Yes | QMessageBox::No, KxQApplication::getMainWidget());
    KxQ::showAsPlainText(&box);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    if (box.exec() == QMessageBox::Yes)
      return path;
  }
}

void FWEConfigDialog::handleAboutToSave()
{
  myIsSaving = true;
  setCursor(Qt::BusyCursor);
  setWidgetsEnabled(false);
  if (!myLocalFileName.isEmpty())
    showStatusMessage(
        tr("Saving configuration to file %1...").arg(cfgdlgLastComponent(myLocalFileName)));
  if (myConfigDataPtr.isNull())
    return;
  disconnect(myConfigDataPtr.data(), &KxQConfigData::saveSuccess, this,
             &FWEConfigDialog::handleSaveSuccess);
  disconnect(myConfigDataPtr.data(), &KxQConfigData::saveFailure, this,
             &FWEConfigDialog::handleSaveFailure);
  connect(myConfigDataPtr.data(), &KxQConfigData::saveSuccess, this,
          &FWEConfigDialog::handleSaveSuccess);
  connect(myConfigDataPtr.data(), &KxQConfigData::saveFailure, this,
          &FWEConfigDialog::handleSaveFailure);
}

void FWEConfigDialog::handleSaveSuccess()
{
  myIsSaving = false;
  unsetCursor();
  setWidgetsEnabled(true);
  showStatusMessage(QString());
}

void FWEConfigDialog::handleSaveFailure(const QString &paramName, const QString &extraInfo)
{
  qDebug("FWEConfigDialog::handleSaveFailure(%s, %s)", qPrintable(paramName),
         qPrintable(extraInfo));
  if (myIsSaving)
  {
    myIsSaving = false;
    show();
  }
  unsetCursor();
  setWidgetsEnabled(true);
}

void FWEConfigDialog::handleAboutToSaveToFile(const QString &fileName)
{
  setCursor(Qt::BusyCursor);
  setWidgetsEnabled(false);
  showStatusMessage(tr("Saving configuration to %1...").arg(fileName));
}

void FWEConfigDialog::handleSaveToFileComplete(bool isSuccess, const QString &extraInfo)
{
  unsetCursor();
  setWidgetsEnabled(true);
  if (isSuccess)
  {
    fileActionCompleted();
    return;
  }
  QMessageBox box(QMessageBox::Warning, cfgdlgAppName(),
                  tr("Error saving file.\n%1\n\nPlease try again.").arg(extraInfo), QMessageBox::Ok,
                  KxQApplication::getMainWidget());
  // The reason may name the file.
  KxQ::showAsPlainText(&box);
  box.exec();
}

void FWEConfigDialog::handleAboutToLoadFromFile(const QString &fileName)
{
  setCursor(Qt::BusyCursor);
  setWidgetsEnabled(false);
  showStatusMessage(tr("Loading configuration from %1...").arg(fileName));
}

void FWEConfigDialog::handleLoadFromFileComplete(bool isSuccess, const QString &extraInfo)
{
  unsetCursor();
  setWidgetsEnabled(true);
  if (!isSuccess)
  {
    QMessageBox box(QMessageBox::Warning, cfgdlgAppName(),
                    tr("Error loading file.\n%1\n\nPlease try again.").arg(extraInfo),
                    QMessageBox::Ok, KxQApplication::getMainWidget());
    // The reason may quote the file.
    KxQ::showAsPlainText(&box);
    box.exec();
    return;
  }
  fileActionCompleted();
  if (!myPrefs->isShowLoadFileComplete())
    return;
  const QString howTo =
      myLocalFileName.isEmpty()
          ? tr("To save the changes")
          : tr("To save the changes in file %1").arg(cfgdlgLastComponent(myLocalFileName));
  bool isShowAgain = true;
  KxQOptionalMessageBox::informationWithFlag(
      &isShowAgain, this, cfgdlgAppName(),
      tr("<p><nobr>The configuration data has been loaded from file %1.</nobr></p><p>%2, press "
         "the <b>OK</b> button or the <b>Apply</b> button on the "
         "<nobr>Configuration</nobr> window.</p><br>")
          .arg(cfgdlgLastComponent(extraInfo).toHtmlEscaped(), howTo.toHtmlEscaped()),
      tr("OK"));
  myPrefs->setShowLoadFileComplete(isShowAgain);
}

void FWEConfigDialog::handleConfigChanged() {}

void FWEConfigDialog::handleLocalConfigFileNameChanged(const QString &newName, const QString &)
{
  myLocalFileName = newName;
  updateTitle(true);
}

void FWEConfigDialog::showStatusMessage(const QString &) {}

void FWEConfigDialog::fileActionCompleted() {}
