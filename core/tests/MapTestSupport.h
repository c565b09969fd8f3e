#ifndef MAPTESTSUPPORT_H
#define MAPTESTSUPPORT_H

// The map tests' own set-up: a quiet log, and short names for the map data
// of fwtesting/MapData.h.

#include "base/KxFunctor.h"
#include "base/KxLog.h"
#include "base/KxMD5.h"
#include "base/KxMD5Calculator.h"

#include "fwtesting/MapData.h"
#include "fwtesting/TestUtil.h"

#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace maptest
{
using fwtest::LogCapture;
using fwtest::TempDir;

/// Keeps the test output readable: the log goes nowhere unless captured.
class QuietLogEnvironment : public ::testing::Environment
{
public:
  void SetUp() override { KxLog::init(KxLog::None, KxLog::Terse, "", false, false, false); }
};
static ::testing::Environment *const ourQuietLog =
    ::testing::AddGlobalTestEnvironment(new QuietLogEnvironment);

inline void writeBytes(const std::string &path, const std::string &bytes)
{
  fwtest::writeAll(path, bytes);
}

inline std::string readBytes(const std::string &path)
{
  return fwtest::readAll(path);
}

using fwtest::generateMap;
using fwtest::MapRecipe;
using fwtest::md5OfBytes;
inline std::string hex(const unsigned char *digest)
{
  return fwtest::hexDigest(digest);
}
} // namespace maptest

#endif
