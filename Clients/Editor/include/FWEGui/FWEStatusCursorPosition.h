#ifndef FWESTATUSCURSORPOSITION_H
#define FWESTATUSCURSORPOSITION_H

#include "FWEGui/FWEStatusMapItem.h"

class QStatusBar;

/// Permanent status-bar readout of the map coordinates under the mouse in
/// the active map window.
class FWEStatusCursorPosition : public FWEStatusMapItem
{
  Q_OBJECT

public:
  explicit FWEStatusCursorPosition(QStatusBar *statusBar = nullptr);

  bool acceptsSubject(KxQCoordDataSubject *subject) override;
  void setMapView(QWidget *view) override;
  void clearValues() override;
  virtual void setCursorPosition(const QPoint &mapPoint);

  int xIndex() const { return myXIndex; }
  int yIndex() const { return myYIndex; }

public slots:
  void handleSubjectChanged() override;
  void handleMapSelectionChanged() override;
  virtual void handleMouseMoved(const QPoint &pt, int state, int buttons);
  virtual void handleMouseLeft();

private:
  void keepWidth();

  QLabel *myIconLabel = nullptr;
  /// The value fields are held at their size (see keepWidth).
  bool myIsFieldsHeld = false;
  int myXIndex = -1;
  int myYIndex = -1;
};

#endif // FWESTATUSCURSORPOSITION_H
