#include "FWEMap/FWEEditWidgetMapItem.h"

#include "FWEMap/FWEEditBoxMapGroup.h"
#include "FWEMap/FWEEditBoxMapGroupParent.h"
#include "FWEMap/FWEEditBoxMapItem.h"
#include "FWEMap/FWEEditBoxMapLine.h"
#include "FWEMap/FWEEditBoxMapPose.h"
#include "FWEMap/FWEEditBoxMapPoseRepeatableLabel.h"
#include "FWEMap/FWEEditBoxMapRect.h"
#include "FWECommand/FWEUndoStack.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQLineData.h"
#include "KxQCore/KxQPolyData.h"
#include "KxQCore/KxQPoseData.h"
#include "KxQCore/KxQRectData.h"
#include "KxQMap/KxQGroupData.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapCoordItem.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapPrototypeMgr.h"
#include "KxQMap/KxQMapViewWidget.h"

#include <QStackedWidget>
#include <QVBoxLayout>

namespace
{
const char *const UNIT = "FWEMap/FWEEditWidgetMapItem";
}

FWEEditWidgetMapItem::FWEEditWidgetMapItem(FWEEditMapWindow *window, FWEUndoStack *undoStack,
                                           KxQMapViewWidget *mapView, const char *name)
    : QWidget(mapView), myMapWindow(window), myUndoStackPtr(undoStack), myMapViewPtr(mapView),
      myBoxStack(nullptr)
{
  setObjectName(QString::fromLatin1(name != nullptr ? name : "FWEEditWidgetMapItem"));
  init();
  // Each kind's box is made when an item of that kind is first edited:
  // making all ten held the window as the first goal was placed. Until then
  // a bare widget holds its place, so that a box's index is its id.
  myIsForAnyKind = true;
  for (int id = 0; id < BOX_COUNT; ++id)
    myBoxStack->addWidget(new QWidget(myBoxStack));
  myBoxStack->adjustSize();
  adjustSize();
}

FWEEditBoxMapItem *FWEEditWidgetMapItem::boxToShow(int boxId)
{
  if (boxId < 0 || boxId >= BOX_COUNT)
    return nullptr;
  if (myEditBoxes[boxId] == nullptr && myIsForAnyKind)
  {
    FWEEditBoxMapItem *made = createBox(boxId);
    myEditBoxes[boxId] = made;
    if (made != nullptr)
    {
      // Only the shown box gives the stack its size.
      made->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
      QWidget *holder = myBoxStack->widget(boxId);
      myBoxStack->insertWidget(boxId, made);
      if (holder != nullptr && qobject_cast<FWEEditBoxMapItem *>(holder) == nullptr)
      {
        myBoxStack->removeWidget(holder);
        delete holder;
      }
    }
  }
  return myEditBoxes[boxId];
}

FWEEditWidgetMapItem::FWEEditWidgetMapItem(KxQCoordDataSubject *subject, FWEEditMapWindow *window,
                                           FWEUndoStack *undoStack, KxQMapViewWidget *mapView,
                                           const char *name)
    : QWidget(mapView), myMapWindow(window), myUndoStackPtr(undoStack), myMapViewPtr(mapView),
      myBoxStack(nullptr)
{
  setObjectName(QString::fromLatin1(name != nullptr ? name : "FWEEditWidgetMapItem"));
  init();
  const int id = boxIdForSubject(subject, true);
  FWEEditBoxMapItem *box = createBox(id);
  myEditBoxes[id] = box;
  if (box != nullptr)
  {
    box->setSubject(subject);
    myBoxStack->addWidget(box);
    myBoxStack->setCurrentWidget(box);
  }
  mySubjectPtr = subject;
  myBoxStack->adjustSize();
  adjustSize();
}

FWEEditWidgetMapItem::~FWEEditWidgetMapItem() = default;

void FWEEditWidgetMapItem::init()
{
  for (int id = 0; id < BOX_COUNT; ++id)
    myEditBoxes[id] = nullptr;
  auto *layout = new QVBoxLayout(this);
  layout->setSpacing(0);
  layout->setContentsMargins(0, 0, 0, 0);
  myBoxStack = new QStackedWidget(this);
  layout->addWidget(myBoxStack);
}

