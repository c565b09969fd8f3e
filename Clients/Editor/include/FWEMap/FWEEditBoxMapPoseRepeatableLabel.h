#ifndef FWEEDITBOXMAPPOSEREPEATABLELABEL_H
#define FWEEDITBOXMAPPOSEREPEATABLELABEL_H

#include "FWEMap/FWEEditBoxMapPose.h"

/// The box of a repeatable label: its text (the object's description,
/// shown as "Name:"), position and heading.
class FWEEditBoxMapPoseRepeatableLabel : public FWEEditBoxMapPose
{
  Q_OBJECT

public:
  FWEEditBoxMapPoseRepeatableLabel(KxQCoordDataSubject *subject, KxQMapViewWidget *mapView,
                                   FWEUndoStack *undoStack, QWidget *parent,
                                   FWEEditWidgetMapItem *editWidget);
  ~FWEEditBoxMapPoseRepeatableLabel() override;

  bool validate(QString *errorText) override;
};

#endif // FWEEDITBOXMAPPOSEREPEATABLELABEL_H
