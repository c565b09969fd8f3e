#ifndef KXQTABWIDGET_H
#define KXQTABWIDGET_H

#include <QTabWidget>

/// Tab widget with a bold tab bar whose tabs can be coloured and given icons.
class KxQTabWidget : public QTabWidget
{
  Q_OBJECT

public:
  KxQTabWidget(QWidget *parent = nullptr, const char *name = nullptr,
               Qt::WindowFlags flags = Qt::WindowFlags());

  virtual void setTabTextColor(int index, const QColor &color);
  virtual void setTabIcon(int index, const QIcon &icon);
};

#endif // KXQTABWIDGET_H
