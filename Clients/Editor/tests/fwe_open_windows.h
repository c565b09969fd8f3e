#pragma once

// The main window's edit windows, as the Editor's tests look at them and
// close them.

#include "FWECommand/FWEUndoStack.h"
#include "FWECore/FWEEditWindow.h"
#include "FWEGui/FWEMainWindow.h"
#include "fwtesting/qt/KxQTestUtil.h"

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

/// Every edit window closed, its edits dropped so that none asks; true
/// once all have gone.
inline bool closeEditWindowsUnasked()
{
  for (FWEEditWindow *window : openEditWindows())
  {
    window->undoStack()->setClean();
    window->close();
  }
  const bool isClosed = kxqtest::waitFor([] { return openEditWindows().isEmpty(); });
  kxqtest::flushEvents();
  return isClosed;
}
} // namespace fwetest
