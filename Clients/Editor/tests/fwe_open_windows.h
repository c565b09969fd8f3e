#pragma once

// The main window's edit windows, as the Editor's tests look at them.

#include "FWECore/FWEEditWindow.h"
#include "FWEGui/FWEMainWindow.h"

#include <QList>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace fwetest
{
/// The edit windows that are open and not closing, oldest first.
inline QList<FWEEditWindow *> openEditWindows()
{
  QList<FWEEditWindow *> windows;
  for (QMdiSubWindow *sub :
       FWEMainWindow::getIt()->mdiArea()->subWindowList(QMdiArea::CreationOrder))
  {
    auto *window = qobject_cast<FWEEditWindow *>(sub->widget());
    if (window != nullptr && !window->isClosing())
      windows.append(window);
  }
  return windows;
}
} // namespace fwetest