FWEEditBoxMapItem *FWEEditWidgetMapItem::createBox(int boxId)
{
  KxQMapViewWidget *view = myMapViewPtr.data();
  FWEUndoStack *stack = myUndoStackPtr.data();
  switch (boxId)
  {
  case BOX_ITEM:
    return new FWEEditBoxMapItem(nullptr, view, stack, myBoxStack, this, false, true, true, true);
  case BOX_POSE:
    return new FWEEditBoxMapPose(nullptr, view, stack, myBoxStack, this, false, true, true, true,
                                 true);
  case BOX_POSE_TYPED:
    return new FWEEditBoxMapPose(nullptr, view, stack, myBoxStack, this, true, true, true, true,
                                 true);
  case BOX_REPEATABLE_LABEL:
    return new FWEEditBoxMapPoseRepeatableLabel(nullptr, view, stack, myBoxStack, this);
  case BOX_LINE:
    return new FWEEditBoxMapLine(nullptr, view, stack, myBoxStack, this, false);
  case BOX_LINE_TYPED:
    return new FWEEditBoxMapLine(nullptr, view, stack, myBoxStack, this, true);
  case BOX_RECT:
    return new FWEEditBoxMapRect(nullptr, view, stack, myBoxStack, this, false);
  case BOX_RECT_TYPED:
    return new FWEEditBoxMapRect(nullptr, view, stack, myBoxStack, this, true);
  case BOX_GROUP_PARENT:
    return new FWEEditBoxMapGroupParent(nullptr, view, stack, myBoxStack, this, false, true, true,
                                        false, true);
  case BOX_GROUP:
    return new FWEEditBoxMapGroup(myMapWindow, nullptr, view, stack, myBoxStack, this);
  default:
    return nullptr;
  }
}

FWEEditBoxMapItem *FWEEditWidgetMapItem::box(int boxId) const
{
  return boxId >= 0 && boxId < BOX_COUNT ? myEditBoxes[boxId] : nullptr;
}

FWEEditMapWindow *FWEEditWidgetMapItem::editMapWindow()
{
  return myMapWindow;
}

int FWEEditWidgetMapItem::boxIdForSubject(KxQCoordDataSubject *subject, bool isGroupMember)
{
  KxQMapData *data = nullptr;
  if (!myMapViewPtr.isNull() && myMapViewPtr->map() != nullptr)
    data = myMapViewPtr->map()->mapData();
  if (!KXQ_ASSERT_TEXT(data != NULL, "mapData != NULL", UNIT))
    return BOX_ITEM;
  if (subject == nullptr)
    return BOX_ITEM;
  KxQMapPrototypeMgr *mgr = data->prototypeMgr();
  const QString type = subject->type();
  const bool isTyped = mgr->hasSiblings(type, true) && !mgr->isMapDataItem(type);
  if (qobject_cast<KxQPoseData *>(subject) != nullptr)
  {
    auto *item = dynamic_cast<KxQMapCoordItem *>(mgr->itemPrototype(type));
    if (item != nullptr && item->shapeId() == QLatin1String("RepeatableLabel"))
      return BOX_REPEATABLE_LABEL;
    return isTyped ? BOX_POSE_TYPED : BOX_POSE;
  }
  if (qobject_cast<KxQLineData *>(subject) != nullptr)
    return isTyped ? BOX_LINE_TYPED : BOX_LINE;
  if (qobject_cast<KxQRectData *>(subject) != nullptr)
    return isTyped ? BOX_RECT_TYPED : BOX_RECT;
  if (qobject_cast<KxQPolyData *>(subject) != nullptr)
    return BOX_ITEM;
  if (qobject_cast<KxQGroupData *>(subject) != nullptr)
    return isGroupMember ? BOX_GROUP_PARENT : BOX_GROUP;
  return BOX_ITEM;
}

void FWEEditWidgetMapItem::edit(KxQCoordDataSubject *subject, bool isEditable)
{
  setSubject(false, subject, QList<KxQCoordDataSubject *>(), 0, QString(), isEditable, false);
}

void FWEEditWidgetMapItem::editSelected(KxQCoordDataSubject *subject,
                                        const QList<KxQCoordDataSubject *> &subjects, int field,
                                        const QString &paramName, bool isEditable)
{
  setSubject(true, subject, subjects, field, paramName, isEditable, false);
}

KxQCoordDataSubject *FWEEditWidgetMapItem::subject()
{
  return mySubjectPtr.data();
}

bool FWEEditWidgetMapItem::apply()
{
  FWEEditBoxMapItem *box = currentBox();
  return box == nullptr || box->apply();
}

void FWEEditWidgetMapItem::cancel()
{
  if (FWEEditBoxMapItem *box = currentBox())
    box->cancel();
}

