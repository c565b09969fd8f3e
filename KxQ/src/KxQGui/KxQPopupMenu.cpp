#include "KxQGui/KxQPopupMenu.h"

KxQPopupMenu::KxQPopupMenu(QWidget *parent, const char *name) : QMenu(parent)
{
  setObjectName(name != nullptr ? QString::fromLatin1(name) : QStringLiteral("KxQPopupMenu"));
}

KxQPopupMenu::~KxQPopupMenu() = default;

QWidget *KxQPopupMenu::ownerWidget()
{
  return myOwnerWidget;
}

void KxQPopupMenu::setOwnerWidget(QWidget *widget)
{
  myOwnerWidget = widget;
}

void KxQPopupMenu::refreshPixmaps() {}
