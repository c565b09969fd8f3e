#include "FWEMap/FWEMapViewMousePopupHandler.h"

#include "FWECommand/FWECmdMapGroup.h"
#include "FWECommand/FWECmdMapItem.h"
#include "FWECommand/FWEUndoStack.h"
#include "FWECore/FWEMainWindowUserPrefs.h"
#include "FWEGui/FWEMainWindow.h"
#include "FWEMap/FWEEditDialogMapItem.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "FWEMap/FWEMapBeeper.h"
#include "KxQArgModel/KxQArgModel.h"
#include "KxQGui/KxQModalGuard.h"
#include "KxQCore/KxQCoordDataSubject.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPoseData.h"
#include "KxQGui/KxQOptionalMessageBox.h"
#include "KxQGui/KxQPopupMenu.h"
#include "KxQMap/KxQGroupData.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapCoordItem.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapPrototypeMgr.h"
#include "KxQMap/KxQMapViewWidget.h"
#include "config/KxConfigArg.h"

#include <QAction>
#include <QSet>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegExp>
#include <QStatusBar>

#include <memory>

namespace
{
const char *UNIT = "..\\src\\FWEMap\\FWEMapViewMousePopupHandler";
const int POPUP_KEY_MASK = int(0xfe000000);
const int POPUP_MAX_TOP_SEARCHES = 100;
const int POPUP_MAX_LISTED = 9;
const char *ID_PROPERTY = "IdProperty";
/// Objects read without an id share the id 0: the entry names its object.
const char *ITEM_PROPERTY = "ItemProperty";
const char *PARAM_PROPERTY = "ParamProperty";

void popupStatusMessage(const QString &text)
{
  QMainWindow *mainWindow = FWEMainWindowServices::existingWindow();
  if (mainWindow == nullptr || mainWindow->statusBar() == nullptr)
    return;
  if (text.isEmpty())
    mainWindow->statusBar()->clearMessage();
  else
    mainWindow->statusBar()->showMessage(text, 0);
}

/// Groups, their members and data lines may not join a custom group.
bool isPopupAddableToGroup(KxQCoordDataSubject *subject)
{
  return !subject->isGroup() && !subject->isGroupMember() &&
         subject->type() != QLatin1String("DataLine");
}

bool isPopupChildObjectParam(KxConfigArg *arg)
{
  return arg != nullptr && arg->getDisplayHint() != nullptr &&
         QString::fromUtf8(arg->getDisplayHint()).startsWith(QLatin1String("ChildObject"));
}

/// The parameters of a subject, in order.
QList<KxConfigArg *> popupParams(KxQCoordDataSubject *subject)
{
  QList<KxConfigArg *> args;
  if (subject == nullptr || !subject->hasParams())
    return args;
  KxQArgModel *model = subject->params();
  if (model == nullptr)
    return args;
  for (int row = 0; row < model->rowCount(); ++row)
    if (KxConfigArg *arg = model->argForIndex(model->index(row, 0)))
      args.append(arg);
  return args;
}
} // namespace

