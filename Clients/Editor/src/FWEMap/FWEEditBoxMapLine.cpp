#include "FWEMap/FWEEditBoxMapLine.h"

#include "FWECommand/FWECmdMapLine.h"
#include "FWECommand/FWEUndoStack.h"
#include "FWEWidgets/FWECoordEdit.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQLineData.h"

namespace
{
const char *const UNIT = "FWEMap/FWEEditBoxMapLine";
}

FWEEditBoxMapLine::FWEEditBoxMapLine(KxQCoordDataSubject *subject, KxQMapViewWidget *mapView,
                                     FWEUndoStack *undoStack, QWidget *parent,
                                     FWEEditWidgetMapItem *editWidget, bool hasTypeRow)
    : FWEEditBoxMapItem(subject, mapView, undoStack, parent, editWidget, hasTypeRow, true, true,
                        false),
      myStartXEdit(nullptr), myStartYEdit(nullptr), myEndXEdit(nullptr), myEndYEdit(nullptr)
{
  addSpacingRow();
  addPointRow(tr("Start Point:"), &myStartXEdit, &myStartYEdit);
  addPointRow(tr("End Point:"), &myEndXEdit, &myEndYEdit);
  addSpacingRow();
  addParamTree();
  addSpacingRow();
  setSubject(subject);
}

FWEEditBoxMapLine::~FWEEditBoxMapLine() = default;

KxQLineData *FWEEditBoxMapLine::line()
{
  return qobject_cast<KxQLineData *>(mySubjectPtr.data());
}

void FWEEditBoxMapLine::handleSubjectChanged()
{
  FWEEditBoxMapItem::handleSubjectChanged();
  KxQLineData *l = line();
  if (!KXQ_ASSERT_TEXT(l != NULL, "line != NULL", UNIT))
    return;
  const bool wasUpdating = isUpdating();
  setUpdating(true);
  const QPoint start = l->startPoint();
  const QPoint end = l->endPoint();
  setCoord(myStartXEdit, start.x());
  setCoord(myStartYEdit, start.y());
  setCoord(myEndXEdit, end.x());
  setCoord(myEndYEdit, end.y());
  for (FWECoordEdit *edit : {myStartXEdit, myStartYEdit, myEndXEdit, myEndYEdit})
    edit->setEnabled(!isMultiEdit());
  setUpdating(wasUpdating);
}

void FWEEditBoxMapLine::clearFields()
{
  FWEEditBoxMapItem::clearFields();
  clearEdits({myStartXEdit, myStartYEdit, myEndXEdit, myEndYEdit});
}

bool FWEEditBoxMapLine::validate(QString *errorText)
{
  if (!FWEEditBoxMapItem::validate(errorText))
    return false;
  return validateCoords(
      {myStartXEdit, myStartYEdit, myEndXEdit, myEndYEdit},
      tr("All of the Start and End Point fields must be entered."),
      {tr("The Start Point X text (%1) could not be converted to a valid coordinate."),
       tr("The Start Point Y text (%1) could not be converted to a valid coordinate."),
       tr("The End Point X text (%1) could not be converted to a valid coordinate."),
       tr("The End Point Y text (%1) could not be converted to a valid coordinate.")},
      errorText);
}

void FWEEditBoxMapLine::addEditCommands(FWEUndoStack *undoStack)
{
  FWEEditBoxMapItem::addEditCommands(undoStack);
  KxQLineData *l = line();
  if (!KXQ_ASSERT_TEXT(l != NULL, "line != NULL", UNIT) || undoStack == nullptr)
    return;
  const QPoint start = l->startPoint();
  const QPoint end = l->endPoint();
  bool ok = false;
  int value = coord(myStartXEdit, &ok);
  if (ok && value != start.x())
    undoStack->push(new FWECmdMapLineSetStartX(map(), l, value));
  value = coord(myStartYEdit, &ok);
  if (ok && value != start.y())
    undoStack->push(new FWECmdMapLineSetStartY(map(), l, value));
  value = coord(myEndXEdit, &ok);
  if (ok && value != end.x())
    undoStack->push(new FWECmdMapLineSetEndX(map(), l, value));
  value = coord(myEndYEdit, &ok);
  if (ok && value != end.y())
    undoStack->push(new FWECmdMapLineSetEndY(map(), l, value));
}
