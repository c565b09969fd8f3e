// Configuration files: the parser against a declared model, with unknown
// lines kept or not, then writing and reading back.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "config/KxConfig.h"
#include "config/KxConfigArg.h"
#include "fwtesting/TestUtil.h"

namespace
{
void declare(KxConfig &c)
{
  c.addSection(KxConfig::CATEGORY_ROBOT_OPERATION, "Motion", "How the robot moves");
  c.addParam(KxConfigArg("MaxSpeed", 750, "Top speed", 0, 2000), "Motion");
  c.addParam(KxConfigArg("Accel", 0.5, "Acceleration", 0.0, 10.0, 3), "Motion");
  c.addParam(KxConfigArg("Reverse", false, "Allow reverse"), "Motion");
  c.addParam(KxConfigArg("Serial", 4000000000u, "Serial number"), "Motion");
  c.addParam(KxConfigArg("Odometer", 9000000000LL, "Total mm"), "Motion");
  KxConfigArg zones(KxConfigArg::LIST, "Zones", "Speed zones");
  KxConfigArg zone(KxConfigArg::LIST, "Zone", "One zone");
  zone.addArg(KxConfigArg("Name", "dock area", "Zone name"));
  zone.addArg(KxConfigArg("Limit", 300, "Limit", 0, 2000));
  zones.addArg(zone);
  c.addParam(zones, "Motion");
  c.addParam(KxConfigArg("Host", "localhost", "Server host"), "Connection");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  fwfuzz::quietLog();
  static fwtest::TempDir dir("fw-fuzz-config");
  static const std::string out = dir.file("out.cfg");
  fwfuzz::MemoryFile in(data, size);
  bool keepUnknown = size > 0 && (data[0] & 1) != 0;
  KxConfig config(nullptr, false, false, false, keepUnknown);
  declare(config);
  char error[512];
  config.parseFile(in.path(), true, false, error, sizeof(error));
  if (config.writeFile(out.c_str()))
  {
    KxConfig again(nullptr, false, false, false, keepUnknown);
    declare(again);
    again.parseFile(out.c_str(), true, false, error, sizeof(error));
  }
  return 0;
}