FWEMapViewMousePopupHandler::FWEMapViewMousePopupHandler(FWEEditMapWindow *mapWindow, QObject *view,
                                                         int button, int state, QObject *parent,
                                                         const char *name)
    : FWEMapViewMouseItemPickHandler(view, button, state, parent, name), myMapWindowPtr(mapWindow),
      myIsPressed(false), myPressState(0), myEditAction(nullptr), myBulkEditMenuAction(nullptr),
      myCreateGroupAction(nullptr), mySelectUnderMenuAction(nullptr), myDuplicateAction(nullptr),
      myDuplicateInPlaceAction(nullptr), myCutAction(nullptr), myShowMatchesAction(nullptr),
      myHideMatchesAction(nullptr), myBulkEditPopupMenu(nullptr), mySelectUnderPopupMenu(nullptr),
      myIsMultiSelect(false)
{
  auto *menu = new KxQPopupMenu(qobject_cast<QWidget *>(view), "MapItemPopupMenu");
  myPopupMenuPtr = menu;
  myEditAction = menu->addAction(tr("Edit"), this, SLOT(handlePropertiesItem()));
  myBulkEditPopupMenu = new KxQPopupMenu(menu, "BulkEditPopupMenu");
  myBulkEditPopupMenu->setTitle(tr("Bulk Edit"));
  myBulkEditMenuAction = menu->addMenu(myBulkEditPopupMenu);
  connect(myBulkEditPopupMenu, SIGNAL(aboutToShow()), this, SLOT(handleBulkEditPopupAboutToShow()));
  mySelectUnderPopupMenu = new KxQPopupMenu(menu, "SelectUnderPopupMenu");
  mySelectUnderPopupMenu->setTitle(tr("Select"));
  mySelectUnderMenuAction = menu->addMenu(mySelectUnderPopupMenu);
  connect(mySelectUnderPopupMenu, SIGNAL(aboutToShow()), this,
          SLOT(handleSelectUnderPopupAboutToShow()));
  myDuplicateAction = menu->addAction(tr("Duplicate"), this, SLOT(handleDuplicateItem()));
  myDuplicateInPlaceAction =
      menu->addAction(tr("Duplicate in Place"), this, SLOT(handleDuplicateItemInPlace()));
  auto *advanced = new KxQPopupMenu(menu, "AdvancedPopupMenu");
  advanced->setTitle(tr("Advanced"));
  myCreateGroupAction =
      advanced->addAction(tr("Create Custom Group"), this, SLOT(handleCreateGroupItem()));
  menu->addMenu(advanced);
  menu->addSeparator();
  myCutAction = menu->addAction(tr("Cut"), this, SLOT(handleCutItem()));
  FWEMainWindowServices *mainWindow = FWEMainWindowServices::existingIt();
  if (mainWindow != nullptr && mainWindow->userPrefs() != nullptr &&
      mainWindow->userPrefs()->isIncludeShowMatches())
  {
    menu->addSeparator();
    myShowMatchesAction = menu->addAction(tr("Show Matches"), this, SLOT(handleShowMatchItems()));
    myHideMatchesAction = menu->addAction(tr("Hide Matches"), this, SLOT(handleHideMatchItems()));
  }
  connect(menu, SIGNAL(hovered(QAction *)), this, SLOT(handlePopupHovered(QAction *)));
  menu->hide();
}

FWEMapViewMousePopupHandler::~FWEMapViewMousePopupHandler()
{
  delete myPopupMenuPtr.data();
}

KxQPopupMenu *FWEMapViewMousePopupHandler::popupMenu() const
{
  return myPopupMenuPtr.data();
}

KxQMapCoordItem *FWEMapViewMousePopupHandler::clickedItem() const
{
  return myItemPtr.data();
}

FWEEditMapWindow *FWEMapViewMousePopupHandler::mapWindow() const
{
  return myMapWindowPtr.data();
}

void FWEMapViewMousePopupHandler::hidePopup()
{
  popupStatusMessage(QString());
  if (!myPopupMenuPtr.isNull())
    myPopupMenuPtr->hide();
  myItemPtr.clear();
}

void FWEMapViewMousePopupHandler::handleMousePressed(const QPoint &pt, int state, int button)
{
  hidePopup();
  if (findItemAt(pt, state, button, false) != nullptr)
  {
    myPressPoint = pt;
    myPressState = state;
    myIsPressed = true;
  }
}

void FWEMapViewMousePopupHandler::handleMouseMoved(const QPoint &pt, int, int)
{
  if (myIsPressed && (pt - myPressPoint).manhattanLength() >= 3)
    myIsPressed = false;
}

void FWEMapViewMousePopupHandler::handleMouseReleased(const QPoint &pt, int, int)
{
  KxQMapViewWidget *view = mapView();
  if (!KXQ_ASSERT_TEXT(!myPopupMenuPtr.isNull() && view != nullptr,
                       "(myPopupMenuPtr) && (mapView())", UNIT))
    return;
  if (!myIsPressed)
    return;
  myIsMultiSelect = false;
  myItemPtr = findItemAt(pt, myPressState, myButton, false);
  if (!myItemPtr.isNull())
  {
    KxQMap *map = view->map();
    if (map != nullptr && map->selectedCount() > 1)
    {
      myIsMultiSelect = true;
      myDuplicateAction->setText(tr("Duplicate All"));
      QString display;
      if (map->mapData() != nullptr && map->mapData()->prototypeMgr() != nullptr &&
          myItemPtr->subject() != nullptr)
        display = map->mapData()->prototypeMgr()->toDisplay(myItemPtr->subject()->type());
      myBulkEditMenuAction->setText(tr("Change Selected %1s").arg(display));
      myBulkEditMenuAction->setVisible(true);
    }
    else
    {
      myDuplicateAction->setText(tr("Duplicate"));
      myBulkEditMenuAction->setVisible(false);
    }
    myCreateGroupAction->setEnabled(true);
    mySelectUnderMenuAction->setEnabled(topItemUnderClick() != nullptr);
    myCutAction->setEnabled(!myMapWindowPtr.isNull() && myMapWindowPtr->canCut());
    const bool hasDescription =
        myItemPtr->subject() != nullptr && !myItemPtr->subject()->description().isEmpty();
    if (myShowMatchesAction != nullptr)
      myShowMatchesAction->setEnabled(hasDescription);
    if (myHideMatchesAction != nullptr)
      myHideMatchesAction->setEnabled(hasDescription);
    updateStatusTips();
    myPopupMenuPtr->popup(view->mapToGlobal(pt));
  }
  myIsPressed = false;
}

