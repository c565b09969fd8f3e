#include "FWEMap/FWEEditBoxMapPose.h"

#include "FWECommand/FWECmdMapPose.h"
#include "FWECommand/FWEUndoStack.h"
#include "FWEWidgets/FWECoordEdit.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPoseData.h"
#include "KxQGui/KxQCheckBox.h"
#include "KxQGui/KxQComboBox.h"
#include "KxQGui/KxQDegreesSpinBox.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapPrototypeMgr.h"

namespace
{
const char *const UNIT = "FWEMap/FWEEditBoxMapPose";
}

FWEEditBoxMapPose::FWEEditBoxMapPose(KxQCoordDataSubject *subject, KxQMapViewWidget *mapView,
                                     FWEUndoStack *undoStack, QWidget *parent,
                                     FWEEditWidgetMapItem *editWidget, bool hasTypeRow,
                                     bool hasNameRow, bool hasDescRow, bool hasParamArea,
                                     bool hasHeadingRow)
    : FWEEditBoxMapPose(subject, mapView, undoStack, parent, editWidget, hasTypeRow, hasNameRow,
                        hasDescRow, hasParamArea, hasHeadingRow, false)
{
  setSubject(subject);
}

FWEEditBoxMapPose::FWEEditBoxMapPose(KxQCoordDataSubject *subject, KxQMapViewWidget *mapView,
                                     FWEUndoStack *undoStack, QWidget *parent,
                                     FWEEditWidgetMapItem *editWidget, bool hasTypeRow,
                                     bool hasNameRow, bool hasDescRow, bool hasParamArea,
                                     bool hasHeadingRow, bool)
    : FWEEditBoxMapItem(subject, mapView, undoStack, parent, editWidget, hasTypeRow, hasNameRow,
                        hasDescRow, false),
      myXEdit(nullptr), myYEdit(nullptr), myHeadingSpin(nullptr), myHasHeadingCheck(nullptr),
      myHeadingType(KxQPoseData::HEADING_OPTIONAL), myLastHeading(0), myLastX(0), myLastY(0)
{
  addPoseRows(hasHeadingRow, hasParamArea);
}

FWEEditBoxMapPose::~FWEEditBoxMapPose() = default;

void FWEEditBoxMapPose::addPoseRows(bool hasHeadingRow, bool hasParamArea)
{
  addSpacingRow();
  addPointRow(tr("Position:"), &myXEdit, &myYEdit);
  if (hasHeadingRow)
  {
    addHeadingRow(tr("Heading:"), &myHasHeadingCheck, &myHeadingSpin, true);
    connect(myHeadingSpin, SIGNAL(degreesChanged(double, bool)), this,
            SLOT(handleDegreesChanged()));
  }
  addSpacingRow();
  if (hasParamArea)
  {
    addParamTree();
    addSpacingRow();
  }
}

KxQPoseData *FWEEditBoxMapPose::pose()
{
  return qobject_cast<KxQPoseData *>(mySubjectPtr.data());
}

void FWEEditBoxMapPose::handleSubjectChanged()
{
  FWEEditBoxMapItem::handleSubjectChanged();
  KxQPoseData *p = pose();
  if (!KXQ_ASSERT_TEXT(p != NULL, "pose != NULL", UNIT))
    return;
  const bool wasUpdating = isUpdating();
  setUpdating(true);
  const int field = bulkEditField();
  const bool isBulk = isMultiEdit();
  showPosition(myXEdit, myYEdit, p->x(), p->y(), &myLastX, &myLastY);
  setHeadingType(p, p->headingMode());
  if (myHasHeadingCheck != nullptr)
  {
    const QSignalBlocker blocker(myHasHeadingCheck);
    myHasHeadingCheck->setChecked(p->hasHeading());
    myHasHeadingCheck->setEnabled(myHeadingType == KxQPoseData::HEADING_OPTIONAL &&
                                  (!isBulk || field == HEADING));
  }
  if (myHeadingSpin != nullptr)
  {
    {
      const QSignalBlocker blocker(myHeadingSpin);
      if (!isConnected() || p->heading() != myLastHeading)
      {
        myLastHeading = p->heading();
        myHeadingSpin->setDegrees(myLastHeading);
      }
    }
    myHeadingSpin->setEnabled((!isBulk || field == HEADING) &&
                              myHeadingType != KxQPoseData::HEADING_NEVER);
  }
  setUpdating(wasUpdating);
}

void FWEEditBoxMapPose::setHeadingType(KxQPoseData *p, int headingType)
{
  if (!KXQ_ASSERT_TEXT(p != NULL, "pose != NULL", UNIT))
    return;
  myHeadingType = headingType;
  const bool wasUpdating = isUpdating();
  setUpdating(true);
  if (myHasHeadingCheck != nullptr)
  {
    const QSignalBlocker blocker(myHasHeadingCheck);
    switch (headingType)
    {
    case KxQPoseData::HEADING_REQUIRED:
      myHasHeadingCheck->setChecked(true);
      myHasHeadingCheck->setEnabled(false);
      break;
    case KxQPoseData::HEADING_OPTIONAL:
      myHasHeadingCheck->setChecked(p->hasHeading());
      myHasHeadingCheck->setEnabled(true);
      break;
    default:
      myHasHeadingCheck->setChecked(false);
      myHasHeadingCheck->setEnabled(false);
      break;
    }
  }
  if (myHeadingSpin != nullptr)
  {
    const QSignalBlocker blocker(myHeadingSpin);
    if (headingType == KxQPoseData::HEADING_NEVER)
    {
      myHeadingSpin->setEnabled(false);
      myHeadingSpin->setDegrees(0);
    }
    else
    {
      myHeadingSpin->setEnabled(true);
      myHeadingSpin->setDegrees(p->heading());
    }
  }
  setUpdating(wasUpdating);
}

