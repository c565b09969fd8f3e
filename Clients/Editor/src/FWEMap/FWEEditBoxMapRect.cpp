#include "FWEMap/FWEEditBoxMapRect.h"

#include "FWECommand/FWECmdMapRect.h"
#include "FWECommand/FWEUndoStack.h"
#include "FWEWidgets/FWECoordEdit.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQRectData.h"
#include "KxQGui/KxQDegreesSpinBox.h"

#include "base/KxMath.h"
#include "base/KxUtil.h"

#include <QApplication>

#include <algorithm>
#include <cmath>

namespace
{
const char *const UNIT = "FWEMap/FWEEditBoxMapRect";
}

FWEEditBoxMapRect::FWEEditBoxMapRect(KxQCoordDataSubject *subject, KxQMapViewWidget *mapView,
                                     FWEUndoStack *undoStack, QWidget *parent,
                                     FWEEditWidgetMapItem *editWidget, bool hasTypeRow)
    : FWEEditBoxMapItem(subject, mapView, undoStack, parent, editWidget, hasTypeRow, true, true,
                        false),
      myAngleSpin(nullptr), myCornerXEdit(nullptr), myCornerYEdit(nullptr),
      myOppositeXEdit(nullptr), myOppositeYEdit(nullptr), myLastAngle(0)
{
  addSpacingRow();
  addDegreesRow(tr("Angle:"), &myAngleSpin);
  connect(myAngleSpin, SIGNAL(degreesChanged(double, bool)), this, SLOT(handleDegreesChanged()));
  addSpacingRow();
  addPointRow(tr("Corner:"), &myCornerXEdit, &myCornerYEdit);
  addPointRow(tr("Opposite:"), &myOppositeXEdit, &myOppositeYEdit);
  addSpacingRow();
  addParamTree();
  addSpacingRow();
  setSubject(subject);
}

FWEEditBoxMapRect::~FWEEditBoxMapRect() = default;

KxQRectData *FWEEditBoxMapRect::rect()
{
  return qobject_cast<KxQRectData *>(mySubjectPtr.data());
}

void FWEEditBoxMapRect::handleSubjectChanged()
{
  FWEEditBoxMapItem::handleSubjectChanged();
  KxQRectData *r = rect();
  if (!KXQ_ASSERT_TEXT(r != NULL, "rect != NULL", UNIT))
    return;
  const bool wasUpdating = isUpdating();
  setUpdating(true);
  if (!isConnected() || r->rotation() != myLastAngle)
  {
    myLastAngle = r->rotation();
    const QSignalBlocker blocker(myAngleSpin);
    myAngleSpin->setDegrees(myLastAngle);
  }
  const QPoint corner = r->corner(0);
  const QPoint opposite = r->corner(2);
  if (!isConnected() || corner != myLastCorner)
  {
    myLastCorner = corner;
    setCoord(myCornerXEdit, corner.x());
    setCoord(myCornerYEdit, corner.y());
  }
  if (!isConnected() || opposite != myLastOpposite)
  {
    myLastOpposite = opposite;
    setCoord(myOppositeXEdit, opposite.x());
    setCoord(myOppositeYEdit, opposite.y());
  }
  myAngleSpin->setEnabled(!isMultiEdit());
  for (FWECoordEdit *edit : {myCornerXEdit, myCornerYEdit, myOppositeXEdit, myOppositeYEdit})
    edit->setEnabled(!isMultiEdit());
  setUpdating(wasUpdating);
}

void FWEEditBoxMapRect::clearFields()
{
  FWEEditBoxMapItem::clearFields();
  myLastAngle = 0;
  myLastCorner = QPoint();
  myLastOpposite = QPoint();
  if (myAngleSpin != nullptr)
  {
    const QSignalBlocker blocker(myAngleSpin);
    myAngleSpin->setDegrees(0);
  }
  for (FWECoordEdit *edit : {myCornerXEdit, myCornerYEdit, myOppositeXEdit, myOppositeYEdit})
    if (edit != nullptr)
    {
      setCoord(edit, 0);
      edit->clearFocus();
    }
}

bool FWEEditBoxMapRect::validate(QString *errorText)
{
  if (!FWEEditBoxMapItem::validate(errorText))
    return false;
  return validateCoords(
      {myCornerXEdit, myCornerYEdit, myOppositeXEdit, myOppositeYEdit},
      tr("The X and Y values of both corners must be entered."),
      {tr("The corner X text (%1) could not be converted to a valid coordinate."),
       tr("The corner Y text (%1) could not be converted to a valid coordinate."),
       tr("The opposite X text (%1) could not be converted to a valid coordinate."),
       tr("The opposite Y text (%1) could not be converted to a valid coordinate.")},
      errorText);
}

void FWEEditBoxMapRect::addEditCommands(FWEUndoStack *undoStack)
{
  FWEEditBoxMapItem::addEditCommands(undoStack);
  KxQRectData *r = rect();
  if (!KXQ_ASSERT_TEXT((r != NULL) && (map() != NULL), "(rect != NULL) && (map() != NULL)", UNIT) ||
      undoStack == nullptr)
    return;
  if (myAngleSpin != nullptr)
  {
    const QSignalBlocker blocker(myAngleSpin);
    const double value = myAngleSpin->degrees();
    if (std::fabs(KxMath::wrapDegrees(value) - KxMath::wrapDegrees(r->rotation())) >
        KxUtil::epsilon())
    {
      undoStack->push(new FWECmdMapRectSetRotation(map(), r, value));
      QApplication::processEvents();
    }
  }
  if (myCornerXEdit == nullptr || myCornerYEdit == nullptr || myOppositeXEdit == nullptr ||
      myOppositeYEdit == nullptr)
    return;
  bool ok[4] = {false, false, false, false};
  int x1 = coord(myCornerXEdit, &ok[0]);
  int y1 = coord(myCornerYEdit, &ok[1]);
  int x2 = coord(myOppositeXEdit, &ok[2]);
  int y2 = coord(myOppositeYEdit, &ok[3]);
  if (!(ok[0] && ok[1] && ok[2] && ok[3]))
    return;
  if (x1 > x2)
    std::swap(x1, x2);
  if (y1 > y2)
    std::swap(y1, y2);
  const QPoint p0 = r->corner(0);
  const QPoint p2 = r->corner(2);
  if (x1 != std::min(p0.x(), p2.x()) || x2 != std::max(p0.x(), p2.x()) ||
      y1 != std::min(p0.y(), p2.y()) || y2 != std::max(p0.y(), p2.y()))
    undoStack->push(new FWECmdMapRectSetPoints(map(), r, x1, y1, x2, y2));
}

void FWEEditBoxMapRect::handleDegreesChanged()
{
  if (isUpdating())
    return;
  FWEEditBoxMapItem::handleInterimChanges(myAngleSpin);
}