void FWEMapViewMousePopupHandler::updateStatusTips()
{
  if (!KXQ_ASSERT_TEXT(!myPopupMenuPtr.isNull(), "myPopupMenuPtr", UNIT))
    return;
  QString name = !myItemPtr.isNull() && myItemPtr->subject() != nullptr
                     ? myItemPtr->subject()->tag()
                     : QString();
  if (name.isEmpty())
    name = tr("the selected item");
  myEditAction->setStatusTip(tr("Edit the properties of %1.").arg(name));
  myBulkEditMenuAction->setStatusTip(tr("Modify all selected items."));
  mySelectUnderMenuAction->setStatusTip(tr("Choose an item at the mouse click."));
  myDuplicateAction->setStatusTip(
      tr("Create a copy of %1 in the middle of the map window.").arg(name));
  myDuplicateInPlaceAction->setStatusTip(
      tr("Create a copy of %1 at the same coordinates.").arg(name));
  myCutAction->setStatusTip(tr("Remove %1 from the map.").arg(name));
}

void FWEMapViewMousePopupHandler::handlePopupHovered(QAction *action)
{
  if (!KXQ_ASSERT_TEXT(action != nullptr, "action != NULL", UNIT))
    return;
  popupStatusMessage(action->statusTip());
}

KxQDoubleRect FWEMapViewMousePopupHandler::clickRect()
{
  return hitSquare(mapView(), myPressPoint, 5.0);
}

bool FWEMapViewMousePopupHandler::isSkippedDataItem(KxQMapCoordItem *item)
{
  if (isEasyEditDataItems() || (myPressState & POPUP_KEY_MASK) == int(Qt::ControlModifier))
    return false;
  return isDataItem(item);
}

KxQMapCoordItem *FWEMapViewMousePopupHandler::topItemUnderClick()
{
  KxQMapViewWidget *view = mapView();
  if (view == nullptr || view->map() == nullptr)
    return nullptr;
  const KxQDoubleRect rect = clickRect();
  KxQMapItem *after = nullptr;
  KxQMapCoordItem *last = nullptr;
  for (int i = 0; i < POPUP_MAX_TOP_SEARCHES; ++i)
  {
    KxQMapItem *found = view->map()->findItem(view, rect, true, false, after, false);
    if (found == nullptr)
      return nullptr;
    auto *item = qobject_cast<KxQMapCoordItem *>(found);
    last = item;
    if (item != nullptr && !isSkippedDataItem(item))
      return item;
    after = found;
  }
  return last;
}

QList<KxQMapCoordItem *> FWEMapViewMousePopupHandler::itemsUnderClick()
{
  QList<KxQMapCoordItem *> items;
  KxQMapViewWidget *view = mapView();
  if (view == nullptr || view->map() == nullptr)
    return items;
  for (KxQMapCoordItem *item :
       view->map()->findAllIntersectingItems(view, clickRect(), true, nullptr, false, true, -1))
    if (item != nullptr && item->subject() != nullptr && !isSkippedDataItem(item))
      items.append(item);
  return items;
}

// ---------------------------------------------------------------- edit

void FWEMapViewMousePopupHandler::handlePropertiesItem()
{
  KxQMapViewWidget *view = mapView();
  if (myItemPtr.isNull() || myItemPtr->subject() == nullptr || view == nullptr ||
      myMapWindowPtr.isNull())
    return;
  FWEEditDialogMapItem *dialog = myMapWindowPtr->editItemDialog();
  if (dialog == nullptr)
    return;
  dialog->editItem(myItemPtr->subject(), view->screenPointToMap(QPointF(myPressPoint)),
                   myMapWindowPtr->canDraw());
}

