#include "FWEGui/FWEActionsMapInsert.h"

#include "FWEGui/FWEMainWindow.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "FWEMap/FWEMapInserter.h"
#include "FWECommand/FWEMapInsertData.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQAction.h"
#include "KxQGui/KxQPaletteToolBar.h"

#include "FWECore/FWEFileHistoryUserPrefs.h"
#include "FWEWidgets/FWEGui.h"
#include "KxQGui/KxQPushButton.h"
#include "KxQMap/KxQMapViewWidget.h"

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMdiArea>
#include <QMessageBox>
#include <QTextEdit>
#include <QVBoxLayout>

#include <cmath>

namespace
{
const char *UNIT = "src/FWEGui/FWEActionsMapInsert";
const double ROTATION_EPSILON = 1e-8;
const QChar DEGREE_SIGN(0x00B0);
} // namespace

FWEActionsMapInsert::FWEActionsMapInsert(QObject *parent)
    : KxQActionSet(parent), myIsInProgress(false), myRotation(0), myIsRotationGuard(false),
      myIsUpdating(false)
{
  if (auto *main = qobject_cast<FWEMainWindow *>(parent))
  {
    connect(main, &FWEMainWindow::editWindowActivated, this,
            &FWEActionsMapInsert::handleEditWindowActivated);
    handleEditWindowActivated(main->activeEditWindow());
  }
}

FWEActionsMapInsert::~FWEActionsMapInsert() = default;

KxQAction *FWEActionsMapInsert::makeAction(QPointer<KxQAction> *slot, const char *icon,
                                           const QString &text, const QString &toolTip,
                                           const char *member, const char *key,
                                           const char *objectName, bool isToggle)
{
  if (!slot->isNull())
    return slot->data();
  KxQAction *action =
      isToggle ? createToggleAction(QString::fromLatin1(icon != nullptr ? icon : ""),
                                    QStringLiteral("insert/"), text, toolTip, member,
                                    QString::fromLatin1(key))
               : createAction(QString::fromLatin1(icon != nullptr ? icon : ""),
                              icon != nullptr ? QStringLiteral("insert/") : QString(), text,
                              toolTip, member, QString::fromLatin1(key), QString());
  if (icon == nullptr)
    action->setIcon(QIcon());
  if (objectName != nullptr)
    action->setObjectName(QString::fromLatin1(objectName));
  *slot = action;
  if (slot != &myHelpAction)
    updateActionsEnabled();
  else
    action->setEnabled(!myEditWindowPtr.isNull() && myIsInProgress);
  return action;
}

KxQAction *FWEActionsMapInsert::insertMapAction()
{
  return makeAction(&myInsertMapAction, nullptr, tr("&Insert Map..."),
                    tr("Insert a map into this one"), SLOT(handleInsertMap()), "/insertMap",
                    nullptr, false);
}

KxQAction *FWEActionsMapInsert::helpAction()
{
  return makeAction(&myHelpAction, "insert_help.png", tr("&Help"),
                    tr("Display help about map insertion"), SLOT(handleHelp()), "/helpInsert",
                    "MapInsertHelpAction", false);
}

KxQAction *FWEActionsMapInsert::commitAction()
{
  return makeAction(&myCommitAction, "insert_commit.png", tr("&Insert"),
                    tr("Insert the map region at its current location"), SLOT(handleCommit()),
                    "/finishInsert", "MapInsertCommitAction", false);
}

KxQAction *FWEActionsMapInsert::cancelAction()
{
  return makeAction(&myCancelAction, "insert_cancel.png", tr("&Cancel"), tr("Cancel the insertion"),
                    SLOT(handleCancel()), "/cancelInsert", "MapInsertCancelAction", false);
}

KxQAction *FWEActionsMapInsert::createRegionAction()
{
  return makeAction(&myCreateRegionAction, "create_region.png", tr("Region"),
                    tr("Define the region to be inserted"), SLOT(handleCreateRegion(bool)),
                    "/createRegion", "MapInsertCreateRegionAction", true);
}

KxQAction *FWEActionsMapInsert::clearRegionAction()
{
  return makeAction(&myClearRegionAction, "clear_region.png", tr("Reset"),
                    tr("Clear the defined region"), SLOT(handleClearRegion()), "/clearRegion",
                    "MapInsertClearRegionAction", false);
}