void FWEEditWidgetMapItem::setSubject(bool isMultiEdit, KxQCoordDataSubject *subject,
                                      const QList<KxQCoordDataSubject *> &subjects, int field,
                                      const QString &paramName, bool isEditable, bool isGroupMember)
{
  const int boxId = boxIdForSubject(subject, isGroupMember);
  FWEEditBoxMapItem *chosen = boxToShow(boxId);
  if (!KXQ_ASSERT_TEXT((boxId >= 0) && (chosen != NULL),
                       "(boxId >= 0) && (myEditBoxes[boxId] != NULL)", UNIT))
    return;
  FWEEditBoxMapItem *previous = currentBox();
  if (previous != nullptr)
    disconnect(previous, SIGNAL(validChanged(bool)), this, SIGNAL(validChanged(bool)));
  for (FWEEditBoxMapItem *each : myEditBoxes)
    if (each != nullptr)
      each->setSubject(nullptr);
  mySubjectPtr = nullptr;
  if (isMultiEdit)
    chosen->setMultiEdit(subject, subjects, field, paramName);
  else
  {
    chosen->setSubject(subject);
    mySubjectPtr = subject;
  }
  updateTitle(isMultiEdit, boxId, subject, field, paramName);
  if (previous != nullptr && previous != chosen)
  {
    previous->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    previous->adjustSize();
  }
  // The stack's minimum is the largest minimum of all its boxes, whatever
  // their size policy: a hidden box keeps none, or the shown one gets the
  // room of the tallest box ever shown.
  for (FWEEditBoxMapItem *each : myEditBoxes)
    if (each != nullptr && each != chosen)
      each->setMinimumSize(0, 0);
  chosen->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
  chosen->adjustSize();
  chosen->updateGeometry();
  myBoxStack->updateGeometry();
  myBoxStack->setCurrentWidget(chosen);
  updateGeometry();
  connect(chosen, SIGNAL(validChanged(bool)), this, SIGNAL(validChanged(bool)),
          Qt::UniqueConnection);
  for (FWEEditBoxMapItem *each : myEditBoxes)
    if (each != nullptr)
      each->setEditEnabled(isEditable);
  myBoxStack->setVisible(true);
  chosen->clearFocus();
}

void FWEEditWidgetMapItem::updateTitle(bool isMultiEdit, int boxId, KxQCoordDataSubject *subject,
                                       int field, const QString &paramName)
{
  if (subject == nullptr)
    return;
  const QString type = subject->type();
  QString name;
  KxQMapData *data = nullptr;
  if (!myMapViewPtr.isNull() && myMapViewPtr->map() != nullptr)
    data = myMapViewPtr->map()->mapData();
  if (data != nullptr)
  {
    KxQMapPrototypeMgr *mgr = data->prototypeMgr();
    const bool namesFamily = !isMultiEdit && (boxId == BOX_ITEM || boxId == BOX_POSE_TYPED ||
                                              boxId == BOX_LINE_TYPED || boxId == BOX_RECT_TYPED);
    if (namesFamily)
      name = mgr->parentDisplay(mgr->parentType(type));
    if (name.isNull())
      name = mgr->toDisplay(type);
  }
  if (name.isNull())
    name = type;
  if (name.isEmpty())
    return;
  if (!isMultiEdit)
  {
    myTitle = tr("Edit %1").arg(name);
    return;
  }
  QString what;
  if (field == FWEEditBoxMapItem::DESCRIPTION)
    what = tr("Description");
  else if (field == FWEEditBoxMapItem::PARAMS)
    what = paramName.isEmpty() ? tr("All Parameters") : paramName;
  myTitle = tr("Change Selected %1s %2").arg(name, what);
}

bool FWEEditWidgetMapItem::isValid(KxQCoordDataSubject *subject, bool isGroupMember)
{
  const int boxId = boxIdForSubject(subject, isGroupMember);
  FWEEditBoxMapItem *chosen = boxToShow(boxId);
  if (!KXQ_ASSERT_TEXT((boxId >= 0) && (chosen != NULL),
                       "(boxId >= 0) && (myEditBoxes[boxId] != NULL)", UNIT))
    return false;
  return chosen->isValid();
}

QString FWEEditWidgetMapItem::title()
{
  return myTitle;
}

FWEEditBoxMapItem *FWEEditWidgetMapItem::currentBox()
{
  return qobject_cast<FWEEditBoxMapItem *>(myBoxStack->currentWidget());
}

KxQCoordDataSubject *FWEEditWidgetMapItem::currentSubject()
{
  FWEEditBoxMapItem *box = currentBox();
  return box != nullptr ? box->subject() : nullptr;
}

void FWEEditWidgetMapItem::setCurrentSubject(KxQCoordDataSubject *subject)
{
  if (FWEEditBoxMapItem *box = currentBox())
    box->setSubject(subject);
}

void FWEEditWidgetMapItem::showEvent(QShowEvent *event)
{
  QWidget::showEvent(event);
  if (FWEEditBoxMapItem *box = currentBox())
    box->setInitialFocus();
}
