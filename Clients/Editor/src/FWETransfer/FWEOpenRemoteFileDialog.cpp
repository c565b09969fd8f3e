#include "FWETransfer/FWEOpenRemoteFileDialog.h"

#include "FWEConfig/FWEConfigChecker.h"
#include "FWECore/FWEMainWindowUserPrefs.h"
#include "FWECore/FWEMainWindowServices.h"
#include "FWETransfer/FWEOpenRemoteFileUserPrefs.h"
#include "KxQCore/KxQFileData.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQClient/KxQClientConfigData.h"
#include "KxQGui/KxQCheckBox.h"
#include "KxQGui/KxQComboBox.h"
#include "KxQGui/KxQDirBox.h"
#include "KxQGui/KxQPushButton.h"
#include "KxQGui/KxQPushButtonBar.h"
#include "KxQRobot/KxQConfigData.h"
#include "KxQRobot/KxQDirData.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include <QDebug>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QMutex>
#include <QSpacerItem>

#include <mutex>

namespace
{
const char *UNIT = "FWEGui/FWEOpenRemoteFileDialog";
const char *ADVANCED_TEXT = "(myCheckBoxes[FWEFileFormats::OTHER_TARGET] != NULL) && (myDirBox != "
                            "NULL) && (myAdvancedButton != NULL)";

/// Shared by every dialog of the process; not kept in the settings.
int ourRememberedDialogWidth = 600;

/// A robot folder for comparisons: '/' separators, no trailing one.
QString openRemoteFolderKey(QString path)
{
  path.replace(QLatin1Char('\\'), QLatin1Char('/'));
  while (path.endsWith(QLatin1Char('/')))
    path.chop(1);
  return path;
}

bool matchesAny(const QStringList &patterns, const QString &name)
{
  for (const QString &pattern : patterns)
  {
    if (QDir::match(pattern, name))
      return true;
  }
  return false;
}
} // namespace

