#ifndef FWEEDITBOXMAPPOSE_H
#define FWEEDITBOXMAPPOSE_H

#include "FWEMap/FWEEditBoxMapItem.h"

class KxQPoseData;

/// The box of a pose: position and, by its type's heading option, the
/// heading with its on/off check box; the heading previews as it turns.
class FWEEditBoxMapPose : public FWEEditBoxMapItem
{
  Q_OBJECT

public:
  FWEEditBoxMapPose(KxQCoordDataSubject *subject, KxQMapViewWidget *mapView,
                    FWEUndoStack *undoStack, QWidget *parent, FWEEditWidgetMapItem *editWidget,
                    bool hasTypeRow, bool hasNameRow, bool hasDescRow, bool hasParamArea,
                    bool hasHeadingRow);
  ~FWEEditBoxMapPose() override;

  void clearFields() override;
  bool validate(QString *errorText) override;
  void addEditCommands(FWEUndoStack *undoStack) override;

  virtual KxQPoseData *pose();
  virtual void setHeadingType(KxQPoseData *pose, int headingType);

  FWECoordEdit *xEdit() const { return myXEdit; }
  FWECoordEdit *yEdit() const { return myYEdit; }
  KxQDegreesSpinBox *headingSpinBox() const { return myHeadingSpin; }
  KxQCheckBox *hasHeadingCheckBox() const { return myHasHeadingCheck; }

public slots:
  void handleSubjectChanged() override;
  virtual void handleDegreesChanged();

protected:
  /// For the repeatable label: the pose rows without the base's rows.
  FWEEditBoxMapPose(KxQCoordDataSubject *subject, KxQMapViewWidget *mapView,
                    FWEUndoStack *undoStack, QWidget *parent, FWEEditWidgetMapItem *editWidget,
                    bool hasTypeRow, bool hasNameRow, bool hasDescRow, bool hasParamArea,
                    bool hasHeadingRow, bool isLabel);

  void doChangeType(const QString &newType, int index) override;
  void addBulkEditCommands(FWEUndoStack *undoStack) override;
  FWECommand *createSetTypeCommand(KxQMap *map, KxQCoordDataSubject *subject,
                                   const QString &newType) override;

private:
  void addPoseRows(bool hasHeadingRow, bool hasParamArea);

  FWECoordEdit *myXEdit;
  FWECoordEdit *myYEdit;
  KxQDegreesSpinBox *myHeadingSpin;
  KxQCheckBox *myHasHeadingCheck;
  int myHeadingType;
  double myLastHeading;
  int myLastX;
  int myLastY;
};

#endif // FWEEDITBOXMAPPOSE_H
