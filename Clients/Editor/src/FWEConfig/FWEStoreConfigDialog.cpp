#include "FWEConfig/FWEStoreConfigDialog.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQConfigUserPrefs.h"
#include "KxQGui/KxQPushButton.h"
#include "KxQRobot/KxQConfigData.h"

#include <QButtonGroup>
#include <QDebug>
#include <QDialogButtonBox>
#include <QFile>
#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVariant>

namespace
{
const char *UNIT = "src/FWEConfig/FWEStoreConfigDialog";
const char *STORE_TYPE_PROPERTY = "configFileTypeProperty";

/// Longest read of one line; a longer line goes on in the next read.
const qint64 STORE_LINE_CHUNK = 511;

struct StoreFileTypeText
{
  const char *button;
  const char *whatsThis;
};

const StoreFileTypeText STORE_TYPES[3] = {
    {QT_TRANSLATE_NOOP("FWEStoreConfigDialog", "General Configuration File"),
     QT_TRANSLATE_NOOP("FWEStoreConfigDialog",
                       "<p>    A General Configuration File contains parameters that control how "
                       "the robot behaves,     such as path planning, localization, and docking.  "
                       "  </p>    <p>    They can typically be saved and applied across all the "
                       "robots.    </p>")},
    {QT_TRANSLATE_NOOP("FWEStoreConfigDialog", "Robot Model File"),
     QT_TRANSLATE_NOOP("FWEStoreConfigDialog",
                       "<p>    A Robot Model File contains parameters specific to your hardware.  "
                       "  </p>    <p>    They will be specific to different robot models: "
                       "handler,     transporter, etc.; or Custom User type of some arbitrary "
                       "configuration.    </p>")},
    {QT_TRANSLATE_NOOP("FWEStoreConfigDialog", "Calibration File"),
     QT_TRANSLATE_NOOP("FWEStoreConfigDialog",
                       "<p>    A Calibration File contains hardware-specific calibration "
                       "information.    </p>    They will be specific to a particular robot, which "
                       "is not useful     for applying to other robots like the first two options, "
                       "but is important     for taking backups.    </p>")}};

QString storeLastComponent(const QString &fileName)
{
  const int slash = fileName.lastIndexOf(QLatin1Char('/'));
  return slash < 0 ? fileName : fileName.mid(slash + 1);
}
} // namespace

