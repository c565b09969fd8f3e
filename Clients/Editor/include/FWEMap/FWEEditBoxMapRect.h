#ifndef FWEEDITBOXMAPRECT_H
#define FWEEDITBOXMAPRECT_H

#include "FWEMap/FWEEditBoxMapItem.h"

#include <QPoint>

class KxQRectData;

/// The box of a rectangle: its angle and two opposite corners; the angle
/// previews the whole edit as it turns.
class FWEEditBoxMapRect : public FWEEditBoxMapItem
{
  Q_OBJECT

public:
  FWEEditBoxMapRect(KxQCoordDataSubject *subject, KxQMapViewWidget *mapView,
                    FWEUndoStack *undoStack, QWidget *parent, FWEEditWidgetMapItem *editWidget,
                    bool hasTypeRow);
  ~FWEEditBoxMapRect() override;

  void clearFields() override;
  bool validate(QString *errorText) override;
  void addEditCommands(FWEUndoStack *undoStack) override;

  virtual KxQRectData *rect();

  KxQDegreesSpinBox *angleSpinBox() const { return myAngleSpin; }
  FWECoordEdit *cornerXEdit() const { return myCornerXEdit; }
  FWECoordEdit *cornerYEdit() const { return myCornerYEdit; }
  FWECoordEdit *oppositeXEdit() const { return myOppositeXEdit; }
  FWECoordEdit *oppositeYEdit() const { return myOppositeYEdit; }

public slots:
  void handleSubjectChanged() override;
  virtual void handleDegreesChanged();

private:
  KxQDegreesSpinBox *myAngleSpin;
  FWECoordEdit *myCornerXEdit;
  FWECoordEdit *myCornerYEdit;
  FWECoordEdit *myOppositeXEdit;
  FWECoordEdit *myOppositeYEdit;
  double myLastAngle;
  QPoint myLastCorner;
  QPoint myLastOpposite;
};

#endif // FWEEDITBOXMAPRECT_H
