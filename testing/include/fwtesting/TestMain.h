#ifndef FWTESTING_TESTMAIN_H
#define FWTESTING_TESTMAIN_H

// What every test program's main runs: the tests the filter selects, and a
// failure where the filter names tests the program does not have. A ctest
// entry that names a suite by hand (the X server's runs) would otherwise
// pass on "0 tests" once the suite is renamed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace fwtest
{
/// Whether name matches a filter pattern's glob (* any text, ? one
/// character), as GoogleTest matches its filter.
inline bool matchesGlob(const char *pattern, const char *name)
{
  if (*pattern == '\0')
    return *name == '\0';
  if (*pattern == '*')
    return matchesGlob(pattern + 1, name) || (*name != '\0' && matchesGlob(pattern, name + 1));
  return *name != '\0' && (*pattern == '?' || *pattern == *name) &&
         matchesGlob(pattern + 1, name + 1);
}

/// The patterns of the filter's positive part (before its '-'), which
/// each must select a test; none for the whole program's run.
inline std::vector<std::string> positivePatterns(const std::string &filter)
{
  std::vector<std::string> patterns;
  const std::string positive = filter.substr(0, filter.find('-'));
  size_t start = 0;
  while (start <= positive.size())
  {
    const size_t end = std::min(positive.find(':', start), positive.size());
    const std::string pattern = positive.substr(start, end - start);
    if (!pattern.empty() && pattern != "*")
      patterns.push_back(pattern);
    start = end + 1;
  }
  return patterns;
}

/// Runs the selected tests (RUN_ALL_TESTS, after InitGoogleTest): its
/// result, or 1 when a pattern of the filter names no test of the program,
/// or the filter leaves no test to run.
inline int runSelectedTests()
{
  const int result = RUN_ALL_TESTS();
  if (GTEST_FLAG_GET(list_tests))
    return result;
  const ::testing::UnitTest &tests = *::testing::UnitTest::GetInstance();
  const bool isDisabledRun = GTEST_FLAG_GET(also_run_disabled_tests);
  int failures = 0;
  for (const std::string &pattern : positivePatterns(GTEST_FLAG_GET(filter)))
  {
    bool isMatched = false;
    for (int i = 0; i < tests.total_test_suite_count() && !isMatched; ++i)
    {
      const ::testing::TestSuite &suite = *tests.GetTestSuite(i);
      for (int j = 0; j < suite.total_test_count() && !isMatched; ++j)
      {
        const ::testing::TestInfo &test = *suite.GetTestInfo(j);
        const std::string name = std::string(test.test_suite_name()) + "." + test.name();
        const bool isDisabled =
            name.rfind("DISABLED_", 0) == 0 || std::string(test.name()).rfind("DISABLED_", 0) == 0;
        isMatched = (isDisabledRun || !isDisabled) && matchesGlob(pattern.c_str(), name.c_str());
      }
    }
    if (!isMatched)
    {
      std::fprintf(stderr, "FAILED: the filter's \"%s\" names no test of this program\n",
                   pattern.c_str());
      ++failures;
    }
  }
  if (failures == 0 && tests.test_to_run_count() == 0)
  {
    std::fprintf(stderr, "FAILED: the filter \"%s\" leaves no test to run\n",
                 GTEST_FLAG_GET(filter).c_str());
    ++failures;
  }
  std::fflush(stderr);
  return failures > 0 ? 1 : result;
}
} // namespace fwtest

#endif // FWTESTING_TESTMAIN_H