KxQAction *FWEActionsMapInsert::lockAction()
{
  const bool isNew = myLockAction.isNull();
  KxQAction *action = makeAction(
      &myLockAction, "insert_lock.png", tr("Loc&k"), tr("Lock the insert at its current position"),
      SLOT(handleLock(bool)), "/lockInsert", "MapInsertLockAction", true);
  if (isNew)
    connect(action, &QAction::toggled, this, &FWEActionsMapInsert::insertLockedChanged);
  return action;
}

KxQAction *FWEActionsMapInsert::rotateLeftAction()
{
  return makeAction(&myRotateLeftAction, "insert_rotate_left.png", tr("90%1 Left").arg(DEGREE_SIGN),
                    tr("Rotate the insert 90%1 counter-clockwise").arg(DEGREE_SIGN),
                    SLOT(handleRotateLeft()), "/rotateInsertLeft", nullptr, false);
}

KxQAction *FWEActionsMapInsert::rotateRightAction()
{
  return makeAction(&myRotateRightAction, "insert_rotate_right.png",
                    tr("90%1 Right").arg(DEGREE_SIGN),
                    tr("Rotate the insert 90%1 clockwise").arg(DEGREE_SIGN),
                    SLOT(handleRotateRight()), "/rotateInsertRight", nullptr, false);
}

FWEMapInserter *FWEActionsMapInsert::mapInserter()
{
  return myMapInserterPtr.data();
}

bool FWEActionsMapInsert::isInsertLocked()
{
  return !myMapInserterPtr.isNull() && myMapInserterPtr->isInsertLocked();
}

QObject *FWEActionsMapInsert::insertItem()
{
  return !myMapInserterPtr.isNull() ? myMapInserterPtr->insertData() : nullptr;
}

void FWEActionsMapInsert::handleEditWindowActivated(QWidget *window)
{
  if (!myEditWindowPtr.isNull())
    disconnect(myEditWindowPtr.data(), nullptr, this, nullptr);
  myEditWindowPtr = nullptr;
  FWEMapInserter *inserter = nullptr;
  if (auto *mapWindow = qobject_cast<FWEEditMapWindow *>(window))
  {
    myEditWindowPtr = mapWindow;
    if (mapWindow->isInsertInProgress())
      inserter = mapWindow->mapInserter();
    connect(mapWindow, &FWEEditWindow::canDrawChanged, this,
            &FWEActionsMapInsert::handleCanDrawChanged);
  }
  setMapInserter(inserter);
  updateActionsEnabled();
  if (!myMapInserterPtr.isNull())
    showInsertToolBar();
  else
    hideInsertToolBar();
}

void FWEActionsMapInsert::setMapInserter(FWEMapInserter *inserter)
{
  if (inserter == myMapInserterPtr.data())
    return;
  if (!myMapInserterPtr.isNull())
    disconnect(myMapInserterPtr.data(), nullptr, this, nullptr);
  myMapInserterPtr = inserter;
  if (inserter != nullptr)
  {
    connect(inserter, &FWEMapInserter::interactionChanged, this,
            &FWEActionsMapInsert::updateActionsEnabled);
    connect(inserter, &FWEMapInserter::insertComplete, this,
            &FWEActionsMapInsert::hideInsertToolBar);
    connect(inserter, &FWEMapInserter::insertCancelled, this,
            &FWEActionsMapInsert::hideInsertToolBar);
    connect(inserter, &FWEMapInserter::insertModeChanged, this,
            &FWEActionsMapInsert::handleInsertModeChanged);
  }
  updateActionsEnabled();
}

void FWEActionsMapInsert::handleCommit()
{
  if (KXQ_ASSERT_TEXT(!myMapInserterPtr.isNull(), "myMapInserterPtr", UNIT))
    myMapInserterPtr->mergeInsert();
}

void FWEActionsMapInsert::handleCancel()
{
  if (KXQ_ASSERT_TEXT(!myMapInserterPtr.isNull(), "myMapInserterPtr", UNIT))
    myMapInserterPtr->cancelInsert();
}

void FWEActionsMapInsert::handleLock(bool isOn)
{
  if (myIsUpdating)
    return;
  if (KXQ_ASSERT_TEXT(!myMapInserterPtr.isNull(), "myMapInserterPtr", UNIT))
    myMapInserterPtr->setInsertLocked(isOn);
}

void FWEActionsMapInsert::handleCreateRegion(bool isOn)
{
  if (myIsUpdating)
    return;
  if (KXQ_ASSERT_TEXT(!myMapInserterPtr.isNull(), "myMapInserterPtr", UNIT))
    myMapInserterPtr->setCreateRegion(isOn);
}