void FWEMapViewMousePopupHandler::handleBulkEditPopupAboutToShow()
{
  if (!KXQ_ASSERT_TEXT(myBulkEditPopupMenu != nullptr, "myBulkEditPopupMenu != NULL", UNIT))
    return;
  if (myItemPtr.isNull() || myItemPtr->subject() == nullptr || mapView() == nullptr)
    return;
  myBulkEditPopupMenu->clear();
  KxQCoordDataSubject *subject = myItemPtr->subject();
  if (subject->isDescriptionAllowed())
    myBulkEditPopupMenu->addAction(tr("Description"), this, SLOT(handleBulkEditDescription()));
  if (qobject_cast<KxQPoseData *>(subject) != nullptr)
  {
    myBulkEditPopupMenu->addAction(tr("X"), this, SLOT(handleBulkEditX()));
    myBulkEditPopupMenu->addAction(tr("Y"), this, SLOT(handleBulkEditY()));
    myBulkEditPopupMenu->addAction(tr("Heading"), this, SLOT(handleBulkEditHeading()));
  }
  const QList<KxConfigArg *> args = popupParams(subject);
  bool hasChildParam = false;
  for (KxConfigArg *arg : args)
    hasChildParam = hasChildParam || isPopupChildObjectParam(arg);
  if (args.size() >= 2 || hasChildParam)
    myBulkEditPopupMenu->addAction(tr("All Parameters"), this, SLOT(handleBulkEditAllParams()));
  for (KxConfigArg *arg : args)
    if (isPopupChildObjectParam(arg))
    {
      const QString paramName = QString::fromUtf8(arg->getName());
      QAction *action = myBulkEditPopupMenu->addAction(tr("Parameter %1").arg(paramName), this,
                                                       SLOT(handleBulkEditSingleParam()));
      action->setProperty(PARAM_PROPERTY, paramName);
    }
}

void FWEMapViewMousePopupHandler::handleBulkEditDescription()
{
  doBulkEdit(FWEEditDialogMapItem::BULK_DESCRIPTION);
}

void FWEMapViewMousePopupHandler::handleBulkEditHeading()
{
  doBulkEdit(FWEEditDialogMapItem::BULK_HEADING);
}

void FWEMapViewMousePopupHandler::handleBulkEditX()
{
  doBulkEdit(FWEEditDialogMapItem::BULK_X);
}

void FWEMapViewMousePopupHandler::handleBulkEditY()
{
  doBulkEdit(FWEEditDialogMapItem::BULK_Y);
}

void FWEMapViewMousePopupHandler::handleBulkEditSize()
{
  doBulkEdit(FWEEditDialogMapItem::BULK_SIZE);
}

void FWEMapViewMousePopupHandler::handleBulkEditAllParams()
{
  doBulkEdit(FWEEditDialogMapItem::BULK_PARAMETERS);
}

void FWEMapViewMousePopupHandler::handleBulkEditSingleParam()
{
  qDebug("FWEMapViewMousePopupHandler::handleBulkEditSingleParam()");
  QObject *senderObj = sender();
  if (senderObj == nullptr || myItemPtr.isNull() || myItemPtr->subject() == nullptr)
    return;
  const QString paramName = senderObj->property(PARAM_PROPERTY).toString();
  const QList<KxConfigArg *> args = popupParams(myItemPtr->subject());
  for (int n = 0; n < args.size(); ++n)
    if (QString::fromUtf8(args.at(n)->getName()) == paramName)
    {
      doBulkEdit(FIRST_PARAM_CODE + n);
      return;
    }
}

void FWEMapViewMousePopupHandler::doBulkEdit(int fieldCode)
{
  KxQMapViewWidget *view = mapView();
  KxQMap *map = view != nullptr ? view->map() : nullptr;
  if (!KXQ_ASSERT_TEXT(!myItemPtr.isNull() && myItemPtr->subject() != nullptr,
                       "(myItemPtr) && (myItemPtr->subject() != NULL)", UNIT) ||
      !KXQ_ASSERT_TEXT(!myMapWindowPtr.isNull(), "myMapWindowPtr", UNIT) ||
      !KXQ_ASSERT_TEXT(myMapWindowPtr->editItemDialog() != nullptr, "dialog != NULL", UNIT) ||
      !KXQ_ASSERT_TEXT(map != nullptr && map->selectedCount() > 0,
                       "(map != NULL) && (map->selectedCount() > 0)", UNIT))
    return;
  KxQCoordDataSubject *subject = myItemPtr->subject();
  int field = fieldCode;
  QString paramName;
  if (fieldCode < 1)
  {
    qDebug("FWEMapViewMousePopupHandler::doBulkEdit() unrecognized id %i", fieldCode);
    return;
  }
  if (fieldCode == FWEEditDialogMapItem::BULK_SIZE)
    qDebug("FWEMapViewMousePopupHandler::doBulkEdit() Encountered deprecated "
           "FWEEditBoxMapItem::SIZE");
  if (fieldCode >= FIRST_PARAM_CODE)
  {
    const QList<KxConfigArg *> args = popupParams(subject);
    const int n = fieldCode - FIRST_PARAM_CODE;
    if (n >= args.size())
      return;
    paramName = QString::fromUtf8(args.at(n)->getName());
    field = FWEEditDialogMapItem::BULK_PARAMETERS;
  }
  QList<KxQCoordDataSubject *> edited;
  for (KxQMapCoordItem *item : map->selectedItems())
  {
    if (!KXQ_ASSERT_TEXT(item != nullptr && item->subject() != nullptr, "subject != NULL", UNIT))
      continue;
    if (item->subject()->type() == subject->type())
      edited.append(item->subject());
    else
      map->deselectItem(item, true);
  }
  myMapWindowPtr->editItemDialog()->bulkEdit(subject, edited, field, paramName,
                                             view->screenPointToMap(QPointF(myPressPoint)),
                                             myMapWindowPtr->canDraw());
}

