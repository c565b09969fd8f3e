#include "KxQCore/KxQHeldInput.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

namespace KxQ
{
void wakeUpHeldInput()
{
  if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance())
    dispatcher->wakeUp();
}

void processEventsWithoutInput()
{
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  wakeUpHeldInput();
}
} // namespace KxQ