FWEOpenRemoteFileDialog::FWEOpenRemoteFileDialog(const QString &title, int robotId, QWidget *parent,
                                                 const char *name, bool modal,
                                                 Qt::WindowFlags flags)
    : QDialog(parent, flags), myRobotId(robotId)
{
  for (int t = 0; t < FWEFileFormats::TARGET_COUNT; ++t)
  {
    myCheckBoxes[t] = nullptr;
    myComboBoxes[t] = nullptr;
  }
  mySpecialSuffixes[FWEFileFormats::MAP_TARGET] = tr("  (In Use)");
  mySpecialSuffixes[FWEFileFormats::SCAN_TARGET] = tr("  (Most Recent)");
  setObjectName(name != nullptr ? QString::fromLatin1(name)
                                : QStringLiteral("FWEOpenRemoteFileDialog"));
  setModal(modal);
  setWindowTitle(title);

  QGridLayout *grid = new QGridLayout(this);
  grid->setVerticalSpacing(6);
  grid->setColumnMinimumWidth(1, 25);
  QLabel *heading = new QLabel(tr("Files to open:"), this);
  heading->setWordWrap(true);
  grid->addWidget(heading, 0, 0, 1, 3);
  grid->addItem(new QSpacerItem(6, 0), 1, 0);

  myCheckBoxes[FWEFileFormats::CONFIG_TARGET] = new KxQCheckBox(tr("Configuration"), this);
  myCheckBoxes[FWEFileFormats::MAP_TARGET] = new KxQCheckBox(tr("Map File: "), this);
  myCheckBoxes[FWEFileFormats::SCAN_TARGET] = new KxQCheckBox(tr("Scan File: "), this);
  myCheckBoxes[FWEFileFormats::PORTALIS_TARGET] = new KxQCheckBox(tr("Portalis"), this);
  myCheckBoxes[FWEFileFormats::OTHER_TARGET] = new KxQCheckBox(tr("Other File: "), this);
  connect(myCheckBoxes[FWEFileFormats::CONFIG_TARGET], &QCheckBox::toggled, this,
          &FWEOpenRemoteFileDialog::handleConfigurationCheckBoxToggled);
  connect(myCheckBoxes[FWEFileFormats::MAP_TARGET], &QCheckBox::toggled, this,
          &FWEOpenRemoteFileDialog::handleMapCheckBoxToggled);
  connect(myCheckBoxes[FWEFileFormats::SCAN_TARGET], &QCheckBox::toggled, this,
          &FWEOpenRemoteFileDialog::handleScanCheckBoxToggled);
  connect(myCheckBoxes[FWEFileFormats::PORTALIS_TARGET], &QCheckBox::toggled, this,
          &FWEOpenRemoteFileDialog::handlePortalisCheckBoxToggled);
  connect(myCheckBoxes[FWEFileFormats::OTHER_TARGET], &QCheckBox::toggled, this,
          &FWEOpenRemoteFileDialog::handleOtherCheckBoxToggled);

  int row = 2;
  for (int t = FWEFileFormats::CONFIG_TARGET; t <= FWEFileFormats::OTHER_TARGET; ++t)
  {
    if (t == FWEFileFormats::CONFIG_TARGET || t == FWEFileFormats::PORTALIS_TARGET)
    {
      grid->addWidget(myCheckBoxes[t], row++, 0, 1, 2);
    }
    else if (t == FWEFileFormats::MAP_TARGET || t == FWEFileFormats::SCAN_TARGET)
    {
      grid->addWidget(myCheckBoxes[t], row, 0);
      myComboBoxes[t] = new KxQComboBox(this);
      myComboBoxes[t]->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
      grid->addWidget(myComboBoxes[t], row++, 1);
    }
    else
    {
      myCheckBoxes[t]->hide();
      myAdvancedButton = new KxQPushButton(tr("Advanced >>"), this);
      myAdvancedButton->setCheckable(true);
      myAdvancedButton->setChecked(false);
      myAdvancedButton->setAutoDefault(false);
      connect(myAdvancedButton, &QPushButton::toggled, this,
              &FWEOpenRemoteFileDialog::handleAdvancedButtonToggled);
      grid->addItem(new QSpacerItem(6, 0), row++, 0);
      grid->addWidget(myAdvancedButton, row++, 0, 1, 2);
      grid->addItem(new QSpacerItem(6, 0), row++, 0);
      grid->addWidget(myCheckBoxes[t], row++, 0, 1, 2);
    }
  }
  grid->setColumnStretch(1, 3);

  myDirBox = new KxQDirBox(nullptr, false, 223, this, "dirBox");
  grid->addWidget(myDirBox, row++, 0, 1, 3);

  KxQPushButtonBar *bar = new KxQPushButtonBar(this);
  myOkButton = new KxQPushButton(tr("Open"), bar);
  myOkButton->setDefault(true);
  connect(myOkButton, &QPushButton::clicked, this, &FWEOpenRemoteFileDialog::accept);
  updateOkButton();
  myCancelButton = new KxQPushButton(tr("&Cancel"), bar);
  connect(myCancelButton, &QPushButton::clicked, this, &FWEOpenRemoteFileDialog::reject);
  if (bar->layout() != nullptr)
    bar->layout()->setContentsMargins(0, 0, 0, 0);
  bar->setFixedHeight(bar->sizeHint().height());
  grid->addItem(new QSpacerItem(6, 0), row++, 0);
  grid->addWidget(bar, row++, 0, 1, 3);

  buildFilters();

  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(myRobotId);
  const QString robotName = toolkit != nullptr ? toolkit->robotName() : QString();
  const QString group = robotName.isEmpty() ? QStringLiteral("/OpenRemote")
                                            : QStringLiteral("/OpenRemote/%1").arg(robotName);
  myUserPrefs = new FWEOpenRemoteFileUserPrefs(group, true, this);

  refresh();

  adjustSize();
  setMinimumWidth(width());
  myDirBox->setMinimumHeight(2 * myDirBox->height());
  myDirBox->hide();
  adjustSize();
  if (width() < ourRememberedDialogWidth)
    resize(ourRememberedDialogWidth, height());

  restoreSelection();
}

FWEOpenRemoteFileDialog::~FWEOpenRemoteFileDialog() = default;

void FWEOpenRemoteFileDialog::setConfigChecker(FWEConfigChecker *checker)
{
  if (checker == myConfigChecker.data())
    return;
  if (!myConfigChecker.isNull())
    disconnect(myConfigChecker.data(), nullptr, this, nullptr);
  myConfigChecker = checker;
  if (checker != nullptr)
    connect(checker, &FWEConfigChecker::configMapNameChanged, this,
            &FWEOpenRemoteFileDialog::handleConfigMapNameChanged);
  handleConfigMapNameChanged();
}

