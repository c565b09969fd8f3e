#ifndef KXMAPSUPPLEMENT_H
#define KXMAPSUPPLEMENT_H

#include "base/KxTime.h"
#include "map/KxMapSupplementInterface.h"

#include <cstdint>

class KxArgumentBuilder;
class KxFileParser;

/// Latitude, longitude and altitude of the map origin.
class KxMapSupplement : public KxMapSupplementInterface
{
public:
  KxMapSupplement();
  KxMapSupplement(const KxMapSupplement &other);
  KxMapSupplement &operator=(const KxMapSupplement &) = delete;
  ~KxMapSupplement() override {}

  bool hasOriginLatLongAlt() override { return myHasOriginLatLongAlt; }
  KxPose getOriginLatLong() override { return myOriginLatLong; }
  double getOriginAltitude() override { return myOriginAltitude; }
  void setOriginLatLongAlt(bool hasOriginLatLong, const KxPose &originLatLong, double altitude,
                           KxMapChangeDetails *changeDetails = nullptr) override;
  void writeSupplementToFunctor(KxFunctor1<const char *> *functor,
                                const char *endOfLineChars) override;

  virtual void clear();
  virtual bool addToFileParser(KxFileParser *fileParser);
  virtual bool remFromFileParser(KxFileParser *fileParser);
  virtual KxTime getTimeChanged() { return myTimeChanged; }

  bool handleOriginLatLongAlt(KxArgumentBuilder *args);
  uint64_t getChangeCount() const { return myChangeCount; }

protected:
  void touch();
  void writeLine(KxFunctor1<const char *> *functor, const char *endOfLineChars);

  KxTime myTimeChanged;
  bool myHasOriginLatLongAlt;
  KxPose myOriginLatLong;
  double myOriginAltitude;
  KxRetFunctor1C<bool, KxMapSupplement, KxArgumentBuilder *> myOriginLatLongAltCB;
  uint64_t myChangeCount;
};

#endif
