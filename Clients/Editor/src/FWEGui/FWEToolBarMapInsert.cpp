#include "FWEGui/FWEToolBarMapInsert.h"

#include "FWECommand/FWECmdMapItem.h"
#include "FWECommand/FWEMapInsertData.h"
#include "FWECommand/FWEUndoStack.h"
#include "FWEGui/FWEActionsMapInsert.h"
#include "FWEGui/FWEMainWindow.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "FWEMap/FWEMapInserter.h"
#include "FWEMap/FWEMapItemTypesDialog.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQAction.h"
#include "KxQGui/KxQDegreesSpinBox.h"
#include "KxQGui/KxQToolButton.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapView.h"
#include "KxQMap/KxQMapViewWidget.h"

#include <QFontMetrics>
#include <QMenu>
#include <QShowEvent>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace
{
const char *UNIT = "src/FWEGui/FWEToolBarMapInsert";

bool isLargeFontLanguage()
{
  const QString language = KxQEnv::getIt()->language();
  return language == QLatin1String("ja") || language == QLatin1String("zh_CN") ||
         language == QLatin1String("zh_TW");
}
} // namespace

FWEToolBarMapInsert::FWEToolBarMapInsert(FWEActionsMapInsert *actions, const QString &name,
                                         QMainWindow *mainWindow)
    : KxQPaletteToolBar(name, mainWindow, mainWindow), myMapInsertActionsPtr(actions),
      myInsertButton(nullptr), myInsertMenu(nullptr), myUpButton(nullptr), myDownButton(nullptr),
      myLeftButton(nullptr), myRightButton(nullptr), myDegreesBox(nullptr), myIsMovePressed(false),
      myIsMoveMacroOpen(false), myIsMoveReleased(false), myMainWindow(mainWindow),
      myToolBar(nullptr)
{
  setObjectName(QStringLiteral("FWEToolBarMapInsert"));
  myToolBar = new QToolBar(this);
  if (isLargeFontLanguage())
  {
    QFont font = myToolBar->font();
    font.setPointSize(font.pointSize() + 1);
    myToolBar->setFont(font);
  }
  myToolBar->setObjectName(QStringLiteral("FWEToolBarMapInsert_ToolBar"));
  myToolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  setWidget(myToolBar);

  if (actions != nullptr)
  {
    QAction *commit = actions->commitAction();
    addAction(commit);
    myInsertButton = qobject_cast<QToolButton *>(myToolBar->widgetForAction(commit));
    createInsertMenu();
    addAction(actions->cancelAction());
    myToolBar->addSeparator();
    addAction(actions->createRegionAction());
    addAction(actions->clearRegionAction());
    myToolBar->addSeparator();
    addAction(actions->lockAction());
    myToolBar->addSeparator();
    addAction(actions->rotateLeftAction());
    addAction(actions->rotateRightAction());
    myDegreesBox = new KxQDegreesSpinBox(myToolBar, "InsertDegreesBox", 3);
    myDegreesBox->setToolTip(tr("Number of degrees the insert has been rotated"));
    myToolBar->addWidget(myDegreesBox);
    connect(myDegreesBox, &KxQDegreesSpinBox::degreesChanged, actions,
            &FWEActionsMapInsert::rotateMapInsertTo);
    connect(actions, &FWEActionsMapInsert::mapInsertRotationChanged, myDegreesBox,
            &KxQDegreesSpinBox::setDegrees);
    myToolBar->addSeparator();
    createMoveButtons();
    myToolBar->addSeparator();
    addAction(actions->helpAction());
    connect(actions, &FWEActionsMapInsert::insertLockedChanged, this,
            &FWEToolBarMapInsert::updateButtonsEnabled);
    connect(actions, &FWEActionsMapInsert::inProgressChanged, this,
            &FWEToolBarMapInsert::updateButtonsEnabled);
  }
  updateTitle();
  myToolBar->adjustSize();
  if (auto *main = qobject_cast<FWEMainWindow *>(mainWindow))
  {
    connect(main, &FWEMainWindow::editWindowActivated, this,
            &FWEToolBarMapInsert::handleEditWindowActivated);
    handleEditWindowActivated(main->activeEditWindow());
  }
  updateButtonsEnabled();
  setAllowedAreas(Qt::NoDockWidgetArea);
  setFeatures(QDockWidget::DockWidgetFloatable);
}

