#include "KxQGui/KxQConfigUserPrefs.h"

#include "KxQCore/DerivedSettings.h"
#include "KxQCore/KxQGlobal.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>

namespace
{
const char *UNIT = "KxQGui/KxQConfigUserPrefs";
const char *ALL = "_All";
const char *const MODE_GROUPS[] = {"/Save", "/Load"};
const char *const FILE_TYPE_GROUPS[] = {"/General", "/RobotModel", "/Calibration"};
const int MIN_PRIORITY[] = {KxPriority::BASIC, KxPriority::FACTORY, KxPriority::CALIBRATION};
const int MAX_PRIORITY[] = {KxPriority::EXPERT, KxPriority::FACTORY, KxPriority::CALIBRATION};

QString toSettingsName(const QString &key)
{
  return key.isEmpty() ? QString::fromLatin1(ALL) : key;
}

QString fromSettingsName(const QString &name)
{
  return name.isEmpty() || name == QLatin1String(ALL) ? QString() : name;
}

void writeConfigList(QSettings *settings, const QString &key, const QStringList &list)
{
  if (DerivedSettings *derived = qobject_cast<DerivedSettings *>(settings))
    derived->writeStringList(key, list, QLatin1Char('|'));
  else
    settings->setValue(key, list.join(QLatin1Char('|')));
}

QStringList readConfigList(QSettings *settings, const QString &key, bool *found)
{
  if (DerivedSettings *derived = qobject_cast<DerivedSettings *>(settings))
    return derived->readStringList(key, QLatin1Char('|'), found);
  if (found != nullptr)
    *found = settings->contains(key);
  const QString text = settings->value(key).toString();
  return text.isEmpty() ? QStringList() : text.split(QLatin1Char('|'), Qt::KeepEmptyParts);
}

void appendOnce(QStringList *list, const QString &name)
{
  if (!list->contains(name))
    list->append(name);
}
} // namespace

KxQConfigUserPrefs::KxQConfigUserPrefs(const QString &settingsGroup, bool readState,
                                       QObject *parent, const char *name)
    : KxQUserPrefs(parent, name), mySettingsGroup(settingsGroup), myPathName(QDir::homePath()),
      myIsShowLoadFileComplete(true), myIsShowResetComplete(true), myIsRestoreDialogSettings(true),
      myIsSaveDialogSettings(true), myWidth(0), myHeight(0), myX(-1), myY(-1),
      myPriority(KxPriority::BASIC)
{
  if (readState)
  {
    this->readState();
    if (QCoreApplication::instance() != nullptr)
      connect(QCoreApplication::instance(), SIGNAL(aboutToQuit()), this, SLOT(saveState()));
  }
}

KxQConfigUserPrefs::~KxQConfigUserPrefs() = default;

int KxQConfigUserPrefs::minPriorityOfFileType(ConfigFileType fileType)
{
  return isValidFileType(fileType) ? MIN_PRIORITY[fileType] : KxPriority::BASIC;
}

int KxQConfigUserPrefs::maxPriorityOfFileType(ConfigFileType fileType)
{
  return isValidFileType(fileType) ? MAX_PRIORITY[fileType] : KxPriority::EXPERT;
}

bool KxQConfigUserPrefs::isValidMode(int mode)
{
  return KXQ_ASSERT_TEXT(mode >= 0 && mode < STORE_MODE_COUNT,
                         "(mode >= 0) && (mode < STORE_MODE_COUNT)", UNIT);
}

bool KxQConfigUserPrefs::isValidFileType(int fileType)
{
  return KXQ_ASSERT_TEXT(fileType >= 0 && fileType < FILE_TYPE_COUNT,
                         "(fileType >= 0) && (fileType < FILE_TYPE_COUNT)", UNIT);
}

