#include "KxQGui/KxQHighlightIcons.h"

#include <QAbstractButton>

void KxQHighlightIcons::remember(const QIcon &icon, int pixmapSize)
{
  if (isSet())
    return;
  myNormalIcon = icon;
  myHighlightedIcon = icon;
  myHighlightedIcon.addPixmap(icon.pixmap(pixmapSize, QIcon::Active, QIcon::Off), QIcon::Normal,
                              QIcon::Off);
}

void KxQHighlightIcons::show(QAbstractButton *button, bool isHighlighted) const
{
  if (isSet())
    button->setIcon(isHighlighted ? myHighlightedIcon : myNormalIcon);
}

void KxQHighlightIcons::setBackground(QWidget *widget, const QColor &color)
{
  QPalette palette = widget->palette();
  palette.setBrush(widget->backgroundRole(), QBrush(color));
  widget->setPalette(palette);
}