FWEStoreConfigDialog::FWEStoreConfigDialog(const QString &title, int mode, const QString &fileName,
                                           KxQConfigData *configData, KxQConfigUserPrefs *prefs,
                                           QWidget *parent)
    : QDialog(parent), myMode(mode == MODE_IMPORT ? MODE_IMPORT : MODE_SAVE),
      myConfigDataPtr(configData), myConfigPrefsPtr(prefs)
{
  setObjectName(QStringLiteral("FWEStoreConfigDialog"));
  const QString firstText = tr("Choose the type of file:");
  const QString secondText = myMode == MODE_SAVE ? tr("Select the sections to save:")
                                                 : tr("Select the sections to import:");
  const QString acceptText = myMode == MODE_SAVE ? tr("Save") : tr("OK");
  if (myMode == MODE_IMPORT)
  {
    if (!KXQ_ASSERT_TEXT(!KxQ::isStringEmpty(fileName), "!KxQ::isStringEmpty(fileName)", UNIT))
    {
      myIsValid = false;
      myErrorText = tr("An import filename must be specified.");
    }
    else
    {
      bool isOk = false;
      myFileSections = findSectionsInFile(fileName, &isOk, &myErrorText);
      myIsValid = isOk;
    }
  }
  setWindowTitle(title);
  QGridLayout *grid = new QGridLayout(this);
  grid->setColumnMinimumWidth(0, 40);
  grid->setColumnStretch(1, 3);
  grid->addWidget(new QLabel(firstText, this), 0, 0, 1, 2);
  myTypeGroup = new QButtonGroup(this);
  myTypeGroup->setExclusive(true);
  for (int type = 0; type < 3; ++type)
  {
    QRadioButton *button = new QRadioButton(tr(STORE_TYPES[type].button), this);
    button->setWhatsThis(tr(STORE_TYPES[type].whatsThis));
    button->setProperty(STORE_TYPE_PROPERTY, type);
    myTypeGroup->addButton(button, type);
    grid->addWidget(button, 1 + type, 1);
    connect(button, &QRadioButton::toggled, this,
            &FWEStoreConfigDialog::handleConfigFileTypeToggled);
    myTypeButtons[type] = button;
  }
  grid->addItem(new QSpacerItem(10, 0), 4, 0);
  grid->addWidget(new QLabel(secondText, this), 5, 0, 1, 2);
  myTree = new QTreeWidget(this);
  myTree->setObjectName(QStringLiteral("FWEStoreConfigDialogTree"));
  myTree->setHeaderHidden(true);
  grid->addWidget(myTree, 6, 0, 1, 2);
  myButtonBox = new QDialogButtonBox(this);
  grid->addWidget(myButtonBox, 7, 0, 1, 2);

  bool isAny = false;
  for (int type = 0; type < 3; ++type)
  {
    fillTree(type);
    QTreeWidgetItem *all = myTree->topLevelItemCount() > 0 ? myTree->topLevelItem(0) : nullptr;
    myTypeHasSections[type] = all != nullptr && all->childCount() > 0;
    myTypeButtons[type]->setEnabled(myTypeHasSections[type]);
    isAny = isAny || myTypeHasSections[type];
  }
  if (!isAny && myIsValid)
  {
    myIsValid = false;
    myErrorText = tr("File %1 does not contain any sections in this configuration.").arg(fileName);
  }
  KxQPushButton *accept = new KxQPushButton(acceptText, myButtonBox);
  myButtonBox->addButton(accept, QDialogButtonBox::AcceptRole);
  myButtonBox->addButton(new KxQPushButton(tr("Cancel"), myButtonBox),
                         QDialogButtonBox::RejectRole);
  connect(myButtonBox, &QDialogButtonBox::accepted, this, &FWEStoreConfigDialog::handleOk);
  connect(myButtonBox, &QDialogButtonBox::rejected, this, &FWEStoreConfigDialog::handleCancel);

  int type =
      myConfigPrefsPtr.isNull()
          ? 0
          : int(myConfigPrefsPtr->getCurrentFileType(KxQConfigUserPrefs::StoreConfigMode(myMode)));
  if (type < 0 || type > 2)
    type = 0;
  if (!myTypeHasSections[type])
    for (int other = 0; other < 3; ++other)
      if (myTypeHasSections[other])
      {
        type = other;
        break;
      }
  myCurrentFileType = type;
  if (myTypeButtons[type]->isChecked())
    fillTree(type);
  else
    myTypeButtons[type]->setChecked(true);
  setSizeGripEnabled(true);
  if (!myConfigPrefsPtr.isNull())
  {
    const QSize size =
        myConfigPrefsPtr->getDialogDimensions(KxQConfigUserPrefs::StoreConfigMode(myMode));
    if (size.isValid())
      resize(size);
    const QPoint pos =
        myConfigPrefsPtr->getDialogPosition(KxQConfigUserPrefs::StoreConfigMode(myMode));
    if (!pos.isNull())
      move(pos);
  }
}

FWEStoreConfigDialog::~FWEStoreConfigDialog()
{
  if (!myConfigPrefsPtr.isNull())
  {
    myConfigPrefsPtr->setDialogDimensions(KxQConfigUserPrefs::StoreConfigMode(myMode), size());
    myConfigPrefsPtr->setDialogPosition(KxQConfigUserPrefs::StoreConfigMode(myMode), pos());
  }
}

bool FWEStoreConfigDialog::isValid(QString *errorText)
{
  if (errorText != nullptr)
    *errorText = myErrorText;
  return myIsValid;
}

QRadioButton *FWEStoreConfigDialog::typeButton(int fileType) const
{
  return fileType >= 0 && fileType < 3 ? myTypeButtons[fileType] : nullptr;
}

QStringList FWEStoreConfigDialog::offeredSections(const QStringList &sections, int fileType)
{
  QStringList kept;
  const auto type = KxQConfigUserPrefs::ConfigFileType(fileType);
  const int first = KxQConfigUserPrefs::minPriorityOfFileType(type);
  const int last = KxQConfigUserPrefs::maxPriorityOfFileType(type);
  for (const QString &name : sections)
  {
    if (name.isEmpty())
      continue;
    if (!myFileSections.isEmpty() && !myFileSections.contains(name, Qt::CaseInsensitive))
      continue;
    if (!myConfigDataPtr->hasParamInPriorityRange(name, first, last))
      continue;
    kept.append(name);
  }
  KxQ::sortLocaleAware(&kept);
  return kept;
}

