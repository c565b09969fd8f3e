#include "FWEMap/FWEEditDialogMapItem.h"

#include "FWEMap/FWEEditBoxMapItem.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "FWEMap/FWEEditWidgetMapItem.h"
#include "KxQArgModel/KxQArgModel.h"
#include "KxQArgModel/KxQArgResetModifiedVisitor.h"
#include "KxQCore/KxQCoordDataSubject.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQPushButton.h"
#include "KxQGui/KxQPushButtonBar.h"
#include "KxQMap/KxQMapViewWidget.h"

#include <QVBoxLayout>

namespace
{
const char *const UNIT = "FWEMap/FWEEditDialogMapItem";
}

FWEEditDialogMapItem::FWEEditDialogMapItem(const QString &title, FWEEditMapWindow *window,
                                           FWEUndoStack *undoStack, QWidget *parent,
                                           const char *name, bool isEditGroup, bool isSingleUse)
    : QDialog(parent), myWindow(window), myUndoStack(undoStack), myEditWidgetMapItem(nullptr),
      myOkButton(nullptr), myCancelButton(nullptr), myIsEditGroup(isEditGroup),
      myIsSingleUse(isSingleUse)
{
  Q_UNUSED(title);
  if (window != nullptr)
    myMapViewPtr = window->mapViewWidget();
  setObjectName(QString::fromLatin1(name != nullptr ? name : "FWEEditDialogMapItem"));
  setSizeGripEnabled(true);
  auto *layout = new QVBoxLayout(this);
  layout->setSpacing(0);
  layout->setContentsMargins(0, 0, 0, 0);
  myEditWidgetMapItem =
      new FWEEditWidgetMapItem(window, undoStack, myMapViewPtr.data(), "Edit Item Widget");
  layout->addWidget(myEditWidgetMapItem);
  auto *bar = new KxQPushButtonBar(this, nullptr, true, true);
  layout->addWidget(bar);
  myOkButton = new KxQPushButton(tr("&OK"), bar);
  myOkButton->setDefault(true);
  connect(myOkButton, SIGNAL(clicked()), this, SLOT(handleOk()));
  myCancelButton = new KxQPushButton(tr("&Cancel"), bar);
  connect(myCancelButton, SIGNAL(clicked()), this, SLOT(reject()));
  adjustSize();
}

FWEEditDialogMapItem::~FWEEditDialogMapItem() = default;

FWEEditMapWindow *FWEEditDialogMapItem::window() const
{
  return myWindow.data();
}

FWEEditMapWindow *FWEEditDialogMapItem::editMapWindow()
{
  return myWindow.data();
}

KxQCoordDataSubject *FWEEditDialogMapItem::subject() const
{
  return myEditWidgetMapItem != nullptr ? myEditWidgetMapItem->subject() : nullptr;
}

QSize FWEEditDialogMapItem::sizeHint() const
{
  return QDialog::sizeHint();
}

QSize FWEEditDialogMapItem::minimumSizeHint() const
{
  return QDialog::minimumSizeHint();
}

int FWEEditDialogMapItem::editItem(KxQCoordDataSubject *subject, const QPointF &mapPoint,
                                   bool isEditAllowed)
{
  return edit(subject, mapPoint, isEditAllowed);
}

int FWEEditDialogMapItem::bulkEdit(KxQCoordDataSubject *subject,
                                   const QList<KxQCoordDataSubject *> &subjects, int field,
                                   const QString &paramName, const QPointF &mapPoint,
                                   bool isEditAllowed)
{
  return editSelected(subject, subjects, field, paramName, mapPoint, isEditAllowed);
}

int FWEEditDialogMapItem::edit(KxQCoordDataSubject *subject, const QPointF &mapPoint,
                               bool isEditable)
{
  return showEditor(false, subject, QList<KxQCoordDataSubject *>(), 0, QString(), mapPoint,
                    isEditable, false);
}

int FWEEditDialogMapItem::editSelected(KxQCoordDataSubject *subject,
                                       const QList<KxQCoordDataSubject *> &subjects, int field,
                                       const QString &paramName, const QPointF &mapPoint,
                                       bool isEditable)
{
  return showEditor(true, subject, subjects, field, paramName, mapPoint, isEditable, false);
}