bool KxQConfigUserPrefs::setPrefs(const KxQUserPrefs *other)
{
  const KxQConfigUserPrefs *prefs = qobject_cast<const KxQConfigUserPrefs *>(other);
  if (prefs == nullptr)
    return false;
  if (prefs == this)
    return true;
  myCategory = prefs->myCategory;
  myExtraPriority = prefs->myExtraPriority;
  mySectionByCategory = prefs->mySectionByCategory;
  myPathName = prefs->myPathName;
  myIsShowLoadFileComplete = prefs->myIsShowLoadFileComplete;
  myIsShowResetComplete = prefs->myIsShowResetComplete;
  myIsRestoreDialogSettings = prefs->myIsRestoreDialogSettings;
  myIsSaveDialogSettings = prefs->myIsSaveDialogSettings;
  myWidth = prefs->myWidth;
  myHeight = prefs->myHeight;
  myX = prefs->myX;
  myY = prefs->myY;
  mySection = prefs->mySection;
  myPriority = prefs->myPriority;
  myParameter = prefs->myParameter;
  myCategories = prefs->myCategories;
  mySections = prefs->mySections;
  for (int mode = 0; mode < STORE_MODE_COUNT; ++mode)
    myStore[mode] = prefs->myStore[mode];
  return true;
}

KxQUserPrefs *KxQConfigUserPrefs::clone()
{
  KxQConfigUserPrefs *copy = new KxQConfigUserPrefs(settingsGroup(), false, nullptr, nullptr);
  copy->setPrefs(this);
  return copy;
}

KxQUserPrefs *KxQConfigUserPrefs::createDefault()
{
  return new KxQConfigUserPrefs(settingsGroup(), false, nullptr, nullptr);
}

QString KxQConfigUserPrefs::settingsGroup()
{
  return mySettingsGroup.isEmpty() ? QStringLiteral("/ConfigData") : mySettingsGroup;
}

// ---------------------------------------------------------------------------
// Settings

void KxQConfigUserPrefs::doSaveState(QSettings *settings)
{
  settings->setValue(QStringLiteral("/selectedCategory"), myCategory);
  QStringList categoryList;
  settings->beginGroup(QStringLiteral("/SectionSelected"));
  for (auto it = mySectionByCategory.constBegin(); it != mySectionByCategory.constEnd(); ++it)
  {
    const QString name = toSettingsName(it.key());
    appendOnce(&categoryList, name);
    settings->setValue(QLatin1Char('/') + name, it.value());
  }
  settings->endGroup();
  writeConfigList(settings, QStringLiteral("/categoryList"), categoryList);

  settings->setValue(QStringLiteral("/pathName"), myPathName);
  settings->setValue(QStringLiteral("/isShowLoadFile"), myIsShowLoadFileComplete);
  settings->setValue(QStringLiteral("/isShowReset"), myIsShowResetComplete);
  settings->setValue(QStringLiteral("/isRestoreDialog"), myIsRestoreDialogSettings);
  settings->setValue(QStringLiteral("/isSaveDialog"), myIsSaveDialogSettings);
  settings->setValue(QStringLiteral("/width"), myWidth);
  settings->setValue(QStringLiteral("/height"), myHeight);
  settings->setValue(QStringLiteral("/x"), myX);
  settings->setValue(QStringLiteral("/y"), myY);
  settings->setValue(QStringLiteral("/section"), mySection);
  settings->setValue(QStringLiteral("/priority"), int(myPriority));
  settings->setValue(QStringLiteral("/parameter"), myParameter);

  settings->beginGroup(QStringLiteral("/StoreConfig"));
  for (int mode = 0; mode < STORE_MODE_COUNT; ++mode)
  {
    const StoreRecord &store = myStore[mode];
    settings->beginGroup(QString::fromLatin1(MODE_GROUPS[mode]));
    for (int type = 0; type < FILE_TYPE_COUNT; ++type)
    {
      const FileTypeRecord &record = store.fileTypes[type];
      QStringList categories;
      QStringList sections;
      settings->beginGroup(QString::fromLatin1(FILE_TYPE_GROUPS[type]));
      settings->beginGroup(QStringLiteral("/CategoryState"));
      for (auto it = record.categoryState.constBegin(); it != record.categoryState.constEnd(); ++it)
      {
        const QString name = toSettingsName(it.key());
        appendOnce(&categories, name);
        settings->setValue(QLatin1Char('/') + name, it.value());
      }
      settings->endGroup();
      settings->beginGroup(QStringLiteral("/CategoryExpanded"));
      for (auto it = record.categoryExpanded.constBegin(); it != record.categoryExpanded.constEnd();
           ++it)
      {
        const QString name = toSettingsName(it.key());
        appendOnce(&categories, name);
        settings->setValue(QLatin1Char('/') + name, it.value());
      }
      settings->endGroup();
      settings->beginGroup(QStringLiteral("/SectionSelected"));
      for (auto it = record.sectionSelected.constBegin(); it != record.sectionSelected.constEnd();
           ++it)
      {
        if (it.key().isEmpty())
          continue;
        appendOnce(&sections, it.key());
        settings->setValue(QLatin1Char('/') + it.key(), it.value());
      }
      settings->endGroup();
      writeConfigList(settings, QStringLiteral("/categories"), categories);
      writeConfigList(settings, QStringLiteral("/sections"), sections);
      settings->endGroup();
    }
    settings->setValue(QStringLiteral("/currentFileType"), int(store.currentFileType));
    writeConfigList(settings, QStringLiteral("/currentSections"), store.currentSections);
    settings->setValue(QStringLiteral("/dialogWidth"), store.dialogSize.width());
    settings->setValue(QStringLiteral("/dialogHeight"), store.dialogSize.height());
    settings->setValue(QStringLiteral("/dialogX"), store.dialogPosition.x());
    settings->setValue(QStringLiteral("/dialogY"), store.dialogPosition.y());
    settings->endGroup();
  }
  settings->endGroup();

  QStringList keyNames;
  settings->beginGroup(QStringLiteral("/Categories"));
  for (auto it = myCategories.constBegin(); it != myCategories.constEnd(); ++it)
  {
    appendOnce(&keyNames, it.key());
    writeConfigList(settings, it.key(), it.value());
  }
  settings->endGroup();
  settings->beginGroup(QStringLiteral("/Sections"));
  for (auto it = mySections.constBegin(); it != mySections.constEnd(); ++it)
  {
    appendOnce(&keyNames, it.key());
    writeConfigList(settings, it.key(), it.value());
  }
  settings->endGroup();
  writeConfigList(settings, QStringLiteral("/sectionKeyNames"), keyNames);
}

