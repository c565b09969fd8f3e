#include "FWEMap/FWEMapViewMouseItemAddHandler.h"

#include "FWECommand/FWECmdMapItem.h"
#include "FWECommand/FWEUndoStack.h"
#include "FWEMap/FWEEditDialogMapItem.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "FWEMap/FWEMapViewEditableModeManager.h"
#include "KxQCore/KxQCoordDataSubject.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQGoalData.h"
#include "KxQCore/KxQLineData.h"
#include "KxQGui/KxQMessageBox.h"
#include "KxQGui/KxQOptionalMessageBox.h"
#include "KxQGui/KxQModalGuard.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapGroup.h"
#include "KxQMap/KxQMapGroupUpdater.h"
#include "KxQMap/KxQMapItemEditorUserPrefs.h"
#include "KxQMap/KxQMapItemUserPrefs.h"
#include "KxQMap/KxQMapLine.h"
#include "KxQMap/KxQMapLineUpdater.h"
#include "KxQMap/KxQMapPolyItem.h"
#include "KxQMap/KxQMapPolyItemUpdater.h"
#include "KxQMap/KxQMapPose.h"
#include "KxQMap/KxQMapPoseUpdater.h"
#include "KxQMap/KxQMapPrototypeMgr.h"
#include "KxQMap/KxQMapRect.h"
#include "KxQMap/KxQMapRectUpdater.h"
#include "KxQMap/KxQMapViewWidget.h"

#include <climits>
#include <cmath>

namespace
{
const char *UNIT = "..\\src\\FWEMap\\FWEMapViewMouseItemAddHandler";

/// Goals and their kinds carry the named-object flag: a fresh name each.
bool isNamedAddObject(KxQCoordDataSubject *subject)
{
  return qobject_cast<KxQGoalData *>(subject) != nullptr;
}
} // namespace

FWEMapViewMouseItemAddHandler::FWEMapViewMouseItemAddHandler(const QString &typeName,
                                                             QObject *mapWindow,
                                                             KxQMapViewWidget *view, int button,
                                                             int state, int altState,
                                                             QObject *parent, const char *name)
    : KxQMapViewMouseSetItemHandler(view, button, state, parent, name), myIsValid(false),
      myIsFinishing(false), myAltState(altState), myMapWindowPtr(mapWindow), myViewPtr(view),
      myTypeName(typeName), myIsLineType(false), myIsLineInProgress(false), myHasLastLineEnd(false),
      myEditorPrefs(nullptr), myOwnUpdater(nullptr)
{
  KxQMap *map = view != nullptr ? view->map() : nullptr;
  KxQMapData *mapData = map != nullptr ? map->mapData() : nullptr;
  KxQMapPrototypeMgr *prototypes = mapData != nullptr ? mapData->prototypeMgr() : nullptr;
  auto *prototype = qobject_cast<KxQMapCoordItem *>(
      prototypes != nullptr ? prototypes->itemPrototype(typeName) : nullptr);
  if (!KXQ_ASSERT_TEXT(prototype != nullptr && prototype->subject() != nullptr,
                       "(prototype != NULL) && (prototype->subject() != NULL)", UNIT))
  {
    qDebug("FWEMapViewMouseItemAddHandler::ctor() cannot find prototype for %s",
           typeName.toUtf8().constData());
    return;
  }
  KxQCoordDataSubject *prototypeSubject = prototypes->subjectPrototype(typeName);
  if (!KXQ_ASSERT_TEXT(prototypeSubject != nullptr, "(prototypeSubject != NULL)", UNIT))
  {
    qDebug("FWEMapViewMouseItemAddHandler::ctor() cannot find subject prototype for %s",
           typeName.toUtf8().constData());
    return;
  }
  KxQCoordDataSubject *markData =
      prototypeSubject->clone(prototypeSubject->tag().toUtf8().constData());
  if (markData != nullptr && markData->mapData() == nullptr)
    markData->setMapData(mapData, false);
  KxQMapCoordItem *mark = markData != nullptr ? prototype->clone(markData) : nullptr;
  if (!KXQ_ASSERT_TEXT(mark != nullptr && mark->subject() != nullptr,
                       "(mapItem != NULL) && (mapItem->subject() != NULL)", UNIT))
  {
    delete mark;
    delete markData;
    return;
  }
  if (static_cast<QObject *>(markData)->parent() == nullptr)
    static_cast<QObject *>(markData)->setParent(this);
  myMarkDataPtr = markData;
  myMarkPtr = mark;
  // The mark's own look: edit states must not change the type's prefs.
  KxQMapItemUserPrefs *markPrefs = mark->prefs();
  if (markPrefs != nullptr)
  {
    auto *copy = qobject_cast<KxQMapItemUserPrefs *>(markPrefs->clone());
    if (copy != nullptr)
    {
      copy->setParent(this);
      mark->setPrefs(copy);
      markPrefs = copy;
    }
  }
  if (map != nullptr)
  {
    map->addItem(mark, prototype->layerId() + 1);
    mark->setVisible(true);
    mark->setVisible(false);
    mark->update();
  }
  if (markPrefs == nullptr)
    markPrefs = new KxQMapItemUserPrefs(QString(), false, this);
  myEditorPrefs = new KxQMapItemEditorUserPrefs(markPrefs, false, this);
  KxQMapItemUserPrefs *outside = myEditorPrefs->itemPrefs(2);
  for (int c = 0; c < KxQMapItemUserPrefs::COLOR_COUNT; ++c)
    outside->setColor(c, QColor(Qt::gray));
  outside->setBrushStyle(Qt::NoBrush);
  outside->setPenStyle(Qt::DashLine);

  KxQMapCoordItem *real = mark->realMapItem() != nullptr ? mark->realMapItem() : mark;
  if (qobject_cast<KxQMapPose *>(real) != nullptr)
    myOwnUpdater = new KxQMapPoseUpdater(map);
  else if (qobject_cast<KxQMapLine *>(real) != nullptr)
  {
    myOwnUpdater = new KxQMapLineUpdater(map);
    myIsLineType = true;
  }
  else if (qobject_cast<KxQMapRect *>(real) != nullptr)
    myOwnUpdater = new KxQMapRectUpdater(map);
  else if (qobject_cast<KxQMapPolyItem *>(real) != nullptr)
    myOwnUpdater = new KxQMapPolyItemUpdater(map);
  else if (qobject_cast<KxQMapGroup *>(real) != nullptr)
    myOwnUpdater = new KxQMapGroupUpdater(map);
  if (myOwnUpdater == nullptr)
    return;
  myUpdaterMapPtr = map;
  if (map != nullptr)
    connect(map, &QObject::destroyed, this,
            [this]
            {
              // The scene took its updaters with it.
              myOwnUpdater = nullptr;
              myUpdater = nullptr;
            });
  // The line updater reads its item's own class: it gets the real item
  // behind a proxy.
  myOwnUpdater->setItem(myIsLineType ? static_cast<QObject *>(real) : mark);
  myOwnUpdater->setEditorPrefs(myEditorPrefs);
  setUpdater(myOwnUpdater);
  myIsValid = true;
}