void FWEEditBoxMapPose::clearFields()
{
  FWEEditBoxMapItem::clearFields();
  myLastHeading = 0;
  myLastX = 0;
  myLastY = 0;
  clearEdits({myXEdit, myYEdit});
  if (myHeadingSpin != nullptr)
  {
    const QSignalBlocker blocker(myHeadingSpin);
    myHeadingSpin->setDegrees(0);
    myHeadingSpin->clearFocus();
  }
  if (myHasHeadingCheck != nullptr)
  {
    const QSignalBlocker blocker(myHasHeadingCheck);
    myHasHeadingCheck->setEnabled(false);
    myHasHeadingCheck->setChecked(false);
    myHasHeadingCheck->clearFocus();
  }
  clearTypeCombo();
}

bool FWEEditBoxMapPose::validate(QString *errorText)
{
  if (!FWEEditBoxMapItem::validate(errorText))
    return false;
  return validatePosition(myXEdit, myYEdit, errorText);
}

void FWEEditBoxMapPose::addEditCommands(FWEUndoStack *undoStack)
{
  FWEEditBoxMapItem::addEditCommands(undoStack);
  KxQPoseData *p = pose();
  if (!KXQ_ASSERT_TEXT(p != NULL, "pose != NULL", UNIT) || undoStack == nullptr)
    return;
  addPositionCommands<FWECmdMapPoseSetX, FWECmdMapPoseSetY>(undoStack, p, myXEdit, myYEdit);
  if (myHasHeadingCheck != nullptr && myHasHeadingCheck->isChecked() != p->hasHeading())
    undoStack->push(new FWECmdMapPoseSetHasHeading(map(), p, myHasHeadingCheck->isChecked()));
  if (myHeadingSpin != nullptr && myHeadingSpin->degrees() != p->heading())
    undoStack->push(new FWECmdMapPoseSetHeading(map(), p, myHeadingSpin->degrees()));
}

void FWEEditBoxMapPose::handleDegreesChanged()
{
  KxQPoseData *p = pose();
  if (isUpdating() || p == nullptr || map() == nullptr || myHeadingSpin == nullptr)
    return;
  if (myHeadingSpin->degrees() != p->heading())
    previewStack()->push(new FWECmdMapPoseSetHeading(map(), p, myHeadingSpin->degrees()));
}

void FWEEditBoxMapPose::doChangeType(const QString &newType, int index)
{
  FWEEditBoxMapItem::doChangeType(newType, index);
  KxQPoseData *p = pose();
  if (p == nullptr || myTypeCombo == nullptr || myTypeCombo->currentIndex() != index)
    return;
  int headingType = p->headingMode();
  if (KxQMapData *data = mapData())
    if (auto *prototype =
            qobject_cast<KxQPoseData *>(data->prototypeMgr()->subjectPrototype(newType)))
      headingType = prototype->headingMode();
  setHeadingType(p, headingType);
}

void FWEEditBoxMapPose::addBulkEditCommands(FWEUndoStack *undoStack)
{
  FWEEditBoxMapItem::addBulkEditCommands(undoStack);
  if (!KXQ_ASSERT_TEXT(isMultiEdit(), "isMultiEdit()", UNIT) || undoStack == nullptr)
    return;
  const int field = bulkEditField();
  if (field != HEADING && field != X && field != Y)
    return;
  bool ok = false;
  const int value = bulkPosition(myXEdit, myYEdit, &ok);
  for (KxQCoordDataSubject *subject : bulkSubjects())
  {
    auto *p = qobject_cast<KxQPoseData *>(subject);
    if (!KXQ_ASSERT_TEXT(p != NULL, "pose != NULL", UNIT))
      continue;
    if (field == HEADING)
    {
      if (myHasHeadingCheck != nullptr)
        undoStack->push(new FWECmdMapPoseSetHasHeading(map(), p, myHasHeadingCheck->isChecked()));
      if (myHeadingSpin != nullptr)
        undoStack->push(new FWECmdMapPoseSetHeading(map(), p, myHeadingSpin->degrees()));
    }
    else if (ok && field == X)
      undoStack->push(new FWECmdMapPoseSetX(map(), p, value));
    else if (ok && field == Y)
      undoStack->push(new FWECmdMapPoseSetY(map(), p, value));
  }
}

FWECommand *FWEEditBoxMapPose::createSetTypeCommand(KxQMap *scene, KxQCoordDataSubject *subject,
                                                    const QString &newType)
{
  auto *p = qobject_cast<KxQPoseData *>(subject);
  if (!KXQ_ASSERT_TEXT((p != NULL) && (scene != NULL), "(pose != NULL) && (map != NULL)", UNIT))
    return nullptr;
  return new FWECmdMapPoseSetType(scene, p, newType);
}