void KxQConfigUserPrefs::doReadState(QSettings *settings)
{
  myCategory = settings->value(QStringLiteral("/selectedCategory"), myCategory).toString();
  bool hasCategoryList = false;
  const QStringList categoryList =
      readConfigList(settings, QStringLiteral("/categoryList"), &hasCategoryList);
  settings->beginGroup(QStringLiteral("/SectionSelected"));
  const QString defaultSection = settings->value(QStringLiteral("/default"), QString()).toString();
  if (hasCategoryList)
    mySectionByCategory[QString()] = defaultSection;
  for (const QString &name : categoryList)
  {
    const QString settingsName = toSettingsName(fromSettingsName(name));
    mySectionByCategory[fromSettingsName(name)] =
        settings->value(QLatin1Char('/') + settingsName, QString()).toString();
  }
  settings->endGroup();

  myPathName = settings->value(QStringLiteral("/pathName"), myPathName).toString();
  myIsShowLoadFileComplete =
      settings->value(QStringLiteral("/isShowLoadFile"), myIsShowLoadFileComplete).toBool();
  myIsShowResetComplete =
      settings->value(QStringLiteral("/isShowReset"), myIsShowResetComplete).toBool();
  myIsRestoreDialogSettings =
      settings->value(QStringLiteral("/isRestoreDialog"), myIsRestoreDialogSettings).toBool();
  myIsSaveDialogSettings =
      settings->value(QStringLiteral("/isSaveDialog"), myIsSaveDialogSettings).toBool();
  myWidth = settings->value(QStringLiteral("/width"), myWidth).toInt();
  myHeight = settings->value(QStringLiteral("/height"), myHeight).toInt();
  myX = settings->value(QStringLiteral("/x"), myX).toInt();
  myY = settings->value(QStringLiteral("/y"), myY).toInt();
  mySection = settings->value(QStringLiteral("/section"), mySection).toString();
  const int priority = settings->value(QStringLiteral("/priority"), int(myPriority)).toInt();
  if (priority >= 0 && priority <= 6)
    myPriority = KxPriority::Priority(priority);
  myParameter = settings->value(QStringLiteral("/parameter"), myParameter).toString();

  settings->beginGroup(QStringLiteral("/StoreConfig"));
  for (int mode = 0; mode < STORE_MODE_COUNT; ++mode)
  {
    StoreRecord &store = myStore[mode];
    settings->beginGroup(QString::fromLatin1(MODE_GROUPS[mode]));
    for (int type = 0; type < FILE_TYPE_COUNT; ++type)
    {
      FileTypeRecord &record = store.fileTypes[type];
      settings->beginGroup(QString::fromLatin1(FILE_TYPE_GROUPS[type]));
      const QStringList categories =
          readConfigList(settings, QStringLiteral("/categories"), nullptr);
      const QStringList sections = readConfigList(settings, QStringLiteral("/sections"), nullptr);
      settings->beginGroup(QStringLiteral("/CategoryState"));
      for (const QString &name : categories)
      {
        const int state = settings->value(QLatin1Char('/') + name, -1).toInt();
        if (state >= CATEGORY_UNCHECKED && state <= CATEGORY_CHECKED)
          record.categoryState[fromSettingsName(name)] = state;
      }
      settings->endGroup();
      settings->beginGroup(QStringLiteral("/CategoryExpanded"));
      for (const QString &name : categories)
        record.categoryExpanded[fromSettingsName(name)] =
            settings->value(QLatin1Char('/') + name, true).toBool();
      settings->endGroup();
      settings->beginGroup(QStringLiteral("/SectionSelected"));
      for (const QString &name : sections)
        record.sectionSelected[name] = settings->value(QLatin1Char('/') + name, true).toBool();
      settings->endGroup();
      settings->endGroup();
    }
    const int fileType =
        settings->value(QStringLiteral("/currentFileType"), int(store.currentFileType)).toInt();
    if (fileType >= FILE_GENERAL && fileType < FILE_TYPE_COUNT)
      store.currentFileType = ConfigFileType(fileType);
    store.currentSections = readConfigList(settings, QStringLiteral("/currentSections"), nullptr);
    store.dialogSize =
        QSize(settings->value(QStringLiteral("/dialogWidth"), store.dialogSize.width()).toInt(),
              settings->value(QStringLiteral("/dialogHeight"), store.dialogSize.height()).toInt());
    store.dialogPosition =
        QPoint(settings->value(QStringLiteral("/dialogX"), store.dialogPosition.x()).toInt(),
               settings->value(QStringLiteral("/dialogY"), store.dialogPosition.y()).toInt());
    settings->endGroup();
  }
  settings->endGroup();

  bool hasKeyNames = false;
  const QStringList keyNames =
      readConfigList(settings, QStringLiteral("/sectionKeyNames"), &hasKeyNames);
  if (!hasKeyNames)
    return;
  settings->beginGroup(QStringLiteral("/Categories"));
  for (const QString &key : keyNames)
  {
    bool found = false;
    const QStringList list = readConfigList(settings, key, &found);
    if (found)
      myCategories[key] = list;
  }
  settings->endGroup();
  settings->beginGroup(QStringLiteral("/Sections"));
  for (const QString &key : keyNames)
  {
    bool found = false;
    const QStringList list = readConfigList(settings, key, &found);
    if (found)
      mySections[key] = list;
  }
  settings->endGroup();
}