void FWEActionsMapInsert::handleClearRegion()
{
  if (KXQ_ASSERT_TEXT(!myMapInserterPtr.isNull(), "myMapInserterPtr", UNIT))
    myMapInserterPtr->clearRegion();
}

void FWEActionsMapInsert::rotateInsert(double degrees, bool isUserEdit)
{
  if (KXQ_ASSERT_TEXT(!myMapInserterPtr.isNull(), "myMapInserterPtr", UNIT))
    myMapInserterPtr->rotateInsert(degrees, isUserEdit);
}

void FWEActionsMapInsert::handleRotateLeft()
{
  if (!myMapInserterPtr.isNull())
    rotateInsert(90.0, true);
}

void FWEActionsMapInsert::handleRotateRight()
{
  if (!myMapInserterPtr.isNull())
    rotateInsert(270.0, true);
}

void FWEActionsMapInsert::rotateMapInsertTo(double rotation, bool isUserEdit)
{
  if (myIsRotationGuard)
    return;
  while (rotation >= 360.0)
    rotation -= 360.0;
  if (std::fabs(rotation - myRotation) < ROTATION_EPSILON)
    return;
  myRotation = rotation;
  if (myMapInserterPtr.isNull())
    return;
  const double current = myMapInserterPtr->mapInsertRotation();
  if (std::fabs(current - myRotation) < ROTATION_EPSILON)
    return;
  emit mapInsertRotationChanged(myRotation);
  rotateInsert(myRotation - current + 360.0, isUserEdit);
}

void FWEActionsMapInsert::updateActionsEnabled()
{
  const bool hasWindow = !myEditWindowPtr.isNull();
  FWEMapInserter *inserter = myMapInserterPtr.data();
  const int state = inserter != nullptr ? inserter->insertState() : 0;
  const bool isInProgress = state >= 1 && state <= 3;
  const bool isLocked = inserter != nullptr && inserter->isInsertLocked();
  const bool isRegion = inserter != nullptr && inserter->isCreateRegion();
  myIsUpdating = true;
  if (!myInsertMapAction.isNull())
    myInsertMapAction->setEnabled(hasWindow && !isInProgress && myEditWindowPtr->canDraw());
  if (!myHelpAction.isNull())
    myHelpAction->setEnabled(hasWindow && isInProgress);
  if (!myCommitAction.isNull())
    myCommitAction->setEnabled(hasWindow && (state == 1 || state == 3));
  if (!myCancelAction.isNull())
    myCancelAction->setEnabled(hasWindow && isInProgress);
  if (!myLockAction.isNull())
  {
    myLockAction->setEnabled(hasWindow && isInProgress && !isRegion);
    myLockAction->setChecked(isLocked);
  }
  if (!myCreateRegionAction.isNull())
  {
    myCreateRegionAction->setEnabled(hasWindow && isInProgress);
    myCreateRegionAction->setChecked(isRegion);
  }
  if (!myClearRegionAction.isNull())
    myClearRegionAction->setEnabled(hasWindow && state == 3);
  for (KxQAction *rotate : {myRotateLeftAction.data(), myRotateRightAction.data()})
    if (rotate != nullptr)
      rotate->setEnabled(hasWindow && isInProgress && !isLocked);
  myIsUpdating = false;

  const double previous = myRotation;
  myRotation = inserter != nullptr ? inserter->mapInsertRotation() : 0.0;
  if (std::fabs(previous - myRotation) >= ROTATION_EPSILON)
  {
    myIsRotationGuard = true;
    emit mapInsertRotationChanged(myRotation);
    myIsRotationGuard = false;
  }
  if (isInProgress != myIsInProgress)
  {
    myIsInProgress = isInProgress;
    emit inProgressChanged(isInProgress);
  }
}

void FWEActionsMapInsert::handleInsertModeChanged(int mode)
{
  if (myCommitAction.isNull())
    return;
  myCommitAction->setIcon(KxQEnv::getIt()->icon(mode == 1
                                                    ? QStringLiteral("insert_advanced_commit.png")
                                                    : QStringLiteral("insert_commit.png"),
                                                QStringLiteral("insert/")));
}

