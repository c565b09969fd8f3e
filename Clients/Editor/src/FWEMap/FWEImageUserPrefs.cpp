#include "FWEMap/FWEImageUserPrefs.h"

FWEImageUserPrefs::FWEImageUserPrefs(bool isRead, QObject *parent, const char *name)
    : KxQImageUserPrefs(isRead, parent, name)
{
}

FWEImageUserPrefs::~FWEImageUserPrefs() = default;

KxQUserPrefs *FWEImageUserPrefs::clone()
{
  FWEImageUserPrefs *copy = new FWEImageUserPrefs(false);
  copy->setPrefs(this);
  return copy;
}

KxQUserPrefs *FWEImageUserPrefs::createDefault()
{
  return new FWEImageUserPrefs(false);
}

int FWEImageUserPrefs::resolution() const
{
  // A stored 0 or a negative value would divide by zero or mirror the image.
  return qMax(1, jpegResolution());
}

bool FWEImageUserPrefs::isRotated() const
{
  return isLandscape();
}

void FWEImageUserPrefs::setRotated(bool isRotated)
{
  setLandscape(isRotated);
}
