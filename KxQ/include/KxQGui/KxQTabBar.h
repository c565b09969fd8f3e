#ifndef KXQTABBAR_H
#define KXQTABBAR_H

#include <QFont>
#include <QTabBar>

/// Tab bar whose tab texts are drawn in bold.
class KxQTabBar : public QTabBar
{
  Q_OBJECT

public:
  explicit KxQTabBar(QWidget *parent = nullptr);

private:
  QFont myNormalFont;
  QFont myBoldFont;
};

#endif // KXQTABBAR_H
