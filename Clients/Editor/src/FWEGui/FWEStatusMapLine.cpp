#include "FWEGui/FWEStatusMapLine.h"

#include "KxQCore/KxQGeometry.h"
#include "KxQCore/KxQLineData.h"

FWEStatusMapLine::FWEStatusMapLine(QWidget *parent) : FWEStatusMapItem(parent)
{
  setTitle(tr("LINE:"));
  myLengthIndex = addLengthField(tr("Length ="), 5);
  myAngleIndex = addAngleField(tr("Angle ="));
  myStartIndex = addPointField(tr("Start ="));
  myEndIndex = addPointField(tr("End ="));
}

bool FWEStatusMapLine::acceptsSubject(KxQCoordDataSubject *subject)
{
  return dynamic_cast<KxQLineData *>(subject) != nullptr;
}

void FWEStatusMapLine::handleSubjectChanged()
{
  auto *line = dynamic_cast<KxQLineData *>(mySubject.data());
  if (line == nullptr)
    return;
  const QPoint start = line->startPoint();
  const QPoint end = line->endPoint();
  setLengthValue(myLengthIndex, KxQ::lineLength(start, end));
  setAngleValue(myAngleIndex, KxQ::lineAngle(start, end));
  setPointValue(myStartIndex, start);
  setPointValue(myEndIndex, end);
  adjustSize();
}
