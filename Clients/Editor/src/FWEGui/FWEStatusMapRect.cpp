#include "FWEGui/FWEStatusMapRect.h"

#include "KxQCore/KxQDoubleRect.h"
#include "KxQCore/KxQRectData.h"

#include <algorithm>

FWEStatusMapRect::FWEStatusMapRect(QWidget *parent) : FWEStatusMapItem(parent)
{
  setTitle(tr("RECT:"));
  myShortSideIndex = addLengthField(tr("Area ="), 2);
  myLongSideIndex = addLengthField(tr("x"), 5);
  myAngleIndex = addAngleField(tr("Angle ="));
  myFirstCornerIndex = addPointField(tr("Corners ="));
  mySecondCornerIndex = addPointField(tr("& "));
}

bool FWEStatusMapRect::acceptsSubject(KxQCoordDataSubject *subject)
{
  return dynamic_cast<KxQRectData *>(subject) != nullptr;
}

void FWEStatusMapRect::handleSubjectChanged()
{
  auto *rect = dynamic_cast<KxQRectData *>(mySubject.data());
  if (rect == nullptr)
    return;
  // Sides are counted inclusively: 0 to 1000 is 1001 long.
  const KxQDoubleRect local = rect->localRect();
  const int width = int(local.maxX - local.minX + 1.0);
  const int height = int(local.maxY - local.minY + 1.0);
  setLengthValue(myShortSideIndex, std::min(width, height));
  setLengthValue(myLongSideIndex, std::max(width, height));
  setAngleValue(myAngleIndex, rect->rotation());
  setPointValue(myFirstCornerIndex, rect->corner(0));
  setPointValue(mySecondCornerIndex, rect->corner(2));
  adjustSize();
}
