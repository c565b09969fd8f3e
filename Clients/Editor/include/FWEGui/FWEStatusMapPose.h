#ifndef FWESTATUSMAPPOSE_H
#define FWESTATUSMAPPOSE_H

#include "FWEGui/FWEStatusMapItem.h"

/// Status-bar readout of the selected pose object: position and heading.
class FWEStatusMapPose : public FWEStatusMapItem
{
  Q_OBJECT

public:
  explicit FWEStatusMapPose(QWidget *parent = nullptr);

  bool acceptsSubject(KxQCoordDataSubject *subject) override;

  int positionIndex() const { return myPositionIndex; }
  int headingIndex() const { return myHeadingIndex; }

public slots:
  void handleSubjectChanged() override;

private:
  int myPositionIndex = -1;
  int myHeadingIndex = -1;
};

#endif // FWESTATUSMAPPOSE_H