void FWEOpenRemoteFileDialog::handleConfigMapNameChanged()
{
  // The configuration often comes after the listing: the list is made again.
  if (myDirData.isNull() || myCheckBoxes[FWEFileFormats::MAP_TARGET] == nullptr ||
      myDirData->path().compare(myDirName, Qt::CaseInsensitive) != 0)
    return;
  buildFileComboBox();
  myCheckBoxes[FWEFileFormats::MAP_TARGET]->setEnabled(
      myComboBoxes[FWEFileFormats::MAP_TARGET]->count() > 0);
  if (myIsRestorePending)
    restoreSelection();
}

KxQCheckBox *FWEOpenRemoteFileDialog::checkBox(int target) const
{
  return target >= 0 && target < FWEFileFormats::TARGET_COUNT ? myCheckBoxes[target] : nullptr;
}

KxQComboBox *FWEOpenRemoteFileDialog::comboBox(int target) const
{
  return target >= 0 && target < FWEFileFormats::TARGET_COUNT ? myComboBoxes[target] : nullptr;
}

void FWEOpenRemoteFileDialog::buildFilters()
{
  FWEFileFormats *formats = FWEFileFormats::getIt();
  FWEMainWindowServices *mainWindow = FWEMainWindowServices::existingIt();
  if (formats == nullptr || mainWindow == nullptr || !mainWindow->hasUserPrefs())
    return;
  FWEMainWindowUserPrefs *prefs = mainWindow->userPrefs();
  const bool isMapPackage = prefs->isFileFormatSupported(FWEFileFormats::ZIPPED_MAP_FORMAT);
  const bool isScanPackage = prefs->isFileFormatSupported(FWEFileFormats::ZIPPED_SCAN_FORMAT);
  const QString allFormat = isMapPackage && isScanPackage ? FWEFileFormats::ALL_PACKAGES_FORMAT
                                                          : FWEFileFormats::ALL_FILES_FORMAT;
  QStringList descriptions;
  QStringList patterns;
  auto add = [&](const QString &format)
  {
    const QString description = formats->filter(format);
    descriptions.append(description);
    patterns.append(formats->filterPattern(description));
  };
  add(allFormat);
  add(FWEFileFormats::MAP_FORMAT);
  myFilters[FWEFileFormats::MAP_TARGET].append(patterns.last());
  add(FWEFileFormats::SCAN_FORMAT);
  myFilters[FWEFileFormats::SCAN_TARGET].append(patterns.last());
  if (isMapPackage)
  {
    isMapPackageEnabled = true;
    add(FWEFileFormats::ZIPPED_MAP_FORMAT);
    myFilters[FWEFileFormats::MAP_TARGET].append(patterns.last());
  }
  if (isScanPackage)
  {
    isScanPackageEnabled = true;
    add(FWEFileFormats::ZIPPED_SCAN_FORMAT);
    myFilters[FWEFileFormats::SCAN_TARGET].append(patterns.last());
  }
  myDirBox->setFilters(descriptions.join(FWEFileFormats::FILTER_SEPARATOR),
                       patterns.join(FWEFileFormats::FILTER_SEPARATOR));
}

void FWEOpenRemoteFileDialog::refresh()
{
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(myRobotId);
  if (myRobotId == 0 || toolkit == nullptr)
    return;
  if (!myDirData)
  {
    myDirData = toolkit->getDirData();
    if (myDirData)
    {
      connect(myDirData.data(), &KxQDirData::cdComplete, this,
              &FWEOpenRemoteFileDialog::handleCdComplete);
      connect(myDirData.data(), &KxQDirData::refreshComplete, this,
              &FWEOpenRemoteFileDialog::handleRefreshComplete);
      myDirName = myDirData->path();
      myDirBox->setDirData(myDirData.data(), true);
    }
  }
  if (myDirData)
  {
    if (myDirData->path().compare(myDirName, Qt::CaseInsensitive) != 0)
      myDirData->cd(myDirName);
    else
      handleCdComplete(true);
  }
  else
  {
    for (int t :
         {FWEFileFormats::MAP_TARGET, FWEFileFormats::SCAN_TARGET, FWEFileFormats::OTHER_TARGET})
      myCheckBoxes[t]->setEnabled(false);
  }
  if (myConfigData == nullptr)
  {
    myConfigData =
        toolkit->isCentralServer() ? toolkit->getServerConfigData() : toolkit->getConfigData();
    myCheckBoxes[FWEFileFormats::CONFIG_TARGET]->setEnabled(myConfigData != nullptr);
  }
  myCheckBoxes[FWEFileFormats::PORTALIS_TARGET]->setEnabled(true);
}