// ---------------------------------------------------------------------------
// Getters

QString KxQConfigUserPrefs::getCategory()
{
  return myCategory;
}

bool KxQConfigUserPrefs::isExtraPrioritySelected(const QString &category)
{
  return myExtraPriority.value(category, false);
}

QString KxQConfigUserPrefs::getSection()
{
  return mySection;
}

QString KxQConfigUserPrefs::getSection(const QString &category)
{
  return mySectionByCategory.value(category);
}

QString KxQConfigUserPrefs::getPathName()
{
  return myPathName;
}

bool KxQConfigUserPrefs::isShowLoadFileComplete()
{
  return myIsShowLoadFileComplete;
}

bool KxQConfigUserPrefs::isShowResetComplete()
{
  return myIsShowResetComplete;
}

bool KxQConfigUserPrefs::isRestoreDialogSettings()
{
  return true;
}

bool KxQConfigUserPrefs::isSaveDialogSettings()
{
  return myIsSaveDialogSettings;
}

int KxQConfigUserPrefs::getWidth()
{
  return myWidth;
}

int KxQConfigUserPrefs::getHeight()
{
  return myHeight;
}

int KxQConfigUserPrefs::getX()
{
  return myX;
}

int KxQConfigUserPrefs::getY()
{
  return myY;
}

