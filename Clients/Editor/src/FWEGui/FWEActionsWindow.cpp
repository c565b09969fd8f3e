#include "FWEGui/FWEActionsWindow.h"

#include "FWECore/FWEMainWindowServices.h"
#include "FWECore/FWEMainWindowUserPrefs.h"
#include "FWEGui/FWEMainWindow.h"
#include "KxQGui/KxQAction.h"

#include <QMdiArea>
#include <QMdiSubWindow>

FWEActionsWindow::FWEActionsWindow(QObject *parent) : KxQActionSet(parent) {}

FWEActionsWindow::~FWEActionsWindow() = default;

KxQAction *FWEActionsWindow::cascadeAction()
{
  if (myCascadeAction == nullptr)
    myCascadeAction = createAction(QStringLiteral("window_cascade.png"), QStringLiteral("window/"),
                                   tr("&Cascade"), tr("Cascade"), SLOT(handleCascade()),
                                   QStringLiteral("/cascade"), QString());
  return myCascadeAction;
}

KxQAction *FWEActionsWindow::tabAction()
{
  if (myTabAction == nullptr)
    myTabAction =
        createAction(QStringLiteral("window_tab.png"), QStringLiteral("window/"), tr("Ta&b"),
                     tr("Tab"), SLOT(handleTab()), QStringLiteral("/tab"), QString());
  return myTabAction;
}

KxQAction *FWEActionsWindow::tileAction()
{
  if (myTileAction == nullptr)
    myTileAction =
        createAction(QStringLiteral("window_tile.png"), QStringLiteral("window/"), tr("&Tile"),
                     tr("Tile"), SLOT(handleTile()), QStringLiteral("/tile"), QString());
  return myTileAction;
}

void FWEActionsWindow::handleEditWindowActivated(QWidget *) {}

void FWEActionsWindow::storeArrangement(bool isTabbed)
{
  FWEMainWindowServices *mainWindow = FWEMainWindowServices::existingIt();
  if (mainWindow != nullptr && mainWindow->hasUserPrefs())
  {
    mainWindow->userPrefs()->setEditTabbed(isTabbed);
    mainWindow->userPrefs()->setEditMaximized(isTabbed);
  }
}

void FWEActionsWindow::handleCascade()
{
  FWEMainWindowServices *mainWindow = FWEMainWindowServices::existingIt();
  QMdiArea *area = mainWindow != nullptr ? mainWindow->mdiArea() : nullptr;
  if (area == nullptr)
    return;
  area->setViewMode(QMdiArea::SubWindowView);
  area->cascadeSubWindows();
  area->update();
  storeArrangement(false);
}

void FWEActionsWindow::handleTile()
{
  FWEMainWindowServices *mainWindow = FWEMainWindowServices::existingIt();
  QMdiArea *area = mainWindow != nullptr ? mainWindow->mdiArea() : nullptr;
  if (area == nullptr)
    return;
  area->setViewMode(QMdiArea::SubWindowView);
  area->tileSubWindows();
  area->update();
  storeArrangement(false);
}

void FWEActionsWindow::handleTab()
{
  FWEMainWindow *mainWindow = FWEMainWindow::existingIt();
  QMdiArea *area = mainWindow != nullptr ? mainWindow->mdiArea() : nullptr;
  if (area == nullptr)
    return;
  area->setViewMode(QMdiArea::TabbedView);
  mainWindow->connectTabCloseButtons();
  for (QMdiSubWindow *sub : area->subWindowList())
    sub->showMaximized();
  if (FWEEditWindow *active = mainWindow->activeEditWindow())
    mainWindow->activateEditWindow(active);
  area->update();
  storeArrangement(true);
}
