// The open-descriptor limit raised to the hard one, whatever soft limit the
// process was started with.
#include "platform/KxDescriptorLimit.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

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
