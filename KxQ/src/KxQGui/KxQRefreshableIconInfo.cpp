#include "KxQGui/KxQRefreshableIconInfo.h"

KxQRefreshableIconInfo::KxQRefreshableIconInfo() : myIsIconSet(false), myHasOnPixmap(false) {}

KxQRefreshableIconInfo::KxQRefreshableIconInfo(const QString &iconName,
                                               const QString &iconRelativePath, bool hasOnPixmap)
    : myIsIconSet(true), myHasOnPixmap(hasOnPixmap), myIconName(iconName),
      myIconRelativePath(iconRelativePath)
{
}

void KxQRefreshableIconInfo::setIconInfo(const QString &iconName, const QString &iconRelativePath,
                                         bool hasOnPixmap)
{
  myIsIconSet = true;
  myIconName = iconName;
  myIconRelativePath = iconRelativePath;
  myHasOnPixmap = hasOnPixmap;
}

QIcon KxQ::loadRefreshableIcon(std::unique_ptr<KxQRefreshableIconInfo> &info, QObject *widget,
                               const QString &iconName, const QString &iconRelativePath,
                               bool hasOnPixmap)
{
  QObject *receiver = nullptr;
  if (!info)
  {
    info.reset(new KxQRefreshableIconInfo());
    receiver = widget;
  }
  info->setIconInfo(iconName, iconRelativePath, hasOnPixmap);
  return KxQEnv::getIt()->icon(iconName, iconRelativePath, hasOnPixmap, receiver,
                               receiver != nullptr ? SLOT(refreshPixmaps()) : nullptr);
}
