#ifndef KXMAPSUPPLEMENTINTERFACE_H
#define KXMAPSUPPLEMENTINTERFACE_H

#include "base/KxFunctor.h"
#include "base/KxPose.h"

class KxMapChangeDetails;

/// The geographic origin of a map.
class KxMapSupplementInterface
{
public:
  virtual ~KxMapSupplementInterface() {}

  virtual bool hasOriginLatLongAlt() = 0;
  virtual KxPose getOriginLatLong() = 0;
  virtual double getOriginAltitude() = 0;
  virtual void setOriginLatLongAlt(bool hasOriginLatLong, const KxPose &originLatLong,
                                   double altitude,
                                   KxMapChangeDetails *changeDetails = nullptr) = 0;
  virtual void writeSupplementToFunctor(KxFunctor1<const char *> *functor,
                                        const char *endOfLineChars) = 0;
};

#endif