void FWEStoreConfigDialog::fillTree(int fileType)
{
  if (myTree != nullptr)
    myTree->clear();
  if (!KXQ_ASSERT_TEXT(myTree != NULL, "myTree != NULL", UNIT) ||
      !KXQ_ASSERT_TEXT(myConfigDataPtr, "myConfigDataPtr", UNIT))
    return;
  KxQConfigData *config = myConfigDataPtr.data();
  config->lock();
  if (config->isModelEmpty())
  {
    config->unlock();
    return;
  }
  const auto mode = KxQConfigUserPrefs::StoreConfigMode(myMode);
  const auto type = KxQConfigUserPrefs::ConfigFileType(fileType);
  const Qt::ItemFlags flags = Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsAutoTristate;
  QStringList categories = config->categoryNames();
  myHasCategories = !categories.isEmpty();
  bool isAllChecked = myHasCategories && !myConfigPrefsPtr.isNull();
  for (const QString &category : categories)
    if (isAllChecked && myConfigPrefsPtr->getCategoryState(mode, type, category) !=
                            KxQConfigUserPrefs::CATEGORY_CHECKED)
      isAllChecked = false;
  QTreeWidgetItem *all = new QTreeWidgetItem(myTree, QStringList(tr("All")));
  all->setFlags(flags);
  all->setCheckState(0, isAllChecked ? Qt::Checked : Qt::PartiallyChecked);
  all->setExpanded(true);
  auto sectionState = [&](Qt::CheckState parentState, const QString &section)
  {
    if (parentState == Qt::Checked)
      return Qt::Checked;
    if (parentState == Qt::Unchecked)
      return Qt::Unchecked;
    return !myConfigPrefsPtr.isNull() && myConfigPrefsPtr->isSectionSelected(mode, type, section)
               ? Qt::Checked
               : Qt::Unchecked;
  };
  auto addSections = [&](QTreeWidgetItem *parent, const QStringList &sections)
  {
    const Qt::CheckState parentState = parent->checkState(0);
    for (const QString &section : sections)
    {
      if (!KXQ_ASSERT_TEXT(!KxQ::isStringEmpty(section), "!KxQ::isStringEmpty(curSectionName)",
                           UNIT))
        continue;
      QTreeWidgetItem *item =
          new QTreeWidgetItem(parent, QStringList(config->sectionDisplayNameOf(section)));
      item->setFlags(flags);
      item->setCheckState(0, sectionState(parentState, section));
      item->setExpanded(true);
    }
  };
  if (!myHasCategories)
  {
    addSections(all, offeredSections(config->sectionNames(QString()), fileType));
  }
  else
  {
    KxQ::sortNatural(categories);
    for (const QString &category : categories)
    {
      if (!KXQ_ASSERT_TEXT(!KxQ::isStringEmpty(category), "!KxQ::isStringEmpty(curCategoryName)",
                           UNIT))
        continue;
      const QStringList sections = offeredSections(config->sectionNames(category), fileType);
      if (sections.isEmpty())
        continue;
      QTreeWidgetItem *item = new QTreeWidgetItem(all, QStringList(category));
      QFont bold = item->font(0);
      bold.setBold(true);
      item->setFont(0, bold);
      item->setFlags(flags);
      int state = KxQConfigUserPrefs::CATEGORY_PARTLY_CHECKED;
      bool isExpanded = true;
      if (!myConfigPrefsPtr.isNull())
      {
        state = myConfigPrefsPtr->getCategoryState(mode, type, category);
        isExpanded = myConfigPrefsPtr->isCategoryExpanded(mode, type, category);
      }
      item->setCheckState(0, state == 2   ? Qt::Checked
                             : state == 0 ? Qt::Unchecked
                                          : Qt::PartiallyChecked);
      item->setExpanded(isExpanded);
      addSections(item, sections);
    }
  }
  config->unlock();
}

