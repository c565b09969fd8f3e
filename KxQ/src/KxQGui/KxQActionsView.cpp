#include "KxQGui/KxQActionsView.h"

#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQActionPlusInt.h"
#include "KxQGui/KxQMainWindowUserPrefs.h"

#include <QActionGroup>
#include <QMainWindow>

namespace
{
const char *const UNIT = "KxQGui/KxQActionsView";
} // namespace

KxQActionsView::KxQActionsView(QMainWindow *parent)
    : KxQActionSet(parent), myMainWindow(parent), myLabelsAction(nullptr), myActionGroup(nullptr)
{
  KXQ_ASSERT_TEXT(parent != nullptr, "parent != NULL", UNIT);
  myActionGroup = new QActionGroup(parent);
  myActionGroup->setExclusive(true);
}

KxQActionsView::~KxQActionsView()
{
  qDeleteAll(myCoordActions);
  myCoordActions.clear();
  myActionGroup->deleteLater();
  if (myLabelsAction != nullptr)
    myLabelsAction->deleteLater();
}

QAction *KxQActionsView::createCoordDisplayActions(int coordDisplay)
{
  auto it = myCoordActions.constFind(coordDisplay);
  if (it != myCoordActions.constEnd())
    return it.value();
  QString text;
  switch (coordDisplay)
  {
  case KxQ::COORD_DISPLAY_MILLIMETERS:
    text = tr("&Millimeters");
    break;
  case KxQ::COORD_DISPLAY_METERS:
    text = tr("M&eters");
    break;
  case KxQ::COORD_DISPLAY_FEET_INCHES:
    text = tr("&Feet/Inches");
    break;
  case KxQ::COORD_DISPLAY_INCHES:
    text = tr("&Inches");
    break;
  default:
    text = tr("Unknown");
    break;
  }
  KxQActionPlusInt *action =
      new KxQActionPlusInt(coordDisplay, QIcon(), text, QKeySequence(), parent());
  action->setToggleAction(true);
  connect(action, SIGNAL(toggled(bool, int)), this, SLOT(handleCoordDisplay(bool, int)));
  myCoordActions.insert(coordDisplay, action);
  myActionGroup->addAction(action);
  if (coordDisplay == KxQ::coordDisplay())
  {
    action->setChecked(true);
    handleCoordDisplay(true, coordDisplay);
  }
  return action;
}

QAction *KxQActionsView::createToolbarLabelsAction()
{
  if (myLabelsAction != nullptr)
    return myLabelsAction;
  myLabelsAction =
      createToggleAction(QString(), QString(), tr("&Toolbar Labels"), tr("Show toolbar labels"),
                         SLOT(handleShowLabelsToggled(bool)), QStringLiteral("/ShowLabels"));
  myLabelsAction->setToggleToolTips(tr("Hide toolbar labels"), tr("Show toolbar labels"));
  if (myMainWindow != nullptr)
  {
    connect(myMainWindow, SIGNAL(toolButtonStyleChanged(Qt::ToolButtonStyle)), this,
            SLOT(handleToolButtonStyleChanged(Qt::ToolButtonStyle)));
    handleToolButtonStyleChanged(myMainWindow->toolButtonStyle());
  }
  return myLabelsAction;
}

void KxQActionsView::handleShowLabelsToggled(bool isOn)
{
  if (!KXQ_ASSERT_TEXT(myMainWindow != nullptr, "myMainWindow != NULL", UNIT))
    return;
  myMainWindow->setToolButtonStyle(isOn ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
}

void KxQActionsView::handleCoordDisplay(bool isOn, int coordDisplay)
{
  if (!KXQ_ASSERT_TEXT(coordDisplay >= 0 && coordDisplay < KxQ::COORD_DISPLAY_COUNT,
                       "(coordDisplay >= 0) && (coordDisplay < KxQ::COORD_DISPLAY_COUNT)", UNIT))
    return;
  if (!isOn || coordDisplay == KxQ::coordDisplay())
    return;
  KxQMainWindowUserPrefs *prefs = KxQEnv::getIt()->mainWindowUserPrefs();
  if (prefs != nullptr)
    prefs->setCoordDisplay(coordDisplay);
}

void KxQActionsView::handleToolButtonStyleChanged(Qt::ToolButtonStyle toolButtonStyle)
{
  if (myLabelsAction == nullptr)
    return;
  const bool isLabels = toolButtonStyle == Qt::ToolButtonTextBesideIcon ||
                        toolButtonStyle == Qt::ToolButtonTextUnderIcon;
  if (myLabelsAction->isChecked() != isLabels)
  {
    const bool wasBlocked = myLabelsAction->blockSignals(true);
    myLabelsAction->setChecked(isLabels);
    myLabelsAction->blockSignals(wasBlocked);
    myLabelsAction->handleToggleToolTips(isLabels);
  }
  KxQMainWindowUserPrefs *prefs = KxQEnv::getIt()->mainWindowUserPrefs();
  if (prefs != nullptr)
    prefs->setShowToolBarLabels(isLabels);
}
