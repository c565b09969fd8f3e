#include "KxQClient/KxQMapPrototypeEvent.h"

KxQMapPrototypeEvent::KxQMapPrototypeEvent(const QString &name, const QString &shape,
                                           const QColor &primaryColor, const QColor &secondaryColor,
                                           int size, int layer, int visibility)
    : KxQCustomEvent(EVENT_TYPE), myName(name), myShape(shape), myPrimaryColor(primaryColor),
      mySecondaryColor(secondaryColor), mySize(size), myLayer(layer), myVisibility(visibility)
{
}

KxQMapPrototypeEvent::~KxQMapPrototypeEvent() = default;