void FWEOpenRemoteFileDialog::handleCdComplete(bool isSuccess)
{
  if (!KXQ_ASSERT_TEXT(isSuccess, "isSuccess", UNIT))
    return;
  if (!myDirData)
    return;
  disconnect(myDirData.data(), &KxQDirData::cdComplete, this,
             &FWEOpenRemoteFileDialog::handleCdComplete);
  if (myDirData->path().compare(myDirName, Qt::CaseInsensitive) != 0)
    return;
  if (myCheckBoxes[FWEFileFormats::MAP_TARGET] != nullptr)
  {
    buildFileComboBox();
    myCheckBoxes[FWEFileFormats::MAP_TARGET]->setEnabled(
        myComboBoxes[FWEFileFormats::MAP_TARGET]->count() > 0);
  }
  if (myCheckBoxes[FWEFileFormats::SCAN_TARGET] != nullptr)
  {
    buildScanFileComboBox();
    myCheckBoxes[FWEFileFormats::SCAN_TARGET]->setEnabled(
        myComboBoxes[FWEFileFormats::SCAN_TARGET]->count() > 0);
  }
  if (myIsRestorePending)
    restoreSelection();
}

void FWEOpenRemoteFileDialog::handleRefreshComplete()
{
  handleCdComplete(true);
}

void FWEOpenRemoteFileDialog::fillComboBox(int target, const QString &pinned, const QString &second,
                                           const QStringList &names)
{
  KxQComboBox *combo = myComboBoxes[target];
  // A listing read again keeps the entry shown (the restored or chosen one)
  // when it is still there.
  const QString shown = combo->currentIndex() > 0 ? combo->currentText() : QString();
  combo->clear();
  if (!pinned.isEmpty())
    combo->addItem(pinned + mySpecialSuffixes[target]);
  if (!second.isEmpty())
    combo->addItem(second);
  if (combo->count() == 0)
  {
    combo->addItems(names);
  }
  else if (!names.isEmpty())
  {
    combo->insertSeparator(combo->count());
    combo->addItems(names);
  }
  if (!shown.isEmpty())
  {
    const int index = combo->findText(shown, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index > 0)
      combo->setCurrentIndex(index);
  }
  combo->setEnabled(combo->count() > 0 && myCheckBoxes[target]->isChecked());
}

void FWEOpenRemoteFileDialog::buildFileComboBox()
{
  const int t = FWEFileFormats::MAP_TARGET;
  if (myComboBoxes[t] == nullptr || myCheckBoxes[t] == nullptr)
    return;
  if (!KXQ_ASSERT_TEXT(myDirData, "myDirData != NULL", UNIT))
    return;
  QString inUseFolder;
  QString inUseName;
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(myRobotId);
  const QString robotName = toolkit != nullptr ? toolkit->robotName() : QString();
  if (!robotName.isEmpty() && !myConfigChecker.isNull())
  {
    const QString mapName = myConfigChecker->configMapName();
    inUseFolder = KxQ::pathDirName(mapName);
    inUseName = KxQ::pathFileName(mapName);
  }
  else if (!robotName.isEmpty())
  {
    qDebug("FWEOpenRemoteFileDialog::buildFileComboBox() config checker NULL");
  }
  bool isInUsePresent = false;
  QStringList names;
  {
    std::lock_guard<QMutex> locker(*myDirData->mutex());
    for (KxQFileData *entry : myDirData->fileList())
    {
      if (entry == nullptr)
        continue;
      const QString name = entry->fileName();
      qDebug("FWEOpenRemoteFileDialog::buildFileComboBox() checking %s", qPrintable(name));
      if (!matchesAny(myFilters[t], name))
        continue;
      if (!inUseName.isEmpty() && name.compare(inUseName, Qt::CaseInsensitive) == 0 &&
          openRemoteFolderKey(myDirName).compare(openRemoteFolderKey(inUseFolder),
                                                 Qt::CaseInsensitive) == 0)
      {
        isInUsePresent = true;
        continue;
      }
      names.append(name);
    }
  }
  KxQ::sortLocaleAware(&names);
  fillComboBox(t, isInUsePresent ? inUseName : QString(), QString(), names);
}

