// The open-descriptor limit raised to the hard one, whatever soft limit the
// process was started with.
#include "platform/KxDescriptorLimit.h"

#include "fwtesting/TestUtil.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
class DescriptorLimitTest : public ::testing::Test
{
protected:
  void SetUp() override { ASSERT_EQ(0, getrlimit(RLIMIT_NOFILE, &myStarted)); }
  void TearDown() override { setrlimit(RLIMIT_NOFILE, &myStarted); }

  rlimit myStarted{};
};
} // namespace

TEST_F(DescriptorLimitTest, SoftLimitRaisedToHard)
{
  const rlim_t hard = myStarted.rlim_max;
  struct Case
  {
    const char *what;
    rlim_t soft;
  };
  const Case cases[] = {{"the usual 1,024", hard < 1024 ? hard : 1024},
                        {"a small one", hard < 64 ? hard : 64},
                        {"already the hard one", hard}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    rlimit lowered = myStarted;
    lowered.rlim_cur = c.soft;
    ASSERT_EQ(0, setrlimit(RLIMIT_NOFILE, &lowered));
    EXPECT_TRUE(KxDescriptorLimit::raiseToHard());
    rlimit now{};
    ASSERT_EQ(0, getrlimit(RLIMIT_NOFILE, &now));
    EXPECT_EQ(hard, now.rlim_cur);
    EXPECT_EQ(hard, now.rlim_max);
    if (hard != RLIM_INFINITY)
    {
      EXPECT_EQ(long(hard), KxDescriptorLimit::current());
    }
  }
}

namespace
{
/// A line of /proc/self/status as a number; -1 when missing.
long statusField(const char *name)
{
  long value = -1;
  if (FILE *status = std::fopen("/proc/self/status", "r"))
  {
    char line[256];
    const std::string prefix = std::string(name) + ":";
    while (std::fgets(line, sizeof line, status) != nullptr)
      if (std::string(line).compare(0, prefix.size(), prefix) == 0)
        value = std::strtol(line + prefix.size(), nullptr, 10);
    std::fclose(status);
  }
  return value;
}
} // namespace

// The table is sized once, within the limit, and nothing is left open.
TEST_F(DescriptorLimitTest, TableReservedWithinTheLimitAndNothingLeftOpen)
{
  KxDescriptorLimit::raiseToHard();
  const long limit = KxDescriptorLimit::current();
  ASSERT_GE(limit, 64);
  const int before = fwtest::openDescriptorCount();
  const long wanted = std::min(limit, 3000L);
  EXPECT_TRUE(KxDescriptorLimit::reserveTable(wanted));
  EXPECT_GE(statusField("FDSize"), wanted);
  EXPECT_EQ(before, fwtest::openDescriptorCount());
  // Past the limit it sizes for the limit.
  EXPECT_TRUE(KxDescriptorLimit::reserveTable(limit + 1000));
  EXPECT_EQ(before, fwtest::openDescriptorCount());
  EXPECT_FALSE(KxDescriptorLimit::reserveTable(0));
}