// ---------------------------------------------------------------- select

void FWEMapViewMousePopupHandler::handleSelectUnderPopupAboutToShow()
{
  if (!KXQ_ASSERT_TEXT(mySelectUnderPopupMenu != nullptr, "mySelectUnderPopupMenu != NULL", UNIT))
    return;
  KxQMapViewWidget *view = mapView();
  KxQMapData *mapData = view != nullptr ? view->mapData() : nullptr;
  if (!KXQ_ASSERT_TEXT(mapData != nullptr, "mapData != NULL", UNIT))
    return;
  mySelectUnderPopupMenu->clear();
  const QList<KxQMapCoordItem *> items = itemsUnderClick();
  QList<QPair<KxQMapCoordItem *, bool>> ordered;
  for (KxQMapCoordItem *item : items)
  {
    KxQCoordDataSubject *subject = item->subject();
    if (subject->parentObject() != nullptr)
      continue;
    ordered.append(qMakePair(item, false));
    for (KxQCoordDataSubject *child : subject->childObjects())
      for (KxQMapCoordItem *under : items)
        if (under->subject() == child)
        {
          ordered.append(qMakePair(under, true));
          break;
        }
  }
  KxQMapPrototypeMgr *prototypes = mapData->prototypeMgr();
  mySelectUnderItems.clear();
  QSet<KxQCoordDataSubject *> listed;
  for (const QPair<KxQMapCoordItem *, bool> &entry : ordered)
  {
    KxQCoordDataSubject *subject = entry.first->subject();
    // An object drawn by two items under the click is one entry.
    if (listed.contains(subject))
      continue;
    listed.insert(subject);
    const QString tag = subject->tag();
    QString text;
    if (!tag.isEmpty())
      text = QStringLiteral("%1%2").arg(entry.second ? QStringLiteral("      ") : QString(), tag);
    else
    {
      const QString display =
          prototypes != nullptr ? prototypes->toDisplay(subject->type()) : QString();
      if (display.isEmpty())
        continue;
      text = QStringLiteral("[%1]").arg(display);
    }
    QAction *action = mySelectUnderPopupMenu->addAction(text, this, SLOT(handleSelectUnderById()));
    action->setProperty(ID_PROPERTY, subject->objectId());
    action->setProperty(ITEM_PROPERTY, mySelectUnderItems.size());
    mySelectUnderItems.append(entry.first);
  }
}

void FWEMapViewMousePopupHandler::handleSelectUnderById()
{
  QObject *senderObj = sender();
  if (!KXQ_ASSERT_TEXT(senderObj != nullptr, "senderObj != NULL", UNIT))
    return;
  const QVariant idVar = senderObj->property(ID_PROPERTY);
  if (!KXQ_ASSERT_TEXT(idVar.isValid(), "idVar.isValid()", UNIT) ||
      !KXQ_ASSERT_TEXT(mySelectUnderPopupMenu != nullptr, "mySelectUnderPopupMenu != NULL", UNIT))
    return;
  KxQMapViewWidget *view = mapView();
  if (view == nullptr || view->map() == nullptr)
    return;
  const QVariant itemVar = senderObj->property(ITEM_PROPERTY);
  KxQMapCoordItem *item = nullptr;
  if (itemVar.isValid() && itemVar.toInt() >= 0 && itemVar.toInt() < mySelectUnderItems.size())
    item = mySelectUnderItems.at(itemVar.toInt()).data();
  if (item != nullptr && item->map() != view->map())
    item = nullptr;
  if (item == nullptr && !itemVar.isValid())
    item = view->map()->findItemById(idVar.toInt());
  if (item == nullptr)
  {
    FWEMapBeeper::beep();
    return;
  }
  view->map()->selectOnly(item, true);
  myItemPtr = item;
}