FWEMapViewMouseItemAddHandler::~FWEMapViewMouseItemAddHandler()
{
  endGesture();
  // A scene deletes the updaters still registered when it goes.
  if (!myUpdaterMapPtr.isNull())
    delete myOwnUpdater;
  myUpdater = nullptr;
  if (!myMarkPtr.isNull())
  {
    if (KxQMap *map = myMarkPtr->map())
    {
      map->deselectItem(myMarkPtr.data(), true);
      map->takeItem(myMarkPtr.data());
    }
    delete myMarkPtr.data();
  }
  if (!myMarkDataPtr.isNull() && static_cast<QObject *>(myMarkDataPtr.data())->parent() == this)
    delete myMarkDataPtr.data();
}

KxQMapCoordItem *FWEMapViewMouseItemAddHandler::mark() const
{
  return myMarkPtr.data();
}

bool FWEMapViewMouseItemAddHandler::isValid()
{
  return myIsValid;
}

bool FWEMapViewMouseItemAddHandler::isReady()
{
  return myUpdater != nullptr && myUpdater->item() != nullptr && !myMarkPtr.isNull();
}

bool FWEMapViewMouseItemAddHandler::acceptsButton(int state, int button)
{
  return button == myButton && (state == myModifiers || state == myAltState);
}

bool FWEMapViewMouseItemAddHandler::isSmallObject(KxQMapView *view, const QRect &mapBounds)
{
  if (view != nullptr)
  {
    const KxQDoubleRect pixels = view->mapRectToScreen(
        KxQDoubleRect(mapBounds.left(), mapBounds.top(), mapBounds.right(), mapBounds.bottom()));
    return (pixels.maxX - pixels.minX + 1) <= 6.0 && (pixels.maxY - pixels.minY + 1) <= 6.0;
  }
  return mapBounds.width() <= 25 && mapBounds.height() <= 25;
}