void FWEOpenRemoteFileDialog::buildScanFileComboBox()
{
  const int t = FWEFileFormats::SCAN_TARGET;
  if (myComboBoxes[t] == nullptr || myCheckBoxes[t] == nullptr)
    return;
  if (!KXQ_ASSERT_TEXT(myDirData, "myDirData != NULL", UNIT))
    return;
  QStringList names;
  QString mostRecent;
  QDateTime mostRecentTime;
  {
    std::lock_guard<QMutex> locker(*myDirData->mutex());
    for (KxQFileData *curData : myDirData->fileList())
    {
      if (!KXQ_ASSERT_TEXT(curData != nullptr, "curData != NULL", UNIT))
        continue;
      const QString name = curData->fileName();
      qDebug("FWEOpenRemoteFileDialog::buildScanFileComboBox() checking %s", qPrintable(name));
      if (!matchesAny(myFilters[t], name))
        continue;
      names.append(name);
      const QDateTime modified = curData->lastModified();
      if (mostRecent.isNull() || modified > mostRecentTime)
      {
        mostRecent = name;
        mostRecentTime = modified;
      }
    }
  }
  QString companion;
  if (!mostRecent.isNull())
  {
    names.removeOne(mostRecent);
    if (isScanPackageEnabled)
    {
      FWEFileFormats *formats = FWEFileFormats::getIt();
      const QString plain = formats->extension(FWEFileFormats::SCAN_FORMAT);
      const QString package = formats->extension(FWEFileFormats::ZIPPED_SCAN_FORMAT);
      QString candidate;
      if (mostRecent.endsWith(package, Qt::CaseSensitive))
        candidate = mostRecent.left(mostRecent.size() - package.size()) + plain;
      else if (mostRecent.endsWith(plain, Qt::CaseSensitive))
        candidate = mostRecent.left(mostRecent.size() - plain.size()) + package;
      if (!candidate.isEmpty() && names.contains(candidate))
      {
        names.removeOne(candidate);
        companion = candidate;
        if (companion.endsWith(package, Qt::CaseSensitive))
          std::swap(mostRecent, companion);
      }
    }
  }
  KxQ::sortLocaleAware(&names);
  fillComboBox(t, mostRecent, companion, names);
}

void FWEOpenRemoteFileDialog::restoreSelection()
{
  if (!KXQ_ASSERT_TEXT(myUserPrefs != nullptr, "myUserPrefs != NULL", UNIT))
    return;
  bool isAnySelected = false;
  for (int t = 0; t < FWEFileFormats::TARGET_COUNT; ++t)
  {
    KxQCheckBox *check = myCheckBoxes[t];
    if (check == nullptr)
      continue;
    KxQComboBox *combo = myComboBoxes[t];
    bool isForcedOff = false;
    if (combo == nullptr)
    {
      check->setChecked(myUserPrefs->isTargetSelected(t));
    }
    else if (combo->count() == 0)
    {
      check->setChecked(false);
      isForcedOff = true;
    }
    else
    {
      check->setChecked(myUserPrefs->isTargetSelected(t));
      const QString fileName = myUserPrefs->targetFileName(t);
      if (myUserPrefs->isSpecialSelected(t) || fileName.isEmpty())
      {
        combo->setCurrentIndex(0);
      }
      else
      {
        const int index = combo->findText(fileName, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index >= 0)
          combo->setCurrentIndex(index);
      }
    }
    if (t != FWEFileFormats::OTHER_TARGET && !isForcedOff && myUserPrefs->isTargetSelected(t))
      isAnySelected = true;
  }
  if (!isAnySelected && myAdvancedButton != nullptr)
    myAdvancedButton->setChecked(true);
}

bool FWEOpenRemoteFileDialog::isTargetChecked(int target)
{
  KxQCheckBox *check = checkBox(target);
  return check != nullptr && check->isChecked();
}

