#ifndef FWETABWIDGET_H
#define FWETABWIDGET_H

#include "FWEGui/FWETabBar.h"

#include <QTabWidget>

/// A tab widget with bold tab labels.
class FWETabWidget : public QTabWidget
{
  Q_OBJECT

public:
  FWETabWidget(QWidget* parent, const char* name, Qt::WindowFlags flags = Qt::WindowFlags())
    : QTabWidget(parent)
  {
    if (name != nullptr)
      setObjectName(QString::fromLatin1(name));
    setWindowFlags(windowFlags() | flags);
    setTabBar(new FWETabBar(this));
  }
};

#endif // FWETABWIDGET_H
