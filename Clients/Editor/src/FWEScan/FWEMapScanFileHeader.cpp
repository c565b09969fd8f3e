#include "FWEScan/FWEMapScanFileHeader.h"

#include "base/KxLog.h"
#include "base/KxUtil.h"
#include "config/KxArgumentBuilder.h"
#include "config/KxFileParser.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

bool FWEMapScanFileHeader::NoCaseLess::operator()(const std::string &a, const std::string &b) const
{
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](unsigned char x, unsigned char y)
                                      { return std::tolower(x) < std::tolower(y); });
}

FWEMapScanFileHeader::FWEMapScanFileHeader(const char *fileName)
    : myFileName(fileName != nullptr ? fileName : ""),
      myLogMarkerHandler(this, &FWEMapScanFileHeader::handleLogMarker),
      myLocationTypesHandler(this, &FWEMapScanFileHeader::handleLocationTypes),
      myIgnoredLineHandler(this, &FWEMapScanFileHeader::handleIgnoredLine),
      myDataLineHandler(this, &FWEMapScanFileHeader::handleDataLine),
      myParser(new KxFileParser("./", true))
{
  myParser->addHandler("LaserOdometryLog", &myLogMarkerHandler);
  myParser->addHandler("locationTypes:", &myLocationTypesHandler);
  for (const char *keyword :
       {"version:", "lidar1pose:", "lidar1conf:", "LogInfo:", "LogInfoStrip:"})
    myParser->addHandler(keyword, &myIgnoredLineHandler);
  for (const char *keyword : {"time:", "robot:", "scan1Id:"})
    myParser->addHandler(keyword, &myDataLineHandler);
}

FWEMapScanFileHeader::~FWEMapScanFileHeader()
{
  delete myParser;
}

bool FWEMapScanFileHeader::readHeader()
{
  myLogMarker.clear();
  myLocationTypes.clear();
  KxLog::log(KxLog::Normal, "Opening scan file %s", myFileName.c_str());
  FILE *file = KxUtil::fopen(myFileName.c_str(), "rb");
  if (file == nullptr)
  {
    KxLog::log(KxLog::Terse, "Cannot open file '%s'", myFileName.c_str());
    return false;
  }
  // The first data line's handler fails, which ends the reading there.
  std::vector<char> line(10000);
  myParser->parseFile(file, line.data(), int(line.size()), false);
  bool result = true;
  if (myLogMarker.empty())
  {
    KxLog::log(KxLog::Terse, "Could not load scan file '%s'", myFileName.c_str());
    result = false;
  }
  fclose(file);
  return result;
}

const char *FWEMapScanFileHeader::fileName()
{
  return myFileName.c_str();
}

bool FWEMapScanFileHeader::hasLocationType(const char *name)
{
  if (name == nullptr)
    return false;
  return myLocationTypes.find(name) != myLocationTypes.end();
}

bool FWEMapScanFileHeader::handleLogMarker(KxArgumentBuilder *arg)
{
  const char *keyword = arg != nullptr ? arg->getExtraString() : nullptr;
  if (keyword == nullptr || *keyword == '\0')
    return false;
  myLogMarker = keyword;
  return true;
}

bool FWEMapScanFileHeader::handleLocationTypes(KxArgumentBuilder *arg)
{
  if (arg == nullptr)
    return true;
  for (size_t i = 0; i < arg->getArgc(); ++i)
  {
    const char *type = arg->getArg(i);
    if (type != nullptr && *type != '\0')
      myLocationTypes[type] = true;
  }
  return true;
}

bool FWEMapScanFileHeader::handleIgnoredLine(KxArgumentBuilder *)
{
  return true;
}

bool FWEMapScanFileHeader::handleDataLine(KxArgumentBuilder *)
{
  return false;
}
