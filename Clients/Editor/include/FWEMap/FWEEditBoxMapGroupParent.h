#ifndef FWEEDITBOXMAPGROUPPARENT_H
#define FWEEDITBOXMAPGROUPPARENT_H

#include "FWEMap/FWEEditBoxMapItem.h"

class KxQGroupData;

/// The box of a custom group's own properties: name, description,
/// position and rotation; the rotation previews as it turns.
class FWEEditBoxMapGroupParent : public FWEEditBoxMapItem
{
  Q_OBJECT

public:
  FWEEditBoxMapGroupParent(KxQCoordDataSubject *subject, KxQMapViewWidget *mapView,
                           FWEUndoStack *undoStack, QWidget *parent,
                           FWEEditWidgetMapItem *editWidget, bool hasTypeRow, bool hasNameRow,
                           bool hasDescRow, bool hasParamArea, bool hasRotationRow);
  ~FWEEditBoxMapGroupParent() override;

  void clearFields() override;
  bool validate(QString *errorText) override;
  void addEditCommands(FWEUndoStack *undoStack) override;

  virtual KxQGroupData *group();
  virtual void updateRotation(KxQGroupData *group);

  FWECoordEdit *xEdit() const { return myXEdit; }
  FWECoordEdit *yEdit() const { return myYEdit; }
  KxQDegreesSpinBox *rotationSpinBox() const { return myRotationSpin; }

public slots:
  void handleSubjectChanged() override;
  virtual void handleDegreesChanged();

protected:
  void doChangeType(const QString &newType, int index) override;
  void addBulkEditCommands(FWEUndoStack *undoStack) override;
  FWECommand *createSetTypeCommand(KxQMap *map, KxQCoordDataSubject *subject,
                                   const QString &newType) override;

private:
  FWECoordEdit *myXEdit;
  FWECoordEdit *myYEdit;
  KxQDegreesSpinBox *myRotationSpin;
  int myLastX;
  int myLastY;
  double myLastRotation;
};

#endif // FWEEDITBOXMAPGROUPPARENT_H
