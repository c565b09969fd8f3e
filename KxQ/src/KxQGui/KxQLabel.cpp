#include "KxQGui/KxQLabel.h"

KxQLabel::KxQLabel(const QString &text, QWidget *parent, const char *name, Qt::WindowFlags flags)
    : QLabel(text, parent, flags)
{
  if (name != nullptr)
    setObjectName(QString::fromLatin1(name));
}

KxQLabel::KxQLabel(QWidget *parent, const char *name, Qt::WindowFlags flags) : QLabel(parent, flags)
{
  if (name != nullptr)
    setObjectName(QString::fromLatin1(name));
}

KxQLabel::~KxQLabel() = default;

void KxQLabel::setPixmap(QString pixmapName, QString pixmapRelativePathName)
{
  setPixmap(KxQ::loadRefreshablePixmap(myPixmapInfo, this, pixmapName, pixmapRelativePathName));
}

void KxQLabel::setPixmap(const QPixmap &pixmap)
{
  QLabel::setPixmap(pixmap);
}

void KxQLabel::refreshPixmaps()
{
  if (myPixmapInfo && !myPixmapInfo->pixmapName().isEmpty())
    setPixmap(myPixmapInfo->pixmapName(), myPixmapInfo->pixmapRelativePath());
}