FWEToolBarMapInsert::~FWEToolBarMapInsert()
{
  delete myItemTypesDialog.data();
}

void FWEToolBarMapInsert::addAction(QAction *action)
{
  if (auto *kxqAction = qobject_cast<KxQAction *>(action))
    kxqAction->addTo(myToolBar);
  else
    myToolBar->addAction(action);
  nameButtonAfterAction(action);
}

void FWEToolBarMapInsert::nameButtonAfterAction(QAction *action)
{
  QWidget *button = action != nullptr ? myToolBar->widgetForAction(action) : nullptr;
  if (button != nullptr && button->objectName().isEmpty())
    button->setObjectName(action->objectName());
}

QList<QToolButton *> FWEToolBarMapInsert::moveButtons() const
{
  return {myUpButton, myDownButton, myLeftButton, myRightButton};
}

FWEMapItemTypesDialog *FWEToolBarMapInsert::itemTypesDialog() const
{
  return myItemTypesDialog.data();
}

void FWEToolBarMapInsert::addToolButton(QToolButton *button)
{
  if (!KXQ_ASSERT_TEXT(button != nullptr, "btn != NULL", UNIT))
    return;
  const int extent = style()->pixelMetric(QStyle::PM_SmallIconSize);
  button->setIconSize(button->icon().actualSize(QSize(extent, extent)));
  KxQPaletteToolBar::addToolButton(button);
  if (mainWindow() != nullptr)
    disconnect(mainWindow(), nullptr, button, nullptr);
  button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  button->adjustSize();
  button->setContextMenuPolicy(Qt::CustomContextMenu);
  if (myToolBar != nullptr)
    myToolBar->addWidget(button);
}

void FWEToolBarMapInsert::createMoveButtons()
{
  struct MoveRow
  {
    const char *icon;
    const char *text;
    const char *tip;
    const char *slot;
    QToolButton **button;
  };
  const MoveRow rows[] = {
      {"insert_move_up.png", QT_TR_NOOP("Up"), QT_TR_NOOP("Move the insert up"),
       SLOT(handleMoveUp()), &myUpButton},
      {"insert_move_down.png", QT_TR_NOOP("Down"), QT_TR_NOOP("Move the insert down"),
       SLOT(handleMoveDown()), &myDownButton},
      {"insert_move_left.png", QT_TR_NOOP("Left"), QT_TR_NOOP("Move the insert left"),
       SLOT(handleMoveLeft()), &myLeftButton},
      {"insert_move_right.png", QT_TR_NOOP("Right"), QT_TR_NOOP("Move the insert right"),
       SLOT(handleMoveRight()), &myRightButton}};
  for (const MoveRow &row : rows)
  {
    KxQToolButton *button =
        createAutoRepeatButton(QString::fromLatin1(row.icon), QStringLiteral("insert/"),
                               tr(row.text), tr(row.tip), this, row.slot);
    button->setObjectName(QStringLiteral("InsertMove%1Button").arg(QLatin1String(row.text)));
    connect(button, &QAbstractButton::pressed, this, &FWEToolBarMapInsert::handleMoveButtonPressed);
    connect(button, &QAbstractButton::released, this,
            &FWEToolBarMapInsert::handleMoveButtonReleased);
    *row.button = button;
  }
}

