#include "KxQGui/KxQCenterWidget.h"

#include <QChildEvent>
#include <QResizeEvent>

#include <cstdlib>

KxQCenterWidget::KxQCenterWidget(QWidget *parent, const char *name) : QWidget(parent)
{
  if (name != nullptr)
    setObjectName(QString::fromLatin1(name));
}

KxQCenterWidget::~KxQCenterWidget() = default;

void KxQCenterWidget::setCenterSize(int w, int h)
{
  resize(w, h);
}

void KxQCenterWidget::centerChild(int w, int h)
{
  QWidget *child = myChild.data();
  if (child == nullptr)
    return;
  const int childHeight = child->heightForWidth(w);
  // A child still being built answers for no width yet.
  if (childHeight < 0)
    return;
  int width = w;
  int height = childHeight;
  if (childHeight > h)
  {
    height = h;
    width = int(double(w) / double(childHeight) * double(h));
  }
  child->resize(width, height);
  child->move(std::abs(width - w) / 2, 0);
}

void KxQCenterWidget::resizeEvent(QResizeEvent *event)
{
  centerChild(event->size().width(), event->size().height());
  QWidget::resizeEvent(event);
}

void KxQCenterWidget::childEvent(QChildEvent *event)
{
  QWidget::childEvent(event);
  if (myChild.isNull() && event->child() != nullptr && event->child()->isWidgetType() &&
      event->type() != QEvent::ChildRemoved)
    myChild = static_cast<QWidget *>(event->child());
  centerChild(width(), height());
}