void FWEMapViewMouseItemAddHandler::handleMousePressed(const QPoint &pt, int state, int button)
{
  myNewName = QString();
  setLineInProgress(true);
  if (button == myButton)
    clearMapSelection(button, true);
  if (!acceptsButton(state, button))
  {
    // Refused: no line is under way, so Ctrl keeps its usual meaning.
    setLineInProgress(false);
    return;
  }
  endGesture();
  setLineInProgress(true);
  KxQMapViewWidget *view = myViewPtr.data();
  if (!KXQ_ASSERT_TEXT(view != nullptr && myUpdater != nullptr,
                       "(myMapViewPtr) && (myUpdater != NULL)", UNIT) ||
      !KXQ_ASSERT_TEXT(!myMarkPtr.isNull() && myMarkPtr->subject() != nullptr,
                       "(mapItem != NULL) && (mapItem->subject() != NULL)", UNIT) ||
      !KXQ_ASSERT_TEXT(view->map() != nullptr && view->map()->mapData() != nullptr,
                       "mapData != NULL", UNIT))
  {
    setLineInProgress(false);
    return;
  }
  myNewName = QLatin1String("");
  KxQCoordDataSubject *markData = myMarkPtr->subject();
  if (isNamedAddObject(markData))
    markData->generateTag(QString());
  myNewName = markData->tag();
  KxQMapViewMouseSetItemHandler::handleMousePressed(pt, state, button);
  if (isPlacing())
  {
    myMarkPtr->setVisible(true);
    setMarkSelected(true);
  }
  else
    setLineInProgress(false);
}

void FWEMapViewMouseItemAddHandler::handleMouseMoved(const QPoint &pt, int state, int buttons)
{
  if (isPlacing() && (buttons & (Qt::LeftButton | Qt::RightButton | Qt::MiddleButton)) == 0)
  {
    endGesture();
    return;
  }
  KxQMapViewMouseSetItemHandler::handleMouseMoved(pt, state, buttons);
}

QPointF FWEMapViewMouseItemAddHandler::pressPointToMap(const QPoint &pt)
{
  return snapToLastLineEnd(KxQMapViewMouseSetItemHandler::pressPointToMap(pt));
}

QPointF FWEMapViewMouseItemAddHandler::releasePointToMap(const QPoint &pt)
{
  return snapToLastLineEnd(KxQMapViewMouseSetItemHandler::pressPointToMap(pt));
}

QPointF FWEMapViewMouseItemAddHandler::snapToLastLineEnd(const QPointF &mapPoint)
{
  KxQMapViewWidget *view = myViewPtr.data();
  if (!myIsLineInProgress || !myHasLastLineEnd || view == nullptr)
    return mapPoint;
  const QPointF a = view->mapPointToScreen(mapPoint);
  const QPointF b = view->mapPointToScreen(QPointF(myLastLineEnd));
  if (std::fabs(a.x() - b.x()) <= LINE_JOIN_PIXELS && std::fabs(a.y() - b.y()) <= LINE_JOIN_PIXELS)
    return QPointF(myLastLineEnd);
  return mapPoint;
}