// ---------------------------------------------------------------- duplicate and cut

QString FWEMapViewMousePopupHandler::copyName(const QString &tag, KxQMapData *mapData)
{
  const QString base = QStringLiteral("%1_Copy").arg(tag);
  QString name = base;
  for (int i = 0;
       mapData != nullptr && mapData->findObject(name) != nullptr && i < MAX_COPY_NAME_TRIES; ++i)
    name = QStringLiteral("%1_%2").arg(base).arg(i);
  return name;
}

void FWEMapViewMousePopupHandler::handleDuplicateItem()
{
  duplicateItem(true);
}

void FWEMapViewMousePopupHandler::handleDuplicateItemInPlace()
{
  duplicateItem(false);
}

void FWEMapViewMousePopupHandler::duplicateItem(bool isToViewCentre)
{
  if (myItemPtr.isNull() || myItemPtr->subject() == nullptr)
    return;
  if (!KXQ_ASSERT_TEXT(!myMapWindowPtr.isNull(), "myMapWindowPtr", UNIT))
    return;
  FWEUndoStack *stack = myMapWindowPtr->undoStack();
  if (!KXQ_ASSERT_TEXT(stack != nullptr, "undoStack != NULL", UNIT))
    return;
  KxQMapViewWidget *view = mapView();
  KxQMap *map = view != nullptr ? view->map() : nullptr;
  KxQCoordDataSubject *clicked = myItemPtr->subject();
  QList<KxQCoordDataSubject *> sources;
  bool isMacro = false;
  if (myIsMultiSelect && map != nullptr)
  {
    sources = map->selectedSubjects();
    stack->beginMacro(tr("Duplicate All"));
    isMacro = true;
  }
  else
    sources << clicked;
  QPointF offset;
  if (isToViewCentre && view != nullptr)
  {
    const KxQDoubleRect b = clicked->boundingRect();
    const QPointF centre((b.maxX - b.minX + 1) * 0.5 + b.minX,
                         (b.maxY - b.minY + 1) * 0.5 + b.minY);
    offset = view->center() - centre;
  }
  KxQMapData *mapData = map != nullptr ? map->mapData() : nullptr;
  for (KxQCoordDataSubject *source : sources)
  {
    if (!KXQ_ASSERT_TEXT(source != nullptr, "subject != NULL", UNIT))
      continue;
    const QString tag = source->tag();
    KxQCoordDataSubject *copy = tag.isEmpty()
                                    ? source->clone(nullptr)
                                    : source->clone(copyName(tag, mapData).toUtf8().constData());
    if (copy == nullptr)
      continue;
    if (isToViewCentre)
      copy->moveBy(offset.x(), offset.y());
    stack->push(new FWECmdMapItemAdd(map, copy));
  }
  if (isMacro)
    stack->endMacro();
}

void FWEMapViewMousePopupHandler::handleCutItem()
{
  if (!KXQ_ASSERT_TEXT(!myMapWindowPtr.isNull(), "myMapWindowPtr", UNIT))
    return;
  myMapWindowPtr->handleCut();
}

// ---------------------------------------------------------------- custom groups