void FWEToolBarMapInsert::createInsertMenu()
{
  if (!KXQ_ASSERT_TEXT(myInsertButton != nullptr, "myInsertButton != NULL", UNIT))
    return;
  myInsertMenu = new QMenu(this);
  myInsertMenu->setObjectName(QStringLiteral("InsertModeMenu"));
  myInsertMenu->addAction(tr("Normal"))->setData(0);
  myInsertMenu->addAction(tr("Advanced..."))->setData(1);
  connect(myInsertMenu, &QMenu::triggered, this, &FWEToolBarMapInsert::handleInsertPopupTriggered);
  myInsertButton->setMenu(myInsertMenu);
  myInsertButton->setPopupMode(QToolButton::MenuButtonPopup);
  myInsertButton->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(myInsertButton, &QWidget::customContextMenuRequested, this,
          &FWEToolBarMapInsert::handleInsertContextMenuRequested);
  myInsertButton->setText(tr("Insert+ "));
  myInsertButton->setMinimumWidth(myInsertButton->sizeHint().width() + 1);
  myInsertButton->setText(tr("Insert"));
}

void FWEToolBarMapInsert::handleInsertPopupTriggered(QAction *action)
{
  FWEMapInserter *inserter =
      !myMapInsertActionsPtr.isNull() ? myMapInsertActionsPtr->mapInserter() : nullptr;
  if (!KXQ_ASSERT_TEXT(inserter != nullptr,
                       "(myMapInsertActionsPtr) && (myMapInsertActionsPtr->mapInserter() != "
                       "NULL)",
                       UNIT) ||
      action == nullptr)
    return;
  if (action->data().toInt() == 0)
  {
    inserter->setInsertMode(0);
    if (!myItemTypesDialog.isNull())
      myItemTypesDialog->hide();
    inserter->mergeInsert();
    return;
  }
  inserter->setInsertMode(1);
  if (!myItemTypesDialog.isNull())
    myItemTypesDialog->deleteLater();
  myItemTypesDialog = new FWEMapItemTypesDialog(KxQEnv::getIt()->appName(), myMainWindow);
  myItemTypesDialog->show();
}

void FWEToolBarMapInsert::handleInsertContextMenuRequested(const QPoint &)
{
  if (myInsertButton != nullptr)
    myInsertButton->showMenu();
}

void FWEToolBarMapInsert::handleInsertModeChanged(int mode)
{
  if (myInsertButton == nullptr)
    return;
  myInsertButton->setIcon(KxQEnv::getIt()->icon(mode == 1
                                                    ? QStringLiteral("insert_advanced_commit.png")
                                                    : QStringLiteral("insert_commit.png"),
                                                QStringLiteral("insert/")));
}

void FWEToolBarMapInsert::handleEditWindowActivated(QWidget *w)
{
  FWEMapInserter *old = !myMapWindowPtr.isNull() ? myMapWindowPtr->mapInserter() : nullptr;
  if (old != nullptr)
  {
    disconnect(old, nullptr, this, nullptr);
    if (old->insertData() != nullptr)
      disconnect(old->insertData(), nullptr, this, nullptr);
  }
  myMapViewPtr = nullptr;
  myMapWindowPtr = qobject_cast<FWEEditMapWindow *>(w);
  if (!myMapWindowPtr.isNull())
  {
    myMapViewPtr = myMapWindowPtr->mapViewWidget();
    if (FWEMapInserter *inserter = myMapWindowPtr->mapInserter())
    {
      connect(inserter, &FWEMapInserter::insertModeChanged, this,
              &FWEToolBarMapInsert::handleInsertModeChanged, Qt::UniqueConnection);
      if (FWEMapInsertData *data = inserter->insertData())
        connect(data, &FWEMapInsertData::mapDataSet, this, &FWEToolBarMapInsert::updateTitle,
                Qt::UniqueConnection);
    }
  }
  updateTitle();
}

void FWEToolBarMapInsert::showEvent(QShowEvent *event)
{
  handleEditWindowActivated(myMapWindowPtr.data());
  // Every button in one row (a floating palette's own size stops at two
  // thirds of the screen).
  if (isFloating())
    resize(sizeHint().expandedTo(size()));
  KxQPaletteToolBar::showEvent(event);
}

