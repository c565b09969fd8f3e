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
    // Narrower than its tabs, it elides them: scrolled, its first tabs go
    // out of sight.
    setElideMode(Qt::ElideRight);
    setUsesScrollButtons(false);
  }

  /// Room for every tab whole; its minimum (the QTabWidget's) is that of
  /// the elided tabs.
  QSize sizeHint() const override
  {
    QSize hint = QTabWidget::sizeHint();
    hint.setWidth(qMax(hint.width(), tabBar()->sizeHint().width() + 2 * frameWidth()));
    return hint;
  }

protected:
  /// An elided tab tells its whole text in its tool tip.
  void tabInserted(int index) override
  {
    QTabWidget::tabInserted(index);
    if (tabToolTip(index).isEmpty())
      setTabToolTip(index, tabText(index));
  }

private:
  int frameWidth() const
  {
    return style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
  }
};

#endif // FWETABWIDGET_H