void FWEMapViewMousePopupHandler::handleCreateGroupItem()
{
  if (myItemPtr.isNull() || myItemPtr->subject() == nullptr)
    return;
  if (!KXQ_ASSERT_TEXT(!myMapWindowPtr.isNull(), "myMapWindowPtr", UNIT))
    return;
  FWEUndoStack *stack = myMapWindowPtr->undoStack();
  if (!KXQ_ASSERT_TEXT(stack != nullptr, "undoStack != NULL", UNIT))
    return;
  KxQMapViewWidget *view = mapView();
  KxQMap *map = view != nullptr ? view->map() : nullptr;
  QList<KxQCoordDataSubject *> children;
  if (map != nullptr)
    children = map->selectedSubjects();
  std::unique_ptr<KxQGroupData> group(new KxQGroupData(0));
  if (view != nullptr)
  {
    const QPointF anchor = view->screenPointToMap(QPointF(myPressPoint));
    group->moveBy(anchor.x(), anchor.y());
  }
  const KxQDoubleRect b = myItemPtr->subject()->boundingRect();
  const QPointF at((b.maxX - b.minX + 1) * 0.5 + b.minX, (b.maxY - b.minY + 1) * 0.5 + b.minY);
  // The map window, and this handler and its stack with it, may go while
  // a question or the dialog is up.
  const KxQModalGuard guard({this, stack});
  if (!confirmGroupInfo() || !guard.isAlive() || !validateGroupChildren(&children))
    return;
  // The dialog's edits of the new group stay off the window's stack: the
  // group object lives only for this call. The dialog goes with the window
  // it is made over: it is not one of this call's own objects.
  FWEUndoStack groupStack(nullptr, nullptr, "CustomGroupStack");
  QPointer<FWEEditDialogMapItem> dialog =
      new FWEEditDialogMapItem(KxQEnv::getIt()->appName(), myMapWindowPtr.data(), &groupStack,
                               myMapWindowPtr.data(), "CustomGroupDialog", true, true);
  dialog->setModal(true);
  const int answer = dialog->editItem(group.get(), at, true);
  if (!guard.isAlive())
    return;
  delete dialog.data();
  if (answer != 1)
    return;
  stack->push(new FWECmdMapGroupCreatePrototype(map, group->tag(), group->description(), children,
                                                group->x(), group->y()));
}

bool FWEMapViewMousePopupHandler::confirmGroupInfo()
{
  const QString key = QStringLiteral("/showGroupInfo");
  if (!KxQOptionalMessageBox::isShowMessage(key))
    return true;
  const QString text = tr(
      "<p>Custom Groups allow you to define a reusable pattern for complex map items.</p><p>To "
      "use this feature, first select all of the map items to be included in the Custom Group "
      "definition.  Right-click on the coordinate that will be the group's anchor point, and "
      "choose Advanced > Create Custom Group.  Enter the Custom Group name and description and "
      "click OK.  The new group will be added to the Custom Group button menu in the Draw "
      "pane.</p><p>Please note the following details:</p><ul><li>Custom Group definitions cannot "
      "be edited or deleted.  You should create a backup copy of the map before "
      "proceeding.</li><li>The map items that are originally selected are not modified.  They do "
      "not automatically become members of a new group instance.</li><li>Groups cannot be "
      "nested.</li><li>Groups cannot contain intrinsic map data lines or points.</li><li>Groups "
      "cannot be ungrouped.  That is, group members cannot be converted to top-level "
      "objects.</li></ul>Continue to create a new Custom Group?");
  const int answer =
      KxQOptionalMessageBox::question(key, myMapWindowPtr.data(), KxQEnv::getIt()->appName(), text,
                                      tr("Continue"), tr("Cancel"), QString(), 0, 1);
  return answer == 0;
}

QString FWEMapViewMousePopupHandler::listName(KxQCoordDataSubject *subject)
{
  if (!subject->tag().isEmpty())
    return subject->tag();
  KxQMapData *mapData = subject->mapData();
  const QString display = mapData != nullptr && mapData->prototypeMgr() != nullptr
                              ? mapData->prototypeMgr()->toDisplay(subject->type())
                              : QString();
  return display.isEmpty() ? subject->type() : display;
}

bool FWEMapViewMousePopupHandler::validateGroupChildren(QList<KxQCoordDataSubject *> *children)
{
  if (!KXQ_ASSERT_TEXT(children != nullptr, "children != NULL", UNIT))
    return false;
  QList<KxQCoordDataSubject *> invalid;
  for (int i = children->size() - 1; i >= 0; --i)
  {
    KxQCoordDataSubject *child = children->at(i);
    if (!KXQ_ASSERT_TEXT(child != nullptr, "child != NULL", UNIT))
    {
      children->removeAt(i);
      continue;
    }
    if (!isPopupAddableToGroup(child))
    {
      invalid.prepend(child);
      children->removeAt(i);
    }
  }
  QString list;
  for (int i = 0; i < invalid.size() && i <= POPUP_MAX_LISTED; ++i)
    list += QStringLiteral("    %1\n")
                .arg(i < POPUP_MAX_LISTED ? listName(invalid.at(i)) : QStringLiteral("..."));
  if (invalid.isEmpty() && !children->isEmpty())
    return true;
  QMessageBox box(QMessageBox::Warning, KxQEnv::getIt()->appName(), QString(),
                  QMessageBox::NoButton, FWEMainWindow::existingIt());
  QPushButton *no = nullptr;
  if (invalid.isEmpty())
  {
    box.setText(tr("The custom group cannot be created."));
    box.setInformativeText(tr("No items were selected."));
    box.setDefaultButton(box.addButton(QMessageBox::Ok));
  }
  else if (children->isEmpty())
  {
    box.setText(tr("The custom group cannot be created."));
    box.setInformativeText(tr("None of the selected items can be added to the group."));
    box.setDetailedText(tr("Please note that groups cannot contain nested groups, other group "
                           "members, or map data lines.The following items cannot be added to "
                           "a custom group:\n%1")
                            .arg(list));
    box.setDefaultButton(box.addButton(QMessageBox::Ok));
  }
  else
  {
    box.setText(tr("Some selected items cannot be added to the custom group."));
    box.setInformativeText(
        children->size() == 1
            ? tr("Continue to create the custom group with the remaining %1 item?").arg(1)
            : tr("Continue to create the custom group with the remaining %1 items?")
                  .arg(children->size()));
    box.setDetailedText(tr("Please note that groups cannot contain nested groups, other group "
                           "members, or map data lines.The following items will not be added "
                           "to the custom group:\n%1")
                            .arg(list));
    box.addButton(QMessageBox::Yes);
    no = box.addButton(QMessageBox::No);
    box.setDefaultButton(no);
  }
  // A box that the map window's end closed is no answer.
  if (!KxQModalGuard::exec(box, this) || no == nullptr)
    return false;
  return box.clickedButton() != static_cast<QAbstractButton *>(no);
}

