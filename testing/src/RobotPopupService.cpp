#include "fwtesting/RobotPopupService.h"

#include <algorithm>
#include <ctime>

namespace fwtest
{
std::vector<std::string> RobotPopupService::allNames()
{
  return {"popupCreate", "popupClose", "popupClicked", "popupList", "getMOTD", "MOTDUpdated"};
}

RobotPopupService::RobotPopupService(RobotServer &server, const std::vector<std::string> &names)
    : myServer(server)
{
  const std::vector<std::string> offered = names.empty() ? allNames() : names;
  auto offers = [&](const char *n)
  { return std::find(offered.begin(), offered.end(), n) != offered.end(); };
  using Req = RobotServer::Request;
  // Pushed only: asking for them subscribes, nothing is answered.
  for (const char *pushed : {"popupCreate", "popupClose", "MOTDUpdated"})
  {
    if (!offers(pushed))
      continue;
    server.addData(pushed, "pushed by the robot");
    server.onRequest(pushed, [](const Req &, Bytes &) { return false; });
  }
  if (offers("popupClicked"))
  {
    server.addData("popupClicked", "a button of a popup was clicked");
    server.onRequest("popupClicked",
                     [this](const Req &r, Bytes &)
                     {
                       std::lock_guard<std::mutex> l(myMutex);
                       myClicks.push_back(r.body);
                       return false;
                     });
  }
  if (offers("popupList"))
  {
    server.addData("popupList", "sends the open popups again");
    server.onRequest("popupList",
                     [this](const Req &r, Bytes &)
                     {
                       std::vector<Bytes> open;
                       {
                         std::lock_guard<std::mutex> l(myMutex);
                         for (const auto &entry : myOpen)
                           open.push_back(encode(entry.second));
                       }
                       for (const Bytes &body : open)
                         myServer.push(r.connection, "popupCreate", body);
                       return false;
                     });
  }
  if (offers("getMOTD"))
  {
    server.addData("getMOTD", "the message of the day");
    server.onRequest("getMOTD",
                     [this](const Req &, Bytes &reply)
                     {
                       std::lock_guard<std::mutex> l(myMutex);
                       reply = BodyWriter()
                                   .str(myMessage)
                                   .u32(myLastUpdated)
                                   .u32(static_cast<uint32_t>(std::time(nullptr) + myClockOffset));
                       return true;
                     });
  }
}

Bytes RobotPopupService::encode(const Popup &p)
{
  return BodyWriter()
      .u32(p.id)
      .str(p.showAgainKey)
      .str(p.title)
      .str(p.message)
      .i8(p.icon)
      .str(p.buttons[0])
      .str(p.buttons[1])
      .str(p.buttons[2])
      .i8(p.defaultButton)
      .i8(p.escapeButton);
}

void RobotPopupService::pushToSubscribers(const std::string &name, const Bytes &body)
{
  for (const auto &subscriber : myServer.subscribers(name))
    myServer.push(subscriber.first, name, body);
}

void RobotPopupService::create(const Popup &popup)
{
  {
    std::lock_guard<std::mutex> l(myMutex);
    myOpen[popup.id] = popup;
  }
  pushToSubscribers("popupCreate", encode(popup));
}

void RobotPopupService::close(uint32_t id, const std::string &reason)
{
  {
    std::lock_guard<std::mutex> l(myMutex);
    myOpen.erase(id);
  }
  pushToSubscribers("popupClose", BodyWriter().u32(id).str(reason));
}

std::vector<Bytes> RobotPopupService::clickBodies()
{
  std::lock_guard<std::mutex> l(myMutex);
  return myClicks;
}

std::vector<std::pair<uint32_t, int>> RobotPopupService::clicks()
{
  std::vector<std::pair<uint32_t, int>> result;
  for (const Bytes &body : clickBodies())
  {
    BodyReader reader(body);
    const uint32_t id = reader.u32();
    const int button = reader.u8();
    if (reader.ok())
      result.emplace_back(id, button);
  }
  return result;
}

void RobotPopupService::setMessageOfTheDay(const std::string &message, uint32_t lastUpdated)
{
  std::lock_guard<std::mutex> l(myMutex);
  myMessage = message;
  myLastUpdated = lastUpdated;
}

void RobotPopupService::setClockOffset(int64_t seconds)
{
  std::lock_guard<std::mutex> l(myMutex);
  myClockOffset = seconds;
}

uint32_t RobotPopupService::robotNow()
{
  std::lock_guard<std::mutex> l(myMutex);
  return static_cast<uint32_t>(std::time(nullptr) + myClockOffset);
}

void RobotPopupService::announceMessageOfTheDay()
{
  pushToSubscribers("MOTDUpdated", Bytes());
}
} // namespace fwtest
