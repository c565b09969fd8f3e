#ifndef KXQREFRESHABLEICONINFO_H
#define KXQREFRESHABLEICONINFO_H

#include "KxQGui/KxQRefreshablePixmapInfo.h"

#include <QIcon>

/// What a widget remembers of an icon (and a pixmap) it loaded by name.
class KxQRefreshableIconInfo : public KxQRefreshablePixmapInfo
{
public:
  KxQRefreshableIconInfo();
  KxQRefreshableIconInfo(const QString &iconName, const QString &iconRelativePath,
                         bool hasOnPixmap);

  void setIconInfo(const QString &iconName, const QString &iconRelativePath, bool hasOnPixmap);
  bool isIconSet() const { return myIsIconSet; }
  bool hasOnPixmap() const { return myHasOnPixmap; }
  QString iconName() const { return myIconName; }
  QString iconRelativePath() const { return myIconRelativePath; }

private:
  bool myIsIconSet;
  bool myHasOnPixmap;
  QString myIconName;
  QString myIconRelativePath;
};

namespace KxQ
{
/// Loads an icon with its "active/", "disabled/" and "on/" variants by name
/// for a widget, as loadRefreshablePixmap does for a pixmap.
QIcon loadRefreshableIcon(std::unique_ptr<KxQRefreshableIconInfo> &info, QObject *widget,
                          const QString &iconName, const QString &iconRelativePath,
                          bool hasOnPixmap);
} // namespace KxQ

#endif // KXQREFRESHABLEICONINFO_H
