#ifndef KXQREFRESHABLEPIXMAPINFO_H
#define KXQREFRESHABLEPIXMAPINFO_H

#include "KxQCore/KxQEnv.h"

#include <QPixmap>
#include <QString>

#include <memory>

/// What a widget remembers of a pixmap it loaded by name, so that it can load
/// it again when the icon folder changes.
class KxQRefreshablePixmapInfo
{
public:
  KxQRefreshablePixmapInfo();
  virtual ~KxQRefreshablePixmapInfo();

  void setPixmapInfo(const QString &pixmapName, const QString &pixmapRelativePath);
  bool isPixmapSet() const { return myIsPixmapSet; }
  QString pixmapName() const { return myPixmapName; }
  QString pixmapRelativePath() const { return myPixmapRelativePath; }

private:
  bool myIsPixmapSet;
  QString myPixmapName;
  QString myPixmapRelativePath;
};

namespace KxQ
{
/// Loads a pixmap by name for a widget and records the names. The first load
/// makes the record and connects the environment's iconPathChanged() to the
/// widget's refreshPixmaps(); later loads only update it, so the widget holds
/// one connection however often it loads.
template <class Info>
QPixmap loadRefreshablePixmap(std::unique_ptr<Info> &info, QObject *widget,
                              const QString &pixmapName, const QString &pixmapRelativePath)
{
  QObject *receiver = nullptr;
  if (!info)
  {
    info.reset(new Info());
    receiver = widget;
  }
  info->setPixmapInfo(pixmapName, pixmapRelativePath);
  return KxQEnv::getIt()->pixmap(pixmapName, pixmapRelativePath, receiver,
                                 receiver != nullptr ? SLOT(refreshPixmaps()) : nullptr);
}
} // namespace KxQ

#endif // KXQREFRESHABLEPIXMAPINFO_H