bool FWEMapViewMouseItemAddHandler::completeMark(KxQMapItem *)
{
  // The dialog's modal loop takes the view's focus: that ends no placement.
  myIsFinishing = true;
  struct FinishGuard
  {
    bool *flag;
    ~FinishGuard() { *flag = false; }
  } guard{&myIsFinishing};
  auto *window = qobject_cast<FWEEditMapWindow *>(myMapWindowPtr.data());
  if (!KXQ_ASSERT_TEXT(!myMarkPtr.isNull() && !myMapWindowPtr.isNull(),
                       "(mapItem != NULL) && (myMapWindowPtr)", UNIT))
    return false;
  KxQMapViewWidget *view = myViewPtr.data();
  KxQMap *map = view != nullptr ? view->map() : nullptr;
  if (!KXQ_ASSERT_TEXT(map != nullptr, "map != NULL", UNIT) ||
      !KXQ_ASSERT_TEXT(map->mapData() != nullptr, "mapData != NULL", UNIT))
    return false;
  bool result = true;
  KxQCoordDataSubject *markData = myMarkPtr->subject();
  KxQCoordDataSubject *newData = nullptr;
  if (markData != nullptr)
    newData = markData->clone(myNewName.isEmpty() ? nullptr : myNewName.toUtf8().constData());
  if (newData == nullptr)
  {
    setMarkSelected(false);
    result = false;
  }
  else
  {
    if (myIsLineInProgress)
    {
      if (auto *line = qobject_cast<KxQLineData *>(newData))
      {
        myLastLineEnd = line->endPoint();
        myHasLastLineEnd = true;
      }
      else
      {
        qDebug("FWEMapViewMouseItemAddHandler::handleMarkFinished() line is in progress, but "
               "cannot convert line data");
        myHasLastLineEnd = false;
      }
    }
    else
      myHasLastLineEnd = false;

    bool isRefused = false;
    if (newData->pointCount() >= 2 && isSmallObject(view, newData->points().boundingRect()))
    {
      const QString key = QStringLiteral("/verySmallObjectMsg");
      if (KxQOptionalMessageBox::isShowMessage(key))
      {
        KxQMapPrototypeMgr *prototypes = map->mapData()->prototypeMgr();
        QString display =
            prototypes != nullptr ? prototypes->toDisplay(newData->type()) : QString();
        if (display.isNull())
          display = tr("map object");
        const KxQModalGuard guard({this, view});
        const int answer = KxQOptionalMessageBox::warning(
            key, view, KxQEnv::getIt()->appName(),
            tr("You have just created an unusually small %1.\n\nIf this is not intentional, it "
               "could have unexpected effects on\nthe robot's behavior.\n\nContinue to create the "
               "%2?\n")
                .arg(display, display),
            KxQMessageBox::yesText(), KxQMessageBox::noText(), QString(), 1, 1, Qt::PlainText);
        // The map window, and its view with it, may go while the box is up.
        if (!guard.isAlive())
        {
          delete newData;
          return false;
        }
        isRefused = answer != 0;
      }
    }
    if (isRefused)
    {
      delete newData;
      setMarkSelected(false);
      result = false;
    }
    else
    {
      auto *command = new FWECmdMapItemAdd(map, newData);
      FWEEditDialogMapItem *dialog =
          isNamedAddObject(newData) && window != nullptr ? window->editItemDialog() : nullptr;
      FWEUndoStack *stack = window != nullptr ? window->undoStack() : FWEUndoStack::getIt();
      if (dialog != nullptr && stack != nullptr)
      {
        stack->beginMacro(command->text());
        const KxQModalGuard guard({this, stack});
        const int answer = dialog->editItem(newData, myPressPoint, true);
        // The map window, and its stack with it, may go while the dialog is up.
        if (!guard.isAlive())
        {
          delete command;
          return false;
        }
        if (answer == 1)
        {
          stack->push(command);
          stack->endMacro();
        }
        else
        {
          // Nothing was added: the dialog's own edits go and no step is left.
          stack->cancelMacro();
          delete command;
          setMarkSelected(false);
        }
      }
      else if (stack != nullptr)
        stack->push(command);
      else
        delete command;
    }
  }
  setLineInProgress(false);
  myMarkPtr->setVisible(false);
  myMarkPtr->update();
  return result;
}

bool FWEMapViewMouseItemAddHandler::cancelMark(KxQMapItem *)
{
  myHasLastLineEnd = false;
  setLineInProgress(false);
  setMarkSelected(false);
  if (!myMarkPtr.isNull())
    myMarkPtr->setVisible(false);
  return true;
}

void FWEMapViewMouseItemAddHandler::setLineInProgress(bool isOn)
{
  if (!myIsLineType)
  {
    myIsLineInProgress = false;
    return;
  }
  myIsLineInProgress = isOn;
  if (FWEMapViewEditableModeManager *manager = FWEMapViewEditableModeManager::activeManager())
    manager->setSnappableInProgress(isOn);
}

void FWEMapViewMouseItemAddHandler::setMarkSelected(bool isOn)
{
  KxQMapViewWidget *view = myViewPtr.data();
  KxQMap *map = view != nullptr ? view->map() : nullptr;
  if (map == nullptr || myUpdater == nullptr || myMarkPtr.isNull())
    return;
  if (isOn)
  {
    map->selectOnly(myMarkPtr.data(), true);
    myMarkPtr->setSelected(false, true);
  }
  else
  {
    myMarkPtr->setSelected(true, true);
    map->deselectItem(myMarkPtr.data(), true);
  }
}

void FWEMapViewMouseItemAddHandler::endGesture()
{
  if (!myIsFinishing && isPlacing() && myUpdater != nullptr && markItem() != nullptr)
    updateMark(QPoint(INT_MIN / 2, INT_MIN / 2), 0, myButton, true);
}

void FWEMapViewMouseItemAddHandler::disconnectFromView(KxQMapView *view)
{
  endGesture();
  KxQMapViewMouseSetItemHandler::disconnectFromView(view);
}