void FWEActionsMapInsert::showInsertToolBar()
{
  FWEMainWindow *main = FWEMainWindow::existingIt();
  if (!KXQ_ASSERT_TEXT(main != nullptr, "mainWindow != NULL", UNIT))
    return;
  QDockWidget *bar = main->insertToolBar();
  if (!KXQ_ASSERT_TEXT(bar != nullptr, "toolBar != NULL", UNIT))
    return;
  // Beside the map the insert goes into, or the windows' area without one;
  // where the screen has no room beside it, over the map's corner, clear of
  // the window's tool bar.
  KxQPaletteToolBar::openBeside(bar, myEditWindowPtr.data(), main->mdiArea(),
                                myEditWindowPtr.isNull() ? nullptr
                                                         : myEditWindowPtr->mapViewWidget());
}

void FWEActionsMapInsert::hideInsertToolBar()
{
  FWEMainWindow *main = FWEMainWindow::existingIt();
  if (!KXQ_ASSERT_TEXT(main != nullptr, "mainWindow != NULL", UNIT))
    return;
  if (QDockWidget *bar = main->insertToolBar())
    bar->hide();
}

void FWEActionsMapInsert::handleCanDrawChanged(bool isEnabled)
{
  if (!myInsertMapAction.isNull())
    myInsertMapAction->setEnabled(isEnabled);
}

void FWEActionsMapInsert::handleInsertMap()
{
  if (!KXQ_ASSERT_TEXT(!myEditWindowPtr.isNull(), "myEditWindowPtr", UNIT))
    return;
  FWEMainWindow *main = FWEMainWindow::existingIt();
  if (!KXQ_ASSERT_TEXT(main != nullptr, "mainWindow != NULL", UNIT))
    return;
  FWEFileHistoryUserPrefs *history = FWEFileHistoryUserPrefs::getIt();
  QString folder;
  if (main->hasUserPrefs() && history != nullptr && !history->getCurrent().isEmpty())
    folder = QFileInfo(history->getCurrent()).absolutePath();
  if (folder.isEmpty())
    folder = QDir::homePath();
  const QString chosen =
      FWEGui::getOpenFileName(folder, tr("Maps (*.map)"), main, "FWEActionsMapInsertOpenDialog",
                              tr("Open Map File"), nullptr, true);
  if (chosen.isEmpty() || myEditWindowPtr.isNull())
    return;
  FWEEditMapWindow *window = myEditWindowPtr.data();
  const QString openMap =
      window->isRemoteFile() ? window->remoteFilePathName() : window->filePathName();
  if (KxQ::pathFileName(chosen) == KxQ::pathFileName(openMap))
  {
    QMessageBox box(QMessageBox::Warning, KxQEnv::getIt()->appName(),
                    tr("The name of the inserted map must be different from the name of the "
                       "current map."),
                    QMessageBox::NoButton, main);
    box.setObjectName(QStringLiteral("FWEActionsMapInsertSameNameBox"));
    box.addButton(tr("OK"), QMessageBox::AcceptRole);
    box.exec();
    return;
  }
  if (history != nullptr)
    history->setCurrent(chosen);
  if (myMapInserterPtr.isNull())
    setMapInserter(window->mapInserter());
  if (!KXQ_ASSERT_TEXT(!myMapInserterPtr.isNull(), "myMapInserterPtr", UNIT))
    return;
  if (KxQMapViewWidget *view = window->mapViewWidget())
    view->repaint();
  QCoreApplication::processEvents();
  if (myMapInserterPtr.isNull())
    return;
  myMapInserterPtr->startInsert(chosen);
  emit inProgressChanged(true);
  showInsertToolBar();
}

void FWEActionsMapInsert::handleHelp()
{
  if (myHelpDialog.isNull())
    createHelpDialog();
  myHelpDialog->show();
  myHelpDialog->raise();
}

void FWEActionsMapInsert::createHelpDialog()
{
  auto *dialog = new QDialog(FWEMainWindow::existingIt());
  dialog->setObjectName(QStringLiteral("FWEActionsMapInsertHelpDialog"));
  dialog->setWindowTitle(tr("%1 - Insert Map Help").arg(KxQEnv::getIt()->appName()));
  auto *layout = new QVBoxLayout(dialog);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto *text = new QTextEdit(dialog);
  text->setObjectName(QStringLiteral("FWEActionsMapInsertHelpText"));
  text->setReadOnly(true);
  text->setTabChangesFocus(true);
  layout->addWidget(text);
  fillHelpText(text);
  text->moveCursor(QTextCursor::Start);
  text->ensureCursorVisible();
  auto *buttons = new QHBoxLayout();
  buttons->setContentsMargins(10, 10, 10, 10);
  auto *ok = new KxQPushButton(tr("OK"), dialog, "FWEActionsMapInsertHelpOk");
  ok->setAutoDefault(true);
  ok->setDefault(true);
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addStretch();
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, dialog, &QDialog::close);
  ok->setFocus();
  dialog->resize(640, 480);
  myHelpDialog = dialog;
}

