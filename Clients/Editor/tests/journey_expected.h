#pragma once

// Assertion warnings that the classes' own rules ask for on a user's
// ordinary path: the journeys let these through and fail on any other.

#include <QLatin1String>
#include <QString>

namespace journeyexpected
{
/// Whether the Qt message is one of the assertions the classes are meant to
/// give where a journey meets them.
inline bool isMeantAssertion(const QString &message)
{
  static const char *const meant[] = {
      // A data store table's first start has no saved names.
      "ASSERT: \"ok\" in FWEGui/FWERobotDataStoreUserPrefs",
      // A map whose only scan type is the plain points' "" saves that type
      // as none of its own.
      "ASSERT: \"!KxQ::isStringEmpty(newType)\" in KxQMap/KxQKestrixMapProducer",
      // A task view asks its grafted proxy once more after the map's task
      // model has gone.
      "ASSERT: \"sourceModel() != NULL\" in KxQTaskModel/KxQTaskGraftedTreeProxyModel",
      // A fleet server has no robot data or status of its own, and its fleet
      // window is asked for its map while it builds its panes.
      "ASSERT: \"myRobotStatusDataPtr\" in KxQ/src/KxQRobot/KxQMainStatus",
      "ASSERT: \"myRobotDataPtr\" in FWEStatusRobotTemperature",
      "ASSERT: \"myRobotDataPtr\" in FWEStatusRobotVoltage",
      "ASSERT: \"myRobotStatusData\" in FWEGui/FWEStatusIdleProcessing",
      "ASSERT: \"fleetPane != NULL\" in FWEFleet/FWEEditFleetWindow",
      "ASSERT: \"myMapDataPtr != NULL\" in FWEGui/FWEPaneJobsAddDialog",
      // A configuration section without parameters shows no first one.
      "ASSERT: \"clickedIndex.isValid() == true\" in KxQArgView/KxQConfigBox2",
  };
  for (const char *text : meant)
    if (message.startsWith(QLatin1String(text)))
      return true;
  return false;
}
} // namespace journeyexpected
