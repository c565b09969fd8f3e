#include "KxQGui/KxQRefreshablePixmapInfo.h"

KxQRefreshablePixmapInfo::KxQRefreshablePixmapInfo() : myIsPixmapSet(false) {}

KxQRefreshablePixmapInfo::~KxQRefreshablePixmapInfo() = default;

void KxQRefreshablePixmapInfo::setPixmapInfo(const QString &pixmapName,
                                             const QString &pixmapRelativePath)
{
  myIsPixmapSet = true;
  myPixmapName = pixmapName;
  myPixmapRelativePath = pixmapRelativePath;
}
