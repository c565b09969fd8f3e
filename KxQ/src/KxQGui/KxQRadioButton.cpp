#include "KxQGui/KxQRadioButton.h"

KxQRadioButton::KxQRadioButton(const QString &text, QWidget *parent, const char *name)
    : QRadioButton(text, parent)
{
  setObjectName(name != nullptr ? QString::fromLatin1(name) : QString(""));
}

KxQRadioButton::~KxQRadioButton() = default;

void KxQRadioButton::setPixmap(QPixmap pixmap)
{
  setIcon(QIcon(pixmap));
}

void KxQRadioButton::setPixmap(QString pixmapName, QString pixmapRelativePath)
{
  setPixmap(KxQ::loadRefreshablePixmap(myPixmapInfo, this, pixmapName, pixmapRelativePath));
}

void KxQRadioButton::refreshPixmaps()
{
  if (myPixmapInfo && myPixmapInfo->isPixmapSet())
    setPixmap(myPixmapInfo->pixmapName(), myPixmapInfo->pixmapRelativePath());
}
