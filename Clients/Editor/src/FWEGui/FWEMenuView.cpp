#include "FWEGui/FWEMenuView.h"

#include "FWEGui/FWEMainWindow.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQActionsView.h"

namespace
{
const char *MENU_VIEW_UNIT = "..\\src\\FWEGui\\FWEMenuView";
}

FWEMenuView::FWEMenuView(QWidget *parent, const char *name) : FWEMainPopupMenu(parent, name)
{
  if (!KXQ_ASSERT_TEXT(parent != NULL, "parent != NULL", MENU_VIEW_UNIT))
    return;
  FWEMainWindow *mainWindow = qobject_cast<FWEMainWindow *>(parent);
  KxQActionsView *viewActions =
      mainWindow != nullptr ? qobject_cast<KxQActionsView *>(mainWindow->actionSet(6)) : nullptr;
  if (!KXQ_ASSERT_TEXT(viewActions != NULL, "viewActions != NULL", MENU_VIEW_UNIT))
    return;
  QMenu *units = new QMenu(tr("&Units"), this);
  units->setObjectName(QStringLiteral("unitsMenu"));
  for (int unit = 0; unit < 4; ++unit)
    units->addAction(viewActions->createCoordDisplayActions(unit));
  addMenu(units);
  addAction(viewActions->createToolbarLabelsAction());
}

FWEMenuView::~FWEMenuView() = default;
