// The job-queue vocabulary: the names the queue manager and its clients use
// on the wire for states, substates, query kinds and errors.

#include "config/OxnQMStates.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace
{
typedef std::map<int, std::string> Names;

struct Table
{
  const char *what;
  const Names &(*names)();
};

const Table TABLES[] = {
    {"RobotState", &OxnQMStates::robotStateNames},
    {"RobotSubstate", &OxnQMStates::robotSubstateNames},
    {"QueueJobStatus", &OxnQMStates::queueJobStatusNames},
    {"SegmentProgress", &OxnQMStates::segmentProgressNames},
    {"JobSegmentSubState", &OxnQMStates::jobSegmentSubStateNames},
    {"ClientJobSegmentState", &OxnQMStates::clientJobSegmentStateNames},
    {"QueryType", &OxnQMStates::queryTypeNames},
    {"QueryScope", &OxnQMStates::queryScopeNames},
    {"JobSegmentType", &OxnQMStates::jobSegmentTypeNames},
    {"CancelType", &OxnQMStates::cancelTypeNames},
    {"QueueError", &OxnQMStates::queueErrorNames},
};

bool hasName(const Names &names, const std::string &name)
{
  for (const auto &kv : names)
    if (kv.second == name)
      return true;
  return false;
}
} // namespace

TEST(OxnQMStatesTest, EveryNameLeadsBackToItsValue)
{
  // A name read from the wire must give one value back: within each table
  // the names are distinct and none is empty.
  for (const Table &t : TABLES)
  {
    SCOPED_TRACE(t.what);
    const Names &names = t.names();
    ASSERT_FALSE(names.empty());
    std::map<std::string, int> back;
    for (const auto &kv : names)
    {
      EXPECT_FALSE(kv.second.empty()) << kv.first;
      EXPECT_TRUE(back.emplace(kv.second, kv.first).second) << "twice: " << kv.second;
    }
    for (const auto &kv : names)
      EXPECT_EQ(back.at(kv.second), kv.first);
  }
  // The tables that relate names speak of names the tables hold.
  for (const auto &kv : OxnQMStates::robotStateBase())
  {
    EXPECT_TRUE(hasName(OxnQMStates::robotStateNames(), kv.first)) << kv.first;
    EXPECT_TRUE(hasName(OxnQMStates::robotStateNames(), kv.second)) << kv.second;
  }
  for (const auto &kv : OxnQMStates::robotSubstateAlias())
  {
    EXPECT_TRUE(hasName(OxnQMStates::robotSubstateNames(), kv.first)) << kv.first;
    EXPECT_TRUE(hasName(OxnQMStates::robotSubstateNames(), kv.second)) << kv.second;
  }
  // A substate maps to the segment substate of the same name.
  ASSERT_FALSE(OxnQMStates::substateToSegmentSubState().empty());
  for (const auto &kv : OxnQMStates::substateToSegmentSubState())
    EXPECT_EQ(OxnQMStates::robotSubstateNames().at(kv.first),
              OxnQMStates::jobSegmentSubStateNames().at(kv.second));
}

TEST(OxnQMStatesTest, ValuesCarryTheirWireNames)
{
  struct Case
  {
    const Names &(*names)();
    int value;
    const char *name;
  };
  const Case cases[] = {
      {&OxnQMStates::robotStateNames, OxnQMStates::RS_InProgress, "InProgress"},
      {&OxnQMStates::robotSubstateNames, OxnQMStates::RSS_Docking, "Docking"},
      {&OxnQMStates::queueJobStatusNames, OxnQMStates::QJS_InProgress, "In Progress"},
      {&OxnQMStates::queueJobStatusNames, OxnQMStates::QJS_Planned, "Planned"},
      {&OxnQMStates::segmentProgressNames, OxnQMStates::SP_InProgress, "InProgress"},
      {&OxnQMStates::jobSegmentSubStateNames, OxnQMStates::JSSS_BeforePickup, "BeforePickup"},
      {&OxnQMStates::clientJobSegmentStateNames, OxnQMStates::QMC_JSS_Requested, "Requested"},
      {&OxnQMStates::queryTypeNames, OxnQMStates::QT_Jobhistoryid, "jobhistoryid"},
      {&OxnQMStates::queryScopeNames, OxnQMStates::QS_OnePlus, "onePlus"},
      {&OxnQMStates::jobSegmentTypeNames, OxnQMStates::JST_Pickup, "Pickup"},
      {&OxnQMStates::cancelTypeNames, OxnQMStates::CT_JobSegment, "job segment"},
      {&OxnQMStates::queueErrorNames, OxnQMStates::QMC_ERR_SavingJobHistoryNotConfigured,
       "saving job history not configured"},
      {&OxnQMStates::queueErrorNames, OxnQMStates::QMC_ERR_InvalidError, "invalid error"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.names().at(c.value), c.name) << c.value;
}

TEST(OxnQMStatesTest, LookupsGiveFixedTextsForUnknownValues)
{
  struct Case
  {
    std::string (*lookup)(int);
    int value;
    const char *text;
  } cases[] = {
      {&OxnQMStates::getClientJobSegmentStateName, 0, "QMC_JSS_InvalidState"},
      {&OxnQMStates::getClientJobSegmentStateName, -1, "InvalidJobState"},
      {&OxnQMStates::getClientJobSegmentStateName, -3, "Requested"},
      {&OxnQMStates::getClientJobSegmentStateName, 11, "QMC_JSS_InvalidState"},
      {&OxnQMStates::getJobSegmentSubStateName, 14, "None"},
      {&OxnQMStates::getJobSegmentSubStateName, 21, "JSSS_InvalidState"},
      {&OxnQMStates::getJobSegmentSubStateName, 0, "JSSS_InvalidState"},
      {&OxnQMStates::getErrorName, 10, "queueing manager is not up yet - retry later"},
      {&OxnQMStates::getErrorName, 44, "saving job history not configured"},
      {&OxnQMStates::getErrorName, 45, "QMC_ERR_InvalidState"},
      {&OxnQMStates::getErrorName, 0, "QMC_ERR_InvalidState"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.lookup(c.value), c.text) << c.value;
}
