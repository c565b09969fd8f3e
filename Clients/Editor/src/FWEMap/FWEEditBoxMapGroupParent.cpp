#include "FWEMap/FWEEditBoxMapGroupParent.h"

#include "FWECommand/FWECmdMapGroup.h"
#include "FWECommand/FWEUndoStack.h"
#include "FWEWidgets/FWECoordEdit.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQComboBox.h"
#include "KxQGui/KxQDegreesSpinBox.h"
#include "KxQMap/KxQGroupData.h"

namespace
{
const char *const UNIT = "FWEMap/FWEEditBoxMapGroupParent";
}

FWEEditBoxMapGroupParent::FWEEditBoxMapGroupParent(
    KxQCoordDataSubject *subject, KxQMapViewWidget *mapView, FWEUndoStack *undoStack,
    QWidget *parent, FWEEditWidgetMapItem *editWidget, bool hasTypeRow, bool hasNameRow,
    bool hasDescRow, bool hasParamArea, bool hasRotationRow)
    : FWEEditBoxMapItem(subject, mapView, undoStack, parent, editWidget, hasTypeRow, hasNameRow,
                        hasDescRow, false),
      myXEdit(nullptr), myYEdit(nullptr), myRotationSpin(nullptr), myLastX(0), myLastY(0),
      myLastRotation(0)
{
  addSpacingRow();
  addPointRow(tr("Position:"), &myXEdit, &myYEdit);
  if (hasRotationRow)
  {
    addHeadingRow(tr("Rotation:"), nullptr, &myRotationSpin, false);
    connect(myRotationSpin, SIGNAL(degreesChanged(double, bool)), this,
            SLOT(handleDegreesChanged()));
  }
  addSpacingRow();
  if (hasParamArea)
  {
    addParamTree();
    addSpacingRow();
  }
  else
    addStretchRow();
  setSubject(subject);
}

FWEEditBoxMapGroupParent::~FWEEditBoxMapGroupParent() = default;

KxQGroupData *FWEEditBoxMapGroupParent::group()
{
  return qobject_cast<KxQGroupData *>(mySubjectPtr.data());
}

void FWEEditBoxMapGroupParent::handleSubjectChanged()
{
  FWEEditBoxMapItem::handleSubjectChanged();
  KxQGroupData *g = group();
  if (!KXQ_ASSERT_TEXT(g != NULL, "group != NULL", UNIT))
    return;
  const bool wasUpdating = isUpdating();
  setUpdating(true);
  const int field = bulkEditField();
  const bool isBulk = isMultiEdit();
  showPosition(myXEdit, myYEdit, int(g->x()), int(g->y()), &myLastX, &myLastY);
  updateRotation(g);
  if (myRotationSpin != nullptr)
  {
    if (!isConnected() || g->rotation() != myLastRotation)
    {
      myLastRotation = g->rotation();
      const QSignalBlocker blocker(myRotationSpin);
      myRotationSpin->setDegrees(myLastRotation);
    }
    myRotationSpin->setEnabled(!isBulk || field == HEADING);
  }
  setUpdating(wasUpdating);
}

void FWEEditBoxMapGroupParent::updateRotation(KxQGroupData *g)
{
  if (myRotationSpin == nullptr || g == nullptr)
    return;
  myRotationSpin->setEnabled(true);
  const QSignalBlocker blocker(myRotationSpin);
  myRotationSpin->setDegrees(g->rotation());
}

void FWEEditBoxMapGroupParent::clearFields()
{
  FWEEditBoxMapItem::clearFields();
  myLastRotation = 0;
  myLastX = 0;
  myLastY = 0;
  clearEdits({myXEdit, myYEdit});
  if (myRotationSpin != nullptr)
  {
    const QSignalBlocker blocker(myRotationSpin);
    myRotationSpin->setDegrees(0);
    myRotationSpin->clearFocus();
  }
  clearTypeCombo();
}

bool FWEEditBoxMapGroupParent::validate(QString *errorText)
{
  if (!FWEEditBoxMapItem::validate(errorText))
    return false;
  return validatePosition(myXEdit, myYEdit, errorText);
}

void FWEEditBoxMapGroupParent::addEditCommands(FWEUndoStack *undoStack)
{
  FWEEditBoxMapItem::addEditCommands(undoStack);
  KxQGroupData *g = group();
  if (!KXQ_ASSERT_TEXT(g != NULL, "group != NULL", UNIT) || undoStack == nullptr)
    return;
  addPositionCommands<FWECmdMapGroupSetX, FWECmdMapGroupSetY>(undoStack, g, myXEdit, myYEdit);
  if (myRotationSpin != nullptr && myRotationSpin->degrees() != g->rotation())
    undoStack->push(new FWECmdMapGroupSetRotation(map(), g, myRotationSpin->degrees()));
}

void FWEEditBoxMapGroupParent::handleDegreesChanged()
{
  KxQGroupData *g = group();
  if (isUpdating() || g == nullptr || map() == nullptr || myRotationSpin == nullptr)
    return;
  if (myRotationSpin->degrees() != g->rotation())
    previewStack()->push(new FWECmdMapGroupSetRotation(map(), g, myRotationSpin->degrees()));
}

void FWEEditBoxMapGroupParent::doChangeType(const QString &newType, int index)
{
  FWEEditBoxMapItem::doChangeType(newType, index);
  if (myTypeCombo != nullptr && myTypeCombo->currentIndex() == index)
    updateRotation(group());
}

void FWEEditBoxMapGroupParent::addBulkEditCommands(FWEUndoStack *undoStack)
{
  FWEEditBoxMapItem::addBulkEditCommands(undoStack);
  if (!KXQ_ASSERT_TEXT(isMultiEdit(), "isMultiEdit()", UNIT) || undoStack == nullptr)
    return;
  const int field = bulkEditField();
  bool ok = false;
  const int value = bulkPosition(myXEdit, myYEdit, &ok);
  for (KxQCoordDataSubject *subject : bulkSubjects())
  {
    auto *g = qobject_cast<KxQGroupData *>(subject);
    if (!KXQ_ASSERT_TEXT(g != NULL, "group != NULL", UNIT))
      continue;
    if (field == HEADING && myRotationSpin != nullptr)
      undoStack->push(new FWECmdMapGroupSetRotation(map(), g, myRotationSpin->degrees()));
    else if (ok && field == X)
      undoStack->push(new FWECmdMapGroupSetX(map(), g, value));
    else if (ok && field == Y)
      undoStack->push(new FWECmdMapGroupSetY(map(), g, value));
  }
}

FWECommand *FWEEditBoxMapGroupParent::createSetTypeCommand(KxQMap *scene,
                                                           KxQCoordDataSubject *subject,
                                                           const QString &newType)
{
  auto *g = qobject_cast<KxQGroupData *>(subject);
  if (!KXQ_ASSERT_TEXT((g != NULL) && (scene != NULL), "(group != NULL) && (map != NULL)", UNIT))
    return nullptr;
  return new FWECmdMapGroupSetType(scene, g, newType);
}