KxPriority::Priority KxQConfigUserPrefs::getPriority()
{
  return myPriority;
}

QString KxQConfigUserPrefs::getParameter()
{
  return myParameter;
}

QStringList KxQConfigUserPrefs::getCategories(const QString &settingsKey)
{
  if (!KXQ_ASSERT_TEXT(!settingsKey.isEmpty(), "!KxQ::isStringEmpty(settingsKey)", UNIT))
    return QStringList();
  return myCategories.value(settingsKey);
}

QStringList KxQConfigUserPrefs::getSections(const QString &settingsKey)
{
  if (!KXQ_ASSERT_TEXT(!settingsKey.isEmpty(), "!KxQ::isStringEmpty(settingsKey)", UNIT))
    return QStringList();
  return mySections.value(settingsKey);
}

int KxQConfigUserPrefs::getCategoryState(StoreConfigMode mode, ConfigFileType fileType,
                                         const QString &categoryName)
{
  if (!isValidMode(mode) || !isValidFileType(fileType))
    return CATEGORY_CHECKED;
  return myStore[mode].fileTypes[fileType].categoryState.value(categoryName, CATEGORY_CHECKED);
}

bool KxQConfigUserPrefs::isCategoryExpanded(StoreConfigMode mode, ConfigFileType fileType,
                                            const QString &categoryName)
{
  if (!isValidMode(mode) || !isValidFileType(fileType))
    return true;
  return myStore[mode].fileTypes[fileType].categoryExpanded.value(categoryName, true);
}

bool KxQConfigUserPrefs::isSectionSelected(StoreConfigMode mode, ConfigFileType fileType,
                                           const QString &sectionName)
{
  if (!isValidMode(mode) || !isValidFileType(fileType))
    return true;
  return myStore[mode].fileTypes[fileType].sectionSelected.value(sectionName, true);
}

KxQConfigUserPrefs::ConfigFileType KxQConfigUserPrefs::getCurrentFileType(StoreConfigMode mode)
{
  return isValidMode(mode) ? myStore[mode].currentFileType : FILE_GENERAL;
}

QStringList KxQConfigUserPrefs::getCurrentSections(StoreConfigMode mode)
{
  return isValidMode(mode) ? myStore[mode].currentSections : QStringList();
}

QSize KxQConfigUserPrefs::getDialogDimensions(StoreConfigMode mode)
{
  return isValidMode(mode) ? myStore[mode].dialogSize : QSize(480, 600);
}

QPoint KxQConfigUserPrefs::getDialogPosition(StoreConfigMode mode)
{
  return isValidMode(mode) ? myStore[mode].dialogPosition : QPoint(0, 0);
}

// ---------------------------------------------------------------------------
// Setters

void KxQConfigUserPrefs::setCategory(const QString &cat)
{
  if (cat == myCategory)
    return;
  myCategory = cat;
  emit prefsChanged();
}

void KxQConfigUserPrefs::setExtraPrioritySelected(const QString &category, bool b)
{
  if (b != isExtraPrioritySelected(category))
    myExtraPriority[category] = b;
}

void KxQConfigUserPrefs::setSection(const QString &section)
{
  mySection = section;
}

