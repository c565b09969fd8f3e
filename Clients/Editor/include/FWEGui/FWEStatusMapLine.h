#ifndef FWESTATUSMAPLINE_H
#define FWESTATUSMAPLINE_H

#include "FWEGui/FWEStatusMapItem.h"

/// Status-bar readout of the selected line: length, direction, end points.
class FWEStatusMapLine : public FWEStatusMapItem
{
  Q_OBJECT

public:
  explicit FWEStatusMapLine(QWidget *parent = nullptr);

  bool acceptsSubject(KxQCoordDataSubject *subject) override;

  int lengthIndex() const { return myLengthIndex; }
  int angleIndex() const { return myAngleIndex; }
  int startIndex() const { return myStartIndex; }
  int endIndex() const { return myEndIndex; }

public slots:
  void handleSubjectChanged() override;

private:
  int myLengthIndex = -1;
  int myAngleIndex = -1;
  int myStartIndex = -1;
  int myEndIndex = -1;
};

#endif // FWESTATUSMAPLINE_H
