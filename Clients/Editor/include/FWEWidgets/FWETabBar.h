#ifndef FWETABBAR_H
#define FWETABBAR_H

#include <QFont>
#include <QTabBar>

/// A tab bar whose labels are all bold.
class FWETabBar : public QTabBar
{
  Q_OBJECT

public:
  explicit FWETabBar(QWidget *parent = nullptr)
      : QTabBar(parent), myFont(font()), myBoldFont(font())
  {
    myBoldFont.setWeight(75);
    setFont(myBoldFont);
  }

private:
  QFont myFont;
  QFont myBoldFont;
};

#endif // FWETABBAR_H
