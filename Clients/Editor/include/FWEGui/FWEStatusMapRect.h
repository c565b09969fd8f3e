#ifndef FWESTATUSMAPRECT_H
#define FWESTATUSMAPRECT_H

#include "FWEGui/FWEStatusMapItem.h"

/// Status-bar readout of the selected rectangle: sides, rotation and two
/// opposite corners.
class FWEStatusMapRect : public FWEStatusMapItem
{
  Q_OBJECT

public:
  explicit FWEStatusMapRect(QWidget *parent = nullptr);

  bool acceptsSubject(KxQCoordDataSubject *subject) override;

  int shortSideIndex() const { return myShortSideIndex; }
  int longSideIndex() const { return myLongSideIndex; }
  int angleIndex() const { return myAngleIndex; }
  int firstCornerIndex() const { return myFirstCornerIndex; }
  int secondCornerIndex() const { return mySecondCornerIndex; }

public slots:
  void handleSubjectChanged() override;

private:
  int myShortSideIndex = -1;
  int myLongSideIndex = -1;
  int myAngleIndex = -1;
  int myFirstCornerIndex = -1;
  int mySecondCornerIndex = -1;
};

#endif // FWESTATUSMAPRECT_H
