#include "FWEWidgets/FWEIconLabel.h"

#include <QApplication>
#include <QStyle>

FWEIconLabel::FWEIconLabel(const QIcon &icon, QWidget *parent, const char *name,
                           Qt::WindowFlags flags)
    : KxQLabel(parent, name, flags), myIcon(icon)
{
  setIconEnabled(true);
}

FWEIconLabel::~FWEIconLabel() = default;

QPixmap FWEIconLabel::smallPixmap(const QIcon &icon, QIcon::Mode mode)
{
  const int size = QApplication::style()->pixelMetric(QStyle::PM_SmallIconSize);
  return icon.pixmap(size, size, mode, QIcon::Off);
}

void FWEIconLabel::setIconEnabled(bool isEnabled)
{
  KxQLabel::setPixmap(smallPixmap(myIcon, isEnabled ? QIcon::Normal : QIcon::Disabled));
}
