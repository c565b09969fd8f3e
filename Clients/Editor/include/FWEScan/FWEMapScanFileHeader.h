#ifndef FWEMAPSCANFILEHEADER_H
#define FWEMAPSCANFILEHEADER_H

#include "base/KxFunctor.h"

#include <map>
#include <string>

class KxArgumentBuilder;
class KxFileParser;

/// Reads the head of a scan log: whether it is one at all and which
/// location types it declares. Stops at the first data line.
class FWEMapScanFileHeader
{
public:
  explicit FWEMapScanFileHeader(const char *fileName);
  virtual ~FWEMapScanFileHeader();
  FWEMapScanFileHeader(const FWEMapScanFileHeader &) = delete;
  FWEMapScanFileHeader &operator=(const FWEMapScanFileHeader &) = delete;

  /// True when the file is a scan log.
  virtual bool readHeader();
  virtual const char *fileName();
  /// Whether the header names this location type, whatever its case.
  virtual bool hasLocationType(const char *name);

  virtual bool handleLogMarker(KxArgumentBuilder *arg);
  virtual bool handleLocationTypes(KxArgumentBuilder *arg);
  virtual bool handleIgnoredLine(KxArgumentBuilder *arg);
  virtual bool handleDataLine(KxArgumentBuilder *arg);

private:
  struct NoCaseLess
  {
    bool operator()(const std::string &a, const std::string &b) const;
  };
  typedef KxRetFunctor1C<bool, FWEMapScanFileHeader, KxArgumentBuilder *> LineHandler;

  std::string myFileName;
  std::string myLogMarker;
  std::map<std::string, bool, NoCaseLess> myLocationTypes;
  LineHandler myLogMarkerHandler;
  LineHandler myLocationTypesHandler;
  LineHandler myIgnoredLineHandler;
  LineHandler myDataLineHandler;
  KxFileParser *myParser;
};

#endif // FWEMAPSCANFILEHEADER_H
