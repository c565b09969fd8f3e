#include "KxQGui/KxQContextMenuEventFilter.h"

#include "KxQCore/KxQGlobal.h"

#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QtDebug>

namespace
{
const char *UNIT = "KxQGui/KxQContextMenuEventFilter";
} // namespace

KxQContextMenuEventFilter::KxQContextMenuEventFilter(QMenu *menu, QWidget *widget, QObject *parent)
    : QObject(parent), myIsFixedPosition(false), myMouseButton(Qt::RightButton), myMenu(menu),
      myWidget(widget), myIsWatchingAll(widget == nullptr), myIsLogEvents(false),
      myMenuSource(nullptr)
{
}

KxQContextMenuEventFilter::~KxQContextMenuEventFilter() = default;

void KxQContextMenuEventFilter::setLogEvents(bool isLogEvents)
{
  myIsLogEvents = isLogEvents;
}

QObject *KxQContextMenuEventFilter::menuSource()
{
  return myMenuSource;
}

void KxQContextMenuEventFilter::setFixedPosition(const QPoint &position)
{
  myIsFixedPosition = true;
  myPosition = position;
}

bool KxQContextMenuEventFilter::eventFilter(QObject *watched, QEvent *evt)
{
  if (!KXQ_ASSERT(evt != NULL, UNIT))
    return false;
  // A watched widget that is gone watches nothing, rather than everything.
  if (!myIsWatchingAll && watched != myWidget.data())
    return false;
  if (myIsLogEvents && evt->type() != QEvent::Paint)
    qDebug("KxQContextMenuEventFilter::eventFilter %i", int(evt->type()));
  if (evt->type() != QEvent::MouseButtonRelease ||
      static_cast<QMouseEvent *>(evt)->button() != myMouseButton)
    return QObject::eventFilter(watched, evt);
  if (myMenu == nullptr)
    return true;
  myMenuSource = watched;
  const QPoint position =
      myIsFixedPosition && myWidget != nullptr ? myWidget->mapToGlobal(myPosition) : QCursor::pos();
  QPointer<KxQContextMenuEventFilter> self = this;
  myMenu->exec(position);
  // The filter may have been deleted while its menu ran.
  if (self != nullptr)
    myMenuSource = nullptr;
  return true;
}