void KxQConfigUserPrefs::setSection(const QString &category, const QString &section)
{
  if (!mySectionByCategory.contains(category) || mySectionByCategory.value(category) != section)
    mySectionByCategory[category] = section;
}

void KxQConfigUserPrefs::setPathName(const QString &pathName)
{
  if (pathName == myPathName)
    return;
  myPathName = pathName;
  emit prefsChanged();
}

void KxQConfigUserPrefs::setShowLoadFileComplete(bool isShow)
{
  if (isShow == myIsShowLoadFileComplete)
    return;
  myIsShowLoadFileComplete = isShow;
  emit prefsChanged();
}

void KxQConfigUserPrefs::setShowResetComplete(bool isShow)
{
  if (isShow == myIsShowResetComplete)
    return;
  myIsShowResetComplete = isShow;
  emit prefsChanged();
}

void KxQConfigUserPrefs::setRestoreDialogSettings(bool isRestore)
{
  myIsRestoreDialogSettings = isRestore;
}

void KxQConfigUserPrefs::setSaveDialogSettings(bool isSave)
{
  myIsSaveDialogSettings = isSave;
}

void KxQConfigUserPrefs::setWidth(int w)
{
  myWidth = w;
}

void KxQConfigUserPrefs::setHeight(int h)
{
  myHeight = h;
}

void KxQConfigUserPrefs::setX(int x)
{
  myX = x;
}

void KxQConfigUserPrefs::setY(int y)
{
  myY = y;
}

void KxQConfigUserPrefs::setPriority(KxPriority::Priority priority)
{
  myPriority = priority;
}

void KxQConfigUserPrefs::setParameter(const QString &param)
{
  myParameter = param;
}

void KxQConfigUserPrefs::setCategoryState(StoreConfigMode mode, ConfigFileType fileType,
                                          const QString &categoryName, CategoryState state)
{
  if (isValidMode(mode) && isValidFileType(fileType))
    myStore[mode].fileTypes[fileType].categoryState[categoryName] = state;
}

void KxQConfigUserPrefs::setCategoryExpanded(StoreConfigMode mode, ConfigFileType fileType,
                                             const QString &categoryName, bool isExpanded)
{
  if (isValidMode(mode) && isValidFileType(fileType))
    myStore[mode].fileTypes[fileType].categoryExpanded[categoryName] = isExpanded;
}

void KxQConfigUserPrefs::setSectionSelected(StoreConfigMode mode, ConfigFileType fileType,
                                            const QString &sectionName, bool isSelected)
{
  if (isValidMode(mode) && isValidFileType(fileType))
    myStore[mode].fileTypes[fileType].sectionSelected[sectionName] = isSelected;
}

void KxQConfigUserPrefs::setCurrentFileType(StoreConfigMode mode, ConfigFileType fileType)
{
  if (isValidMode(mode) && isValidFileType(fileType))
    myStore[mode].currentFileType = fileType;
}

void KxQConfigUserPrefs::setCurrentSections(StoreConfigMode mode, const QStringList &sections)
{
  if (isValidMode(mode))
    myStore[mode].currentSections = sections;
}

void KxQConfigUserPrefs::setDialogDimensions(StoreConfigMode mode, const QSize &size)
{
  if (isValidMode(mode))
    myStore[mode].dialogSize = size;
}

void KxQConfigUserPrefs::setDialogPosition(StoreConfigMode mode, const QPoint &pos)
{
  if (isValidMode(mode))
    myStore[mode].dialogPosition = pos;
}

void KxQConfigUserPrefs::setCategories(const QString &settingsKey, const QStringList &categories)
{
  if (KXQ_ASSERT_TEXT(!settingsKey.isEmpty(), "!KxQ::isStringEmpty(settingsKey)", UNIT))
    myCategories[settingsKey] = categories;
}

void KxQConfigUserPrefs::setSections(const QString &settingsKey, const QStringList &sections)
{
  if (KXQ_ASSERT_TEXT(!settingsKey.isEmpty(), "!KxQ::isStringEmpty(settingsKey)", UNIT))
    mySections[settingsKey] = sections;
}
