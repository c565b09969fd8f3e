#include "KxQGui/KxQTabBar.h"

KxQTabBar::KxQTabBar(QWidget *parent) : QTabBar(parent), myNormalFont(font()), myBoldFont(font())
{
  myBoldFont.setWeight(75);
  setFont(myBoldFont);
}
