#include "FWEWidgets/FWERobotDataStoreUserPrefs.h"

#include "KxQCore/KxQGlobal.h"

#include <QCoreApplication>
#include <QSettings>

namespace
{
const char *const UNIT = "FWEGui/FWERobotDataStoreUserPrefs";
}

FWERobotDataStoreUserPrefs::FWERobotDataStoreUserPrefs(const QString &subGroup, bool isRead,
                                                       QObject *parent, const char *name)
    : KxQUserPrefs(parent, name), mySubGroup(subGroup), myIsExpandList(false)
{
  if (isRead)
  {
    readState();
    if (QCoreApplication::instance() != nullptr)
      connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
              &KxQUserPrefs::saveState);
  }
}

FWERobotDataStoreUserPrefs::~FWERobotDataStoreUserPrefs() = default;

QString FWERobotDataStoreUserPrefs::settingsGroup()
{
  return mySubGroup;
}

bool FWERobotDataStoreUserPrefs::isShowDataItem(const QString &itemName)
{
  return myShowDataItems.value(itemName, false);
}

bool FWERobotDataStoreUserPrefs::isExpandList()
{
  return myIsExpandList;
}

QStringList FWERobotDataStoreUserPrefs::getShowDataItems()
{
  QStringList names;
  for (auto it = myShowDataItems.constBegin(); it != myShowDataItems.constEnd(); ++it)
    if (it.value())
      names.append(it.key());
  return names;
}

bool FWERobotDataStoreUserPrefs::setShowDataItem(const QString &itemName, bool isShow)
{
  if (isShowDataItem(itemName) == isShow)
    return false;
  qDebug("%s %s = %d", qUtf8Printable(settingsGroup()), qUtf8Printable(itemName), int(isShow));
  myShowDataItems[itemName] = isShow;
  emit prefsChanged();
  return true;
}

bool FWERobotDataStoreUserPrefs::setShowDataItems(const QList<QString> &itemNameList, bool isShow)
{
  bool isChanged = false;
  for (const QString &name : itemNameList)
  {
    if (isShowDataItem(name) == isShow)
      continue;
    myShowDataItems[name] = isShow;
    isChanged = true;
  }
  if (isChanged)
    emit prefsChanged();
  return isChanged;
}

bool FWERobotDataStoreUserPrefs::setExpandList(bool expandList)
{
  if (myIsExpandList == expandList)
    return false;
  qDebug("%s ExpandList = %d", qUtf8Printable(settingsGroup()), int(expandList));
  myIsExpandList = expandList;
  emit prefsChanged();
  return true;
}

bool FWERobotDataStoreUserPrefs::setPrefs(const KxQUserPrefs *other)
{
  const auto *prefs = qobject_cast<const FWERobotDataStoreUserPrefs *>(other);
  if (prefs == nullptr)
    return false;
  if (prefs != this)
    myShowDataItems = prefs->myShowDataItems;
  myIsExpandList = prefs->myIsExpandList;
  emit prefsChanged();
  return true;
}

KxQUserPrefs *FWERobotDataStoreUserPrefs::clone()
{
  auto *copy = new FWERobotDataStoreUserPrefs(mySubGroup, false);
  copy->setPrefs(this);
  return copy;
}

KxQUserPrefs *FWERobotDataStoreUserPrefs::createDefault()
{
  return new FWERobotDataStoreUserPrefs(mySubGroup, false);
}

void FWERobotDataStoreUserPrefs::doSaveState(QSettings *settings)
{
  settings->setValue("detailNames", getShowDataItems());
  settings->setValue("ExpandList", myIsExpandList);
}

void FWERobotDataStoreUserPrefs::doReadState(QSettings *settings)
{
  const bool wasBlocked = blockSignals(true);
  KXQ_ASSERT_TEXT(settings->contains("detailNames"), "ok", UNIT);
  const QStringList names = settings->value("detailNames", QStringList()).toStringList();
  for (const QString &name : names)
    setShowDataItem(name, true);
  myIsExpandList = settings->value("ExpandList", false).toBool();
  blockSignals(wasBlocked);
  emit prefsChanged();
}
