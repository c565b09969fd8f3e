#include "FWEMap/FWEEditDialogMapItem.h"

#include "FWEMap/FWEEditMapWindow.h"
#include "KxQCore/KxQCoordDataSubject.h"

FWEEditDialogMapItem::FWEEditDialogMapItem(const QString& title, FWEEditMapWindow* window,
                                           FWEUndoStack* undoStack, QWidget* parent,
                                           const char* name, bool isEditGroup, bool isSingleUse)
  : QDialog(parent),
    myWindow(window),
    myUndoStack(undoStack),
    myIsEditGroup(isEditGroup),
    myIsSingleUse(isSingleUse)
{
  setWindowTitle(title);
  if (name != nullptr)
    setObjectName(QString::fromUtf8(name));
}

FWEEditDialogMapItem::~FWEEditDialogMapItem() = default;

FWEEditMapWindow* FWEEditDialogMapItem::window() const
{
  return myWindow.data();
}

KxQCoordDataSubject* FWEEditDialogMapItem::subject() const
{
  return mySubject.data();
}

int FWEEditDialogMapItem::editItem(KxQCoordDataSubject* subject, const QPointF& mapPoint,
                                   bool isEditAllowed)
{
  Q_UNUSED(isEditAllowed);
  mySubject = subject;
  return run(mapPoint);
}

int FWEEditDialogMapItem::bulkEdit(KxQCoordDataSubject* subject,
                                   const QList<KxQCoordDataSubject*>& subjects, int field,
                                   const QString& paramName, const QPointF& mapPoint,
                                   bool isEditAllowed)
{
  Q_UNUSED(subjects);
  Q_UNUSED(field);
  Q_UNUSED(paramName);
  Q_UNUSED(isEditAllowed);
  mySubject = subject;
  return run(mapPoint);
}

int FWEEditDialogMapItem::run(const QPointF& mapPoint)
{
  Q_UNUSED(mapPoint);
  if (isModal())
    return exec();
  show();
  return 0;
}