void FWEActionsMapInsert::fillHelpText(QTextEdit *textEdit)
{
  if (textEdit == nullptr)
    return;
  // One piece, so that no step takes the centring of the title.
  QString html = tr("<center><h1>Map Insertion Steps</h1></center><p> </p>");
  html +=
      (tr("<p><h2>Step 1:  Select a Map to Insert</h2></p><p>Select the <b>File, Insert Map...</b> "
          "menu item, and choose a <b>.map</b> file to be inserted.  The selected map will appear "
          "in the center of the edit map window.  Its data points and background will be shades "
          "of blue.  It also will contain no map objects (such as goals or forbidden lines) since "
          "only the data points are actually inserted.</p>"));
  html +=
      (tr("<p><h2>Step 2:  Position the Map Insert</h2></p><p>The insert needs to be positioned "
          "correctly in the containing map.  Its location and its orientation may be adjusted.  "
          "</p><p>There are two ways to <b>move</b> the insert:  </p><ol><li> Hold down the left "
          "mouse button and use the mouse to drag the insert like any other map object. </li><li> "
          "Use the Up, Down, Left, and Right buttons on the Map Insert toolbar to make small "
          "adjustments to the insert's position.   The size of the adjustment depends on the zoom "
          "of the map.  To make a very small adjustment, zoom in on the map.  To make a larger "
          "adjustment, zoom out.  </li></ol></p><p>To <b>rotate</b> the insert, use the Map "
          "Insert toolbar:  </p><p><ol><li> Click the 90%1 Left and 90%2 Right buttons to rotate "
          "the insert 90 degrees in the specified direction. </li><li> Use the Degrees field to "
          "specify an exact rotation of the insert.  This is measured from the x-axis in the "
          "counter-clockwise direction.  </ol></p><p>To <b>lock</b> the insert at its current "
          "position, turn on the Lock button.  This can prevent accidental changes when panning "
          "and zooming the map window.  Turn off the button to enable more changes.  </p>")
           .arg(DEGREE_SIGN)
           .arg(DEGREE_SIGN));
  html +=
      (tr("<p><h2>Step 3:  Define the Insert Region</h2></p><p>The shaded blue rectangle "
          "represents the region of the containing map that will be replaced by the insert.  "
          "<b>All of the black data points on the blue background will be deleted.</b>  </p><p>If "
          "the default insert region is too big, then turn on the Region button to define a new "
          "one.  The default region is cleared (and becomes gray) and the insert is locked at its "
          "current position.   Use the mouse to draw a set of blue rectangles over the exact area "
          "to be replaced. </p><p>The insert region should be defined <b>after</b> the map insert "
          "is moved to the correct location. </p><p>Note that the Edit / Undo and Redo buttons can "
          "be used while defining the insert region.  (Undo deletes the last added rectangle.)    "
          "In order to erase all of the rectangles and restart the whole process, press the Reset "
          "button. </p>"));
  html +=
      (tr("<p><h2>Step 4:  Finish</h2></p><p>After the map insert has been positioned correctly "
          "and the insert region has been defined, press the Insert button to finish the "
          "insertion.  It may take a few seconds to update the containing map.  The process is "
          "complete when the shaded blue area disappears and the Map Insert toolbar is closed.  "
          "</p><p>If the resulting map is not correct, then press Edit / Undo to restore the map "
          "to its original state.  (This may also take a few seconds.)  Note that the insertion "
          "process is not resumed; it will be necessary to restart it.  </p>"));
  html +=
      (tr("<p><h3>Advanced Features</h3></p><p>In certain situations, it may be desirable to "
          "insert only a subset of the region's data into the containing map.  Right-click on the "
          "Insert button to display a popup menu and then choose the Advanced... option to "
          "display the Advanced Insert window.  </p><p>This window contains a checkbox for each "
          "data type in the inserted map.  Select the checkbox for each data type to be inserted.  "
          "Note that any corresponding map items will be displayed in blue.  When all of the "
          "desired checkboxes have been set, click the Insert(+) button to complete the "
          "insertion. </p><p></p>"));
  textEdit->append(html);
}
