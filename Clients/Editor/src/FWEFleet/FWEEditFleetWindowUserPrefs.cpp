#include "FWEFleet/FWEEditFleetWindowUserPrefs.h"

#include "KxQMap/KxQMapItem.h"
#include "KxQMap/KxQMapPrototypeMgr.h"

#include <QCoreApplication>
#include <QSettings>

FWEEditFleetWindowUserPrefs::FWEEditFleetWindowUserPrefs(const QString &settingsGroup, bool read,
                                                         QObject *parent, const char *name)
    : FWEBaseMapWindowUserPrefs(settingsGroup, false, parent, name), myIsShowRobotItems(false),
      myIsShowRobotLabels(true)
{
  if (read)
  {
    readState();
    if (QCoreApplication::instance() != nullptr)
      connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
              &KxQUserPrefs::saveState);
  }
}

FWEEditFleetWindowUserPrefs::~FWEEditFleetWindowUserPrefs() = default;

bool FWEEditFleetWindowUserPrefs::setPrefs(const KxQUserPrefs *other)
{
  const auto *prefs = qobject_cast<const FWEEditFleetWindowUserPrefs *>(other);
  if (prefs == nullptr)
    return false;
  FWEBaseMapWindowUserPrefs::setPrefs(other);
  myIsShowRobotItems = prefs->myIsShowRobotItems;
  myIsShowRobotLabels = prefs->myIsShowRobotLabels;
  return true;
}

KxQUserPrefs *FWEEditFleetWindowUserPrefs::clone()
{
  auto *copy = new FWEEditFleetWindowUserPrefs(settingsGroup(), false);
  copy->setPrefs(this);
  return copy;
}

KxQUserPrefs *FWEEditFleetWindowUserPrefs::createDefault()
{
  return new FWEEditFleetWindowUserPrefs(settingsGroup(), false);
}

void FWEEditFleetWindowUserPrefs::doSaveState(QSettings *settings)
{
  FWEBaseMapWindowUserPrefs::doSaveState(settings);
  settings->setValue("/isShowRobotItems", myIsShowRobotItems);
  settings->setValue("/isShowRobotLabels", myIsShowRobotLabels);
}

void FWEEditFleetWindowUserPrefs::doReadState(QSettings *settings)
{
  FWEBaseMapWindowUserPrefs::doReadState(settings);
  myIsShowRobotItems = settings->value("/isShowRobotItems", myIsShowRobotItems).toBool();
  myIsShowRobotLabels = settings->value("/isShowRobotLabels", myIsShowRobotLabels).toBool();
}

bool FWEEditFleetWindowUserPrefs::isShowMapItem(const QString &type, KxQMapPrototypeMgr *mgr)
{
  if (!myIsShowRobotItems && isRobotItemType(type, mgr))
    return false;
  return FWEBaseMapWindowUserPrefs::isShowMapItem(type, mgr);
}

bool FWEEditFleetWindowUserPrefs::isShowRobotLabels()
{
  return myIsShowRobotLabels;
}

void FWEEditFleetWindowUserPrefs::setShowMapItem(const QString &type, bool isVisible,
                                                 KxQMapPrototypeMgr *mgr)
{
  if (!myIsShowRobotItems && isRobotItemType(type, mgr))
    return;
  FWEBaseMapWindowUserPrefs::setShowMapItem(type, isVisible, mgr);
}

bool FWEEditFleetWindowUserPrefs::isShowRobotItems()
{
  return myIsShowRobotItems;
}

void FWEEditFleetWindowUserPrefs::setShowRobotItems(bool isShow)
{
  if (isShow == myIsShowRobotItems)
    return;
  myIsShowRobotItems = isShow;
  notifyObservers();
}

void FWEEditFleetWindowUserPrefs::setShowRobotLabels(bool isShow)
{
  if (isShow == myIsShowRobotLabels)
    return;
  myIsShowRobotLabels = isShow;
  notifyObservers();
}

bool FWEEditFleetWindowUserPrefs::isRobotItemType(const QString &itemType,
                                                  KxQMapPrototypeMgr *prototypeMgr)
{
  if (itemType.isEmpty() || prototypeMgr == nullptr)
    return false;
  KxQMapItem *prototype = prototypeMgr->itemPrototype(itemType);
  if (prototype == nullptr)
    return false;
  const int layer = prototype->layerId();
  return layer >= 22 && layer <= 190 && layer != 50;
}
