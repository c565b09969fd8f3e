#include "KxQGui/KxQTabWidget.h"

#include "KxQGui/KxQTabBar.h"

KxQTabWidget::KxQTabWidget(QWidget *parent, const char *name, Qt::WindowFlags flags)
    : QTabWidget(parent)
{
  setObjectName(name != nullptr ? QString::fromUtf8(name) : QString());
  setWindowFlags(flags);
  setTabBar(new KxQTabBar(this));
}

void KxQTabWidget::setTabTextColor(int index, const QColor &color)
{
  if (QTabBar *bar = tabBar())
    bar->setTabTextColor(index, color);
}

void KxQTabWidget::setTabIcon(int index, const QIcon &icon)
{
  if (QTabBar *bar = tabBar())
    bar->setTabIcon(index, icon);
}
