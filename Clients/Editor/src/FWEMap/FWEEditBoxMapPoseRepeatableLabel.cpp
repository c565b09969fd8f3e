#include "FWEMap/FWEEditBoxMapPoseRepeatableLabel.h"

#include "KxQGui/KxQLineEdit.h"

#include <QGridLayout>
#include <QLabel>

FWEEditBoxMapPoseRepeatableLabel::FWEEditBoxMapPoseRepeatableLabel(KxQCoordDataSubject *subject,
                                                                   KxQMapViewWidget *mapView,
                                                                   FWEUndoStack *undoStack,
                                                                   QWidget *parent,
                                                                   FWEEditWidgetMapItem *editWidget)
    : FWEEditBoxMapPose(subject, mapView, undoStack, parent, editWidget, false, false, true, false,
                        true, true)
{
  if (myDescLabel != nullptr)
    myDescLabel->setText(tr("Name:"));
  if (gridLayout() != nullptr)
    gridLayout()->setRowStretch(gridLayout()->rowCount(), 3);
  setSubject(subject);
}

FWEEditBoxMapPoseRepeatableLabel::~FWEEditBoxMapPoseRepeatableLabel() = default;

bool FWEEditBoxMapPoseRepeatableLabel::validate(QString *errorText)
{
  if (!FWEEditBoxMapPose::validate(errorText))
    return false;
  if (myDescEdit != nullptr && isLineEditEmpty(myDescEdit))
  {
    if (errorText != nullptr)
      *errorText = tr("A Name must be entered.");
    return false;
  }
  return true;
}