// ---------------------------------------------------------------- matches

QStringList FWEMapViewMousePopupHandler::findMatchKeys(const QStringList &patterns,
                                                       const QString &text)
{
  QStringList keys;
  for (const QString &pattern : patterns)
  {
    QRegExp expression(pattern, Qt::CaseSensitive, QRegExp::RegExp);
    if (!expression.isValid())
      continue;
    int from = 0;
    while (from <= text.size())
    {
      const int at = expression.indexIn(text, from);
      if (at < 0)
        break;
      const int length = expression.matchedLength();
      if (at == 0 || text.at(at - 1) != QLatin1Char('('))
        keys << expression.cap(0);
      // An empty match would find itself again: move on one character.
      from = at + (length > 0 ? length : 1);
    }
  }
  return keys;
}

void FWEMapViewMousePopupHandler::handleShowMatchItems()
{
  setMatchItemsVisible(true);
}

void FWEMapViewMousePopupHandler::handleHideMatchItems()
{
  setMatchItemsVisible(false);
}

void FWEMapViewMousePopupHandler::setMatchItemsVisible(bool isShown)
{
  KxQMapViewWidget *view = mapView();
  if (myItemPtr.isNull() || myItemPtr->subject() == nullptr || view == nullptr)
    return;
  const QString description = myItemPtr->subject()->description();
  FWEMainWindowServices *mainWindow = FWEMainWindowServices::existingIt();
  KxQMap *map = view->map();
  KxQMapData *mapData = view->mapData();
  if (description.isEmpty() || myMapWindowPtr.isNull() || mapData == nullptr || map == nullptr ||
      mainWindow == nullptr || mainWindow->userPrefs() == nullptr)
    return;
  FWEMainWindowUserPrefs *prefs = mainWindow->userPrefs();
  const QStringList patterns = prefs->showMatchesRegExpList();
  QStringList types = prefs->showMatchesTypeList();
  if (types.isEmpty() && mapData->prototypeMgr() != nullptr)
    for (const QString &type : mapData->prototypeMgr()->registeredTypes())
    {
      const bool isData = mapData->prototypeMgr()->isMapDataItem(type);
      if ((prefs->isShowDataMatches() && isData) || (prefs->isShowUserMatches() && !isData))
        types << type;
    }
  const QStringList keys = findMatchKeys(patterns, description);
  if (keys.isEmpty())
  {
    FWEMapBeeper::beep();
    return;
  }
  bool isChanged = false;
  for (const QString &type : types)
  {
    if (mapData->isDataLineType(type))
      continue;
    for (KxQMapCoordItem *item : map->itemsOfType(type))
    {
      if (item == nullptr || item == myItemPtr.data() || item->subject() == nullptr)
        continue;
      const QString text = item->subject()->description();
      if (text.isEmpty())
        continue;
      bool isMatch = false;
      for (const QString &key : keys)
        if (text.contains(key, Qt::CaseSensitive))
        {
          isMatch = true;
          break;
        }
      if (isMatch && item->isVisible() != isShown)
      {
        item->setVisible(isShown);
        isChanged = true;
      }
    }
  }
  if (!isChanged)
    FWEMapBeeper::beep();
}
