#include "map/KxMapSupplement.h"

#include "base/KxLog.h"
#include "base/KxUtil.h"
#include "config/KxArgumentBuilder.h"
#include "config/KxFileParser.h"
#include "map/KxMapChangeDetails.h"
#include "map/KxMapFileLineSetWriter.h"
#include "KxMapText.h"

#include <cmath>

KxMapSupplement::KxMapSupplement()
    : myHasOriginLatLongAlt(false), myOriginAltitude(0),
      myOriginLatLongAltCB(this, &KxMapSupplement::handleOriginLatLongAlt),
      myChangeCount(KxMapText::nextChangeStamp())
{
}

KxMapSupplement::KxMapSupplement(const KxMapSupplement &other)
    : KxMapSupplementInterface(), myTimeChanged(other.myTimeChanged),
      myHasOriginLatLongAlt(other.myHasOriginLatLongAlt), myOriginLatLong(other.myOriginLatLong),
      myOriginAltitude(other.myOriginAltitude),
      myOriginLatLongAltCB(this, &KxMapSupplement::handleOriginLatLongAlt),
      myChangeCount(other.myChangeCount)
{
}

void KxMapSupplement::touch()
{
  myTimeChanged.setToNow();
  myChangeCount = KxMapText::nextChangeStamp();
}

void KxMapSupplement::writeLine(KxFunctor1<const char *> *functor, const char *endOfLineChars)
{
  const char *eol = endOfLineChars ? endOfLineChars : "";
  if (myHasOriginLatLongAlt)
    KxMapText::writeLine(functor, "OriginLatLongAlt: %f %f %f%s", myOriginLatLong.getX(),
                         myOriginLatLong.getY(), myOriginAltitude, eol);
  else
    KxMapText::writeLine(functor, "OriginLatLongAlt:%s", eol);
}

void KxMapSupplement::writeSupplementToFunctor(KxFunctor1<const char *> *functor,
                                               const char *endOfLineChars)
{
  if (myHasOriginLatLongAlt)
    writeLine(functor, endOfLineChars);
}

void KxMapSupplement::setOriginLatLongAlt(bool hasOriginLatLong, const KxPose &originLatLong,
                                          double altitude, KxMapChangeDetails *changeDetails)
{
  if (hasOriginLatLong == myHasOriginLatLongAlt && originLatLong == myOriginLatLong &&
      fabs(altitude - myOriginAltitude) < KxUtil::epsilon())
    return;
  if (changeDetails != nullptr)
  {
    KxMapFileLineSetWriter deleted(changeDetails->getChangedSupplementLines(0));
    writeLine(&deleted, "");
  }
  myHasOriginLatLongAlt = hasOriginLatLong;
  myOriginLatLong.set(originLatLong.getX(), originLatLong.getY(), originLatLong.getTh());
  myOriginAltitude = altitude;
  touch();
  if (changeDetails != nullptr)
  {
    KxMapFileLineSetWriter added(changeDetails->getChangedSupplementLines(1));
    writeLine(&added, "");
  }
}

void KxMapSupplement::clear()
{
  touch();
  myHasOriginLatLongAlt = false;
  myOriginLatLong.set(0, 0, 0);
  myOriginAltitude = 0;
}

bool KxMapSupplement::addToFileParser(KxFileParser *fileParser)
{
  KxLog::log(KxLog::Normal, "KxMapSupplement::addToFileParser: called");
  if (fileParser == nullptr)
  {
    KxLog::log(KxLog::Terse,
               "KxMapSupplement::addToFileParser: could not add handlers to NULL fileParser");
    return false;
  }
  if (!fileParser->addHandler("OriginLatLongAlt:", &myOriginLatLongAltCB))
  {
    KxLog::log(KxLog::Terse, "KxMapSupplement::addToFileParser: could not add handlers");
    return false;
  }
  KxLog::log(KxLog::Verbose, "KxMapSupplement::addToFileParser() successfully added handlers");
  return true;
}

bool KxMapSupplement::remFromFileParser(KxFileParser *fileParser)
{
  if (fileParser == nullptr)
    return false;
  fileParser->remHandler(&myOriginLatLongAltCB);
  return true;
}

bool KxMapSupplement::handleOriginLatLongAlt(KxArgumentBuilder *args)
{
  if (args == nullptr || args->getArgc() == 0)
  {
    myHasOriginLatLongAlt = false;
    myOriginLatLong.set(0, 0, 0);
    myOriginAltitude = 0;
    return true;
  }
  bool ok[3] = {false, false, false};
  double v[3] = {0, 0, 0};
  if (args->getArgc() >= 3)
    for (size_t i = 0; i < 3; ++i)
      v[i] = args->getArgDouble(i, &ok[i]);
  if (!ok[0] || !ok[1] || !ok[2])
  {
    KxLog::log(KxLog::Verbose,
               "KxMap::handleOriginLatLongAlt: line wrong, should be x, y, altitude point (in lat "
               "long altitude) as doulbles but is %s",
               args->getFullString());
    return false;
  }
  myHasOriginLatLongAlt = true;
  myOriginLatLong.set(v[0], v[1], 0);
  myOriginAltitude = v[2];
  return true;
}
