#ifndef KXQMAPPROTOTYPEEVENT_H
#define KXQMAPPROTOTYPEEVENT_H

#include "KxQCore/KxQCustomEvent.h"

#include <QColor>
#include <QString>

/// One custom drawing of a robot's drawing list, carried from the network
/// thread to the toolkit, which registers it as a map item type.
class KxQMapPrototypeEvent : public KxQCustomEvent
{
public:
  enum
  {
    EVENT_TYPE = 2301
  };

  KxQMapPrototypeEvent(const QString &name, const QString &shape, const QColor &primaryColor,
                       const QColor &secondaryColor, int size, int layer, int visibility);
  ~KxQMapPrototypeEvent() override;

  QString myName;
  QString myShape;
  QColor myPrimaryColor;
  QColor mySecondaryColor;
  int mySize;
  int myLayer;
  int myVisibility;
};

#endif // KXQMAPPROTOTYPEEVENT_H