QString FWEOpenRemoteFileDialog::remoteFilePathName(int target)
{
  if (target == FWEFileFormats::OTHER_TARGET)
  {
    if (myDirBox == nullptr || !myDirBox->isFileSelected())
      return QString();
    const QList<KxQFileData *> selected = myDirBox->selectedFiles();
    const QString path = selected.isEmpty() ? QString() : selected.first()->filePathName();
    qDeleteAll(selected);
    return path;
  }
  KxQComboBox *combo = comboBox(target);
  if (combo == nullptr || !combo->isEnabled())
    return QString();
  QString name = combo->currentText();
  const QString &suffix = mySpecialSuffixes[target];
  if (!suffix.isEmpty() && name.endsWith(suffix, Qt::CaseSensitive))
    name.chop(suffix.size());
  if (name.isEmpty())
    return QString();
  return KxQ::joinPath(myDirName, name);
}

void FWEOpenRemoteFileDialog::updateOkButton()
{
  if (!KXQ_ASSERT_TEXT(myOkButton != nullptr, "myOkButton != NULL", UNIT))
    return;
  bool isAny = false;
  for (KxQCheckBox *check : myCheckBoxes)
  {
    if (check != nullptr && check->isEnabled() && check->isChecked())
      isAny = true;
  }
  myOkButton->setEnabled(isAny);
}

void FWEOpenRemoteFileDialog::handleConfigurationCheckBoxToggled(bool /*isOn*/)
{
  updateOkButton();
}

void FWEOpenRemoteFileDialog::handleMapCheckBoxToggled(bool isOn)
{
  if (myComboBoxes[FWEFileFormats::MAP_TARGET] != nullptr)
    myComboBoxes[FWEFileFormats::MAP_TARGET]->setEnabled(isOn);
  myIsRestorePending = false;
  updateOkButton();
}

void FWEOpenRemoteFileDialog::handleScanCheckBoxToggled(bool isOn)
{
  if (myComboBoxes[FWEFileFormats::SCAN_TARGET] != nullptr)
    myComboBoxes[FWEFileFormats::SCAN_TARGET]->setEnabled(isOn);
  myIsRestorePending = false;
  updateOkButton();
}

void FWEOpenRemoteFileDialog::handlePortalisCheckBoxToggled(bool /*isOn*/)
{
  updateOkButton();
}

void FWEOpenRemoteFileDialog::handleOtherCheckBoxToggled(bool isOn)
{
  if (myDirBox != nullptr)
    myDirBox->setEnabled(isOn);
  myIsRestorePending = false;
  updateOkButton();
}

void FWEOpenRemoteFileDialog::handleAdvancedButtonToggled(bool isOn)
{
  KxQCheckBox *other = myCheckBoxes[FWEFileFormats::OTHER_TARGET];
  if (!KXQ_ASSERT_TEXT(other != nullptr && myDirBox != nullptr && myAdvancedButton != nullptr,
                       ADVANCED_TEXT, UNIT))
    return;
  myAdvancedButton->setText(isOn ? tr("Advanced <<") : tr("Advanced >>"));
  other->setChecked(isOn);
  other->setVisible(isOn);
  myDirBox->setVisible(isOn);
  const int oldWidth = width();
  adjustSize();
  if (width() < oldWidth)
    resize(oldWidth, height());
  if (isOn)
    myDirBox->setMinimumHeight(0);
}

void FWEOpenRemoteFileDialog::accept()
{
  ourRememberedDialogWidth = width();
  if (myUserPrefs != nullptr)
  {
    for (int t = 0; t < FWEFileFormats::TARGET_COUNT; ++t)
    {
      KxQCheckBox *check = myCheckBoxes[t];
      if (check == nullptr || !check->isEnabled())
        continue;
      myUserPrefs->setTargetSelected(t, check->isChecked());
      KxQComboBox *combo = myComboBoxes[t];
      if (check->isChecked() && combo != nullptr && combo->isEnabled())
      {
        myUserPrefs->setSpecialSelected(t, combo->currentIndex() == 0);
        if (combo->currentIndex() != 0)
          myUserPrefs->setTargetFileName(t, combo->currentText());
      }
    }
    myUserPrefs->saveState();
  }
  QDialog::accept();
}

void FWEOpenRemoteFileDialog::reject()
{
  ourRememberedDialogWidth = width();
  QDialog::reject();
}

void FWEOpenRemoteFileDialog::showEvent(QShowEvent *event)
{
  if (myDirData)
    myDirData->refresh();
  QDialog::showEvent(event);
}
