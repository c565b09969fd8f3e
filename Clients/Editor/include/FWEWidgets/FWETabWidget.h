#ifndef FWETABWIDGET_H
#define FWETABWIDGET_H

#include "FWEWidgets/FWETabBar.h"

#include <QStyle>
#include <QTabWidget>

/// A tab widget with bold tab labels.
class FWETabWidget : public QTabWidget
{
  Q_OBJECT

public:
  FWETabWidget(QWidget *parent, const char *name, Qt::WindowFlags flags = Qt::WindowFlags())
      : QTabWidget(parent)
  {
    if (name != nullptr)
      setObjectName(QString::fromLatin1(name));
    setWindowFlags(windowFlags() | flags);
    setTabBar(new FWETabBar(this));
    setElideMode(Qt::ElideNone);
  }

  /// Room for every tab: a tab widget with scroll buttons asks for a few
  /// tabs only, and gets so little that its first tabs scroll out of sight.
  /// Made narrower, it still scrolls them.
  QSize sizeHint() const override
  {
    QSize hint = QTabWidget::sizeHint();
    hint.setWidth(qMax(hint.width(), tabBar()->sizeHint().width() + 2 * frameWidth()));
    return hint;
  }

private:
  int frameWidth() const
  {
    return style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
  }
};

#endif // FWETABWIDGET_H
