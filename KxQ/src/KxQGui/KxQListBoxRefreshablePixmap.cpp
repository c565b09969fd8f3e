#include "KxQGui/KxQListBoxRefreshablePixmap.h"

#include "KxQCore/KxQEnv.h"

KxQListBoxRefreshablePixmap::KxQListBoxRefreshablePixmap(const QPixmap &pixmap,
                                                         const QString &pixmapName,
                                                         const QString &pixmapRelativePath)
    : QListWidgetItem(QIcon(pixmap), QString()), myPixmapName(pixmapName),
      myPixmapRelativePath(pixmapRelativePath)
{
}

KxQListBoxRefreshablePixmap::~KxQListBoxRefreshablePixmap() = default;

QString KxQListBoxRefreshablePixmap::pixmapName() const
{
  return myPixmapName;
}

QString KxQListBoxRefreshablePixmap::pixmapRelativePath() const
{
  return myPixmapRelativePath;
}
