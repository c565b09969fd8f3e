#include "KxQGui/KxQPushButtonBar.h"

#include "KxQCore/KxQGlobal.h"

#include <QApplication>
#include <QBoxLayout>
#include <QChildEvent>
#include <QShowEvent>

namespace
{
const char *UNIT = "KxQGui/KxQPushButtonBar";

QBoxLayout *makeLayout(bool horizontal, QWidget *parent)
{
  QBoxLayout *layout = horizontal ? static_cast<QBoxLayout *>(new QHBoxLayout(parent))
                                  : static_cast<QBoxLayout *>(new QVBoxLayout(parent));
  layout->setSpacing(KxQPushButtonBar::SPACING);
  layout->setContentsMargins(KxQPushButtonBar::MARGIN, KxQPushButtonBar::MARGIN,
                             KxQPushButtonBar::MARGIN, KxQPushButtonBar::MARGIN);
  return layout;
}
} // namespace

KxQPushButtonBar::KxQPushButtonBar(QWidget *parent, const char *name, bool horizontal,
                                   bool isEndAligned)
    : QWidget(parent), myIsHorizontal(horizontal), myIsEndAligned(isEndAligned), myBar(nullptr)
{
  if (name != nullptr)
    setObjectName(QString::fromLatin1(name));
  QBoxLayout *layout = makeLayout(horizontal, this);
  if (horizontal && QApplication::layoutDirection() == Qt::RightToLeft)
    layout->setDirection(QBoxLayout::RightToLeft);
  layout->addStretch(1);
  myBar = new QWidget(this);
  myBar->setObjectName(QStringLiteral("buttonBar"));
  makeLayout(horizontal, myBar);
  layout->addWidget(myBar);
  if (!isEndAligned)
    layout->addStretch(1);
  if (horizontal)
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
  else
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::MinimumExpanding);
}

KxQPushButtonBar::~KxQPushButtonBar() = default;

QWidget *KxQPushButtonBar::buttonBar()
{
  return myBar;
}

void KxQPushButtonBar::addSpacing(int size)
{
  if (!myIsHorizontal || myBar == nullptr)
    return;
  QBoxLayout *layout = qobject_cast<QBoxLayout *>(myBar->layout());
  if (layout == nullptr)
    return;
  layout->invalidate();
  layout->addSpacing(size);
}

void KxQPushButtonBar::handleChildAdded(QChildEvent *evt)
{
  if (!KXQ_ASSERT(evt != NULL, UNIT))
    return;
  QObject *obj = evt->child();
  if (!KXQ_ASSERT(obj != NULL, UNIT))
    return;
  if (evt->added() && obj->inherits("KxQPushButton"))
    static_cast<QWidget *>(obj)->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
}

void KxQPushButtonBar::handleShow(QShowEvent *)
{
  sizeButtons();
}

void KxQPushButtonBar::sizeButtons()
{
  if (!KXQ_ASSERT(myBar != NULL, UNIT))
    return;
  adjustSize();
  if (myIsHorizontal)
    setMinimumHeight(height());
  else
    setMinimumWidth(width());
}

bool KxQPushButtonBar::eventFilter(QObject *watched, QEvent *event)
{
  if (watched == myBar && myBar != nullptr)
  {
    if (event->type() == QEvent::Show)
      handleShow(static_cast<QShowEvent *>(event));
    else if (event->type() == QEvent::ChildAdded)
      handleChildAdded(static_cast<QChildEvent *>(event));
  }
  return QWidget::eventFilter(watched, event);
}
