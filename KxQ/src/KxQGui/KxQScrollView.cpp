#include "KxQGui/KxQScrollView.h"

#include <QResizeEvent>
#include <QtDebug>

KxQScrollView::KxQScrollView(QWidget *parent, const char *name, Qt::WindowFlags flags,
                             bool noMinimumSize)
    : QScrollArea(parent), myIsNoMinimumSize(noMinimumSize)
{
  setObjectName(name != nullptr ? QString::fromLatin1(name) : QString(""));
  setWindowFlags(flags);
}

KxQScrollView::~KxQScrollView() = default;

QSize KxQScrollView::minimumSizeHint() const
{
  return myIsNoMinimumSize ? QSize(0, 0) : QScrollArea::minimumSizeHint();
}

void KxQScrollView::resizeView(int width, int height)
{
  resize(width, height);
}

void KxQScrollView::setViewWidget(QWidget *widget)
{
  myViewWidget = widget;
  setWidget(widget);
}

QWidget *KxQScrollView::takeViewWidget(QObject *widget)
{
  if (widget == myViewWidget.data())
    myViewWidget = nullptr;
  return takeWidget();
}

void KxQScrollView::resizeEvent(QResizeEvent *event)
{
  if (event->size().width() < 2 || event->size().height() < 2)
  {
    qDebug("KxQScrollView::resizeEvent() collapsed");
    emit collapsed();
  }
  QScrollArea::resizeEvent(event);
}
