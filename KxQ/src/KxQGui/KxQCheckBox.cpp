#include "KxQGui/KxQCheckBox.h"

#include "KxQGui/KxQPassArrowKeys.h"

#include <QKeyEvent>

KxQCheckBox::KxQCheckBox(const QString &text, QWidget *parent, const char *name,
                         bool isPassArrowKeys)
    : QCheckBox(text, parent)
{
  init(name, isPassArrowKeys);
}

KxQCheckBox::KxQCheckBox(QWidget *parent, const char *name, bool isPassArrowKeys)
    : QCheckBox(parent)
{
  init(name, isPassArrowKeys);
}

KxQCheckBox::~KxQCheckBox() = default;

void KxQCheckBox::init(const char *name, bool isPassArrowKeys)
{
  myIsPassArrowKeys = isPassArrowKeys;
  if (name != nullptr)
    setObjectName(QString::fromLatin1(name));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void KxQCheckBox::setPixmap(QString pixmapName, QString pixmapRelativePath)
{
  setPixmap(KxQ::loadRefreshablePixmap(myPixmapInfo, this, pixmapName, pixmapRelativePath));
}

void KxQCheckBox::setPixmap(QPixmap pixmap)
{
  setIcon(QIcon(pixmap));
}

void KxQCheckBox::refreshPixmaps()
{
  if (myPixmapInfo && myPixmapInfo->isPixmapSet())
    setPixmap(myPixmapInfo->pixmapName(), myPixmapInfo->pixmapRelativePath());
}

void KxQCheckBox::keyPressEvent(QKeyEvent *event)
{
  if (!myIsPassArrowKeys || KxQ::passArrowKey(this, event, true))
    QCheckBox::keyPressEvent(event);
}