void FWEStoreConfigDialog::handleConfigFileTypeToggled(bool)
{
  QObject *button = sender();
  bool isOk = false;
  int type = button != nullptr ? button->property(STORE_TYPE_PROPERTY).toInt(&isOk) : 0;
  if (!isOk || type < 0 || type > 2)
    type = 0;
  myCurrentFileType = type;
  fillTree(type);
}

void FWEStoreConfigDialog::handleOk()
{
  if (!KXQ_ASSERT_TEXT((myTree != NULL) && (myTree->topLevelItemCount() > 0) && (myConfigPrefsPtr),
                       "(myTree != NULL) && (myTree->topLevelItemCount() > 0) && "
                       "(myConfigPrefsPtr)",
                       UNIT) ||
      myConfigDataPtr.isNull())
  {
    accept();
    return;
  }
  const auto mode = KxQConfigUserPrefs::StoreConfigMode(myMode);
  const auto type = KxQConfigUserPrefs::ConfigFileType(myCurrentFileType);
  QStringList chosen;
  QTreeWidgetItem *all = myTree->topLevelItem(0);
  auto takeSections = [&](QTreeWidgetItem *parent)
  {
    for (int i = 0; i < parent->childCount(); ++i)
    {
      QTreeWidgetItem *item = parent->child(i);
      const QString section = myConfigDataPtr->sectionNameOf(item->text(0));
      const bool isChecked = item->checkState(0) != Qt::Unchecked;
      myConfigPrefsPtr->setSectionSelected(mode, type, section, isChecked);
      if (isChecked)
        chosen.append(section);
    }
  };
  if (myHasCategories)
  {
    for (int i = 0; i < all->childCount(); ++i)
    {
      QTreeWidgetItem *category = all->child(i);
      const Qt::CheckState state = category->checkState(0);
      myConfigPrefsPtr->setCategoryState(mode, type, category->text(0),
                                         state == Qt::Checked ? KxQConfigUserPrefs::CATEGORY_CHECKED
                                         : state == Qt::Unchecked
                                             ? KxQConfigUserPrefs::CATEGORY_UNCHECKED
                                             : KxQConfigUserPrefs::CATEGORY_PARTLY_CHECKED);
      myConfigPrefsPtr->setCategoryExpanded(mode, type, category->text(0), category->isExpanded());
      takeSections(category);
    }
  }
  else
  {
    takeSections(all);
  }
  myConfigPrefsPtr->setCurrentFileType(mode, type);
  myConfigPrefsPtr->setCurrentSections(mode, chosen);
  accept();
}

void FWEStoreConfigDialog::handleCancel()
{
  reject();
}

void FWEStoreConfigDialog::done(int result)
{
  QDialog::done(result);
}

QStringList FWEStoreConfigDialog::findSectionsInFile(const QString &fileName, bool *isOk,
                                                     QString *errorText)
{
  QStringList sections;
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
  {
    if (isOk != nullptr)
      *isOk = false;
    if (errorText != nullptr)
      *errorText = tr("File %1 could not be opened.").arg(storeLastComponent(fileName));
    return sections;
  }
  // A line is read whole: the tail of a long line is not a line of its own.
  QByteArray line;
  bool isLineStart = true;
  while (!file.atEnd())
  {
    const QByteArray chunk = file.readLine(STORE_LINE_CHUNK + 1);
    if (chunk.isEmpty())
      break;
    if (isLineStart)
      line = chunk;
    else
      line += chunk;
    isLineStart = chunk.endsWith('\n');
    if (!isLineStart && !file.atEnd())
      continue;
    const QString text = QString::fromUtf8(line);
    if (text.startsWith(QLatin1String("Section ")))
    {
      const QString name = text.mid(8).trimmed();
      qDebug("FWEStoreConfigDialog::findSectionsInFile found section %s",
             name.toUtf8().constData());
      sections.append(name);
    }
    isLineStart = true;
  }
  file.close();
  if (sections.isEmpty())
  {
    if (isOk != nullptr)
      *isOk = false;
    if (errorText != nullptr)
      *errorText = tr("File %1 does not appear to be a valid configuration file.\nNo sections "
                      "were found.\n\n")
                       .arg(storeLastComponent(fileName));
    return sections;
  }
  if (isOk != nullptr)
    *isOk = true;
  if (errorText != nullptr)
    *errorText = QString();
  return sections;
}
