#ifndef FWTESTING_ROBOTPOPUPSERVICE_H
#define FWTESTING_ROBOTPOPUPSERVICE_H

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "fwtesting/RobotServer.h"

namespace fwtest
{
/// The robot's popups and message of the day: it pushes "popupCreate" and
/// "popupClose" to the connections that asked for them, records every
/// "popupClicked", answers "popupList" with the popups still open and
/// "getMOTD" with the message, its last update and the robot's clock (which
/// a test can put ahead or behind), and pushes "MOTDUpdated".
class RobotPopupService
{
public:
  struct Popup
  {
    uint32_t id = 0;
    std::string showAgainKey;
    std::string title;
    std::string message;
    int8_t icon = 1;
    std::string buttons[3];
    int8_t defaultButton = 0;
    int8_t escapeButton = 0;
  };

  /// Offers the request names in names (all of them when empty).
  RobotPopupService(RobotServer &server, const std::vector<std::string> &names = {});

  static std::vector<std::string> allNames();

  /// Opens a popup on every connection that asked for popups.
  void create(const Popup &popup);
  /// Closes a popup there, with a reason.
  void close(uint32_t id, const std::string &reason);
  /// The (popup id, button) of every "popupClicked" received, in order.
  std::vector<std::pair<uint32_t, int>> clicks();
  /// The raw bodies of the clicks.
  std::vector<Bytes> clickBodies();

  /// The message of the day and when it was last updated, by the robot's
  /// clock (seconds since 1970).
  void setMessageOfTheDay(const std::string &message, uint32_t lastUpdated);
  /// Seconds the robot's clock is ahead of the real one.
  void setClockOffset(int64_t seconds);
  /// The robot's clock now.
  uint32_t robotNow();
  /// Tells the connections that asked for it that the message changed.
  void announceMessageOfTheDay();

private:
  Bytes encode(const Popup &popup);
  void pushToSubscribers(const std::string &name, const Bytes &body);

  RobotServer &myServer;
  std::mutex myMutex;
  std::map<uint32_t, Popup> myOpen;
  std::vector<Bytes> myClicks;
  std::string myMessage;
  uint32_t myLastUpdated = 0;
  int64_t myClockOffset = 0;
};
} // namespace fwtest

#endif
