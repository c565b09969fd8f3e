#ifndef FWEEDITBOXMAPLINE_H
#define FWEEDITBOXMAPLINE_H

#include "FWEMap/FWEEditBoxMapItem.h"

class KxQLineData;

/// The box of a line: its start and end points.
class FWEEditBoxMapLine : public FWEEditBoxMapItem
{
  Q_OBJECT

public:
  FWEEditBoxMapLine(KxQCoordDataSubject *subject, KxQMapViewWidget *mapView,
                    FWEUndoStack *undoStack, QWidget *parent, FWEEditWidgetMapItem *editWidget,
                    bool hasTypeRow);
  ~FWEEditBoxMapLine() override;

  void clearFields() override;
  bool validate(QString *errorText) override;
  void addEditCommands(FWEUndoStack *undoStack) override;

  virtual KxQLineData *line();

public slots:
  void handleSubjectChanged() override;

private:
  FWECoordEdit *myStartXEdit;
  FWECoordEdit *myStartYEdit;
  FWECoordEdit *myEndXEdit;
  FWECoordEdit *myEndYEdit;
};

#endif // FWEEDITBOXMAPLINE_H