int FWEEditDialogMapItem::showEditor(bool isMultiEdit, KxQCoordDataSubject *subject,
                                     const QList<KxQCoordDataSubject *> &subjects, int field,
                                     const QString &paramName, const QPointF &mapPoint,
                                     bool isEditable, bool isGroupMember)
{
  if (!KXQ_ASSERT_TEXT(myEditWidgetMapItem != NULL, "myEditWidgetMapItem != NULL", UNIT))
    return 0;
  // Every caller passes an object; without one there is nothing to edit.
  if (subject == nullptr)
    return 0;
  myEditWidgetMapItem->setSubject(isMultiEdit, subject, subjects, field, paramName, isEditable,
                                  isGroupMember);
  setWindowTitle(myEditWidgetMapItem->title());
  setMinimumHeight(minimumSizeHint().height());
  const QString type = subject->type();
  const bool hasSize = !type.isEmpty() && mySizes.contains(type);
  const bool hasPosition = !type.isEmpty() && myPositions.contains(type);
  if (hasSize)
    resize(mySizes.value(type));
  if (hasPosition)
    move(myPositions.value(type));
  if (!hasSize && !hasPosition)
    placeAt(mapPoint);
  disconnect(myEditWidgetMapItem, nullptr, myOkButton, nullptr);
  myOkButton->setEnabled(myEditWidgetMapItem->isValid(subject, isGroupMember));
  connect(myEditWidgetMapItem, SIGNAL(validChanged(bool)), myOkButton, SLOT(setEnabled(bool)));
  if (windowModality() != Qt::NonModal)
    return exec();
  show();
  return 0;
}

void FWEEditDialogMapItem::placeAt(const QPointF &mapPoint)
{
  resize(width(), sizeHint().height());
  KxQMapViewWidget *view = myMapViewPtr.data();
  if (view == nullptr)
    return;
  const QPointF viewPoint = view->mapPointToScreen(mapPoint);
  const QSize frame = frameSize();
  // The frame begins 10 pixels right of the point and ends 10 above it.
  int x = int(viewPoint.x()) + 10;
  int y = int(viewPoint.y()) - frame.height() - 10;
  const KxQDoubleRect screen = view->screenRect();
  if (x < screen.minX)
    x = int(screen.minX);
  else if (x + frame.width() > screen.maxX)
    x = int(screen.maxX) - frame.width();
  if (y < screen.minY)
    y = int(screen.minY);
  else if (y + frame.height() > screen.maxY)
    y = int(screen.maxY) - frame.height();
  move(view->mapToGlobal(QPoint(x, y)));
}

void FWEEditDialogMapItem::handleOk()
{
  accept();
}

void FWEEditDialogMapItem::accept()
{
  if (!KXQ_ASSERT_TEXT(myEditWidgetMapItem != NULL, "myEditWidgetMapItem != NULL", UNIT))
    return;
  // A refused edit keeps the dialog open as typed; the box said why.
  if (!myEditWidgetMapItem->apply())
    return;
  finishEdit();
  QDialog::accept();
}

void FWEEditDialogMapItem::reject()
{
  if (KXQ_ASSERT_TEXT(myEditWidgetMapItem != NULL, "myEditWidgetMapItem != NULL", UNIT))
  {
    myEditWidgetMapItem->cancel();
    finishEdit();
  }
  QDialog::reject();
}

void FWEEditDialogMapItem::finishEdit()
{
  if (!KXQ_ASSERT_TEXT(myEditWidgetMapItem != NULL, "myEditWidgetMapItem != NULL", UNIT))
    return;
  KxQCoordDataSubject *current = myEditWidgetMapItem->currentSubject();
  if (current == nullptr)
    return;
  if (KxQArgModel *params = current->params())
  {
    KxQArgResetModifiedVisitor visitor;
    params->visit(&visitor, QModelIndex());
    current->toolTipText(true);
  }
  const QString type = current->type();
  if (!type.isEmpty())
  {
    mySizes.insert(type, size());
    myPositions.insert(type, pos());
  }
  myEditWidgetMapItem->setCurrentSubject(nullptr);
}