void FWEToolBarMapInsert::hideEvent(QHideEvent *event)
{
  if (!myItemTypesDialog.isNull())
    myItemTypesDialog->hide();
  KxQPaletteToolBar::hideEvent(event);
}

void FWEToolBarMapInsert::updateTitle()
{
  FWEMapInserter *inserter = !myMapWindowPtr.isNull() ? myMapWindowPtr->mapInserter() : nullptr;
  FWEMapInsertData *data = inserter != nullptr ? inserter->insertData() : nullptr;
  KxQMapData *map = data != nullptr ? data->mapData() : nullptr;
  if (map != nullptr)
    setWindowTitle(tr("Insert Map Tools - [%1]").arg(KxQ::pathFileName(map->mapId())));
  else
    setWindowTitle(tr("Insert Map Tools"));
}

void FWEToolBarMapInsert::updateButtonsEnabled()
{
  if (myMapInsertActionsPtr.isNull())
    return;
  FWEMapInserter *inserter = myMapInsertActionsPtr->mapInserter();
  const bool isEnabled =
      myMapInsertActionsPtr->isInProgress() && inserter != nullptr && !inserter->isInsertLocked();
  for (QToolButton *button : moveButtons())
    if (button != nullptr)
      button->setEnabled(isEnabled);
  if (myDegreesBox != nullptr)
    myDegreesBox->setEnabled(isEnabled);
}

void FWEToolBarMapInsert::moveInsert(int direction)
{
  auto *view = dynamic_cast<KxQMapView *>(myMapViewPtr.data());
  if (view == nullptr || myMapInsertActionsPtr.isNull())
    return;
  FWEMapInserter *inserter = myMapInsertActionsPtr->mapInserter();
  FWEMapInsertData *data = inserter != nullptr ? inserter->insertData() : nullptr;
  if (!KXQ_ASSERT_TEXT(data != nullptr && data->pointCount() > 0,
                       "(data != NULL) && (data->pointCount() > 0)", UNIT))
    return;
  const QPointF old(data->point(0));
  QPointF screen = view->mapPointToScreen(old);
  switch (direction)
  {
  case 0:
    screen.ry() -= 1;
    break;
  case 1:
    screen.ry() += 1;
    break;
  case 2:
    screen.rx() -= 1;
    break;
  default:
    screen.rx() += 1;
    break;
  }
  const QPointF moved = view->screenPointToMap(screen);
  FWEUndoStack *stack = FWEUndoStack::getIt();
  if (stack == nullptr)
    return;
  if (myIsMovePressed && !myIsMoveMacroOpen)
  {
    stack->beginMacro(tr("Move map insert"));
    myIsMoveMacroOpen = true;
  }
  stack->push(
      new FWECmdMapItemMove(view->map(), data, int(moved.x() - old.x()), int(moved.y() - old.y())));
  if (myIsMoveReleased)
  {
    if (myIsMoveMacroOpen)
      stack->endMacro();
    myIsMovePressed = false;
    myIsMoveMacroOpen = false;
    myIsMoveReleased = false;
  }
}

void FWEToolBarMapInsert::handleMoveUp()
{
  moveInsert(0);
}

void FWEToolBarMapInsert::handleMoveDown()
{
  moveInsert(1);
}

void FWEToolBarMapInsert::handleMoveLeft()
{
  moveInsert(2);
}

void FWEToolBarMapInsert::handleMoveRight()
{
  moveInsert(3);
}

void FWEToolBarMapInsert::handleMoveButtonPressed()
{
  myIsMovePressed = true;
}

void FWEToolBarMapInsert::handleMoveButtonReleased()
{
  auto *button = qobject_cast<QToolButton *>(sender());
  if (button != nullptr && !button->isDown())
    myIsMoveReleased = true;
}
