#include "fwtesting/RobotMapService.h"

#include <iterator>

#include "base/KxLineSegment.h"
#include "base/KxPose.h"
#include "map/KxMapChangeDetails.h"
#include "map/KxMapChanger.h"
#include "map/KxMapFileLineSet.h"
#include "map/KxMapId.h"

namespace fwtest
{
namespace
{
KxMapId readId(BodyReader &r)
{
  std::string source = r.str();
  std::string file = r.str();
  uint32_t length = r.u32();
  Bytes checksum = r.bytes(length);
  int32_t size = r.i32();
  int32_t time = r.i32();
  return KxMapId(source.c_str(), file.c_str(), checksum.empty() ? nullptr : checksum.data(),
                 checksum.size(), size, time);
}
} // namespace

RobotMapService::RobotMapService(RobotServer &server, KxMapInterface *map,
                                 const std::list<std::string> &infoNames)
    : myServer(server), myMap(map), myInfoNames(infoNames)
{
  using Req = RobotServer::Request;
  server.addData("processMapChanges", "map changes");
  server.addData("mapChangesInProgress", "map changes running");
  server.addData("idleProcessingPending", "idle processing");
  server.onRequest("processMapChanges",
                   [this](const Req &r, Bytes &reply) { return handle(r, reply); });
  server.onRequest("mapChangesInProgress",
                   [](const Req &, Bytes &reply)
                   {
                     reply = BodyWriter().u8(0);
                     return true;
                   });
  server.onRequest("idleProcessingPending",
                   [this](const Req &, Bytes &reply)
                   {
                     std::lock_guard<std::mutex> l(myMutex);
                     reply = BodyWriter().u8(myIdle ? 1 : 0);
                     return true;
                   });
}

RobotMapService::~RobotMapService() {}

void RobotMapService::setReply(int code)
{
  std::lock_guard<std::mutex> l(myMutex);
  myReply = code;
}

void RobotMapService::setHoldReply(bool hold)
{
  std::lock_guard<std::mutex> l(myMutex);
  myHold = hold;
}

bool RobotMapService::releaseReply()
{
  int connection;
  uint16_t command, code;
  {
    std::lock_guard<std::mutex> l(myMutex);
    if (!myHaveHeld)
      return false;
    myHaveHeld = false;
    connection = myHeldConnection;
    command = myHeldCommand;
    code = myHeldCode;
  }
  return myServer.sendFrame(connection, command, BodyWriter().u16(code));
}

bool RobotMapService::pushIdleProcessing(int connection, bool pending)
{
  {
    std::lock_guard<std::mutex> l(myMutex);
    myIdle = pending;
  }
  return myServer.push(connection, "idleProcessingPending", BodyWriter().u8(pending ? 1 : 0));
}

std::vector<Bytes> RobotMapService::packets()
{
  std::lock_guard<std::mutex> l(myMutex);
  return myPackets;
}

size_t RobotMapService::endPackets()
{
  std::lock_guard<std::mutex> l(myMutex);
  return myEnds;
}

bool RobotMapService::lastApplyResult()
{
  std::lock_guard<std::mutex> l(myMutex);
  return myLastApply;
}

bool RobotMapService::decodedCleanly()
{
  std::lock_guard<std::mutex> l(myMutex);
  return myClean;
}

KxMapChangeDetails *RobotMapService::details()
{
  std::lock_guard<std::mutex> l(myMutex);
  return myDetails.get();
}

bool RobotMapService::decode(const Bytes &body, int *command)
{
  BodyReader r(body);
  *command = r.u16();
  KxMapId orig = readId(r);
  KxMapId next = readId(r);
  if (!r.ok())
    return false;
  if (*command == 0)
  {
    myDetails.reset(new KxMapChangeDetails);
    myDetails->setOrigMapId(orig);
    myDetails->setNewMapId(next);
    myStreamType = -1;
    return r.remaining() == 0;
  }
  if (!myDetails)
    return false;
  if (*command == 2)
    return r.remaining() == 0;
  int type = r.u8();
  int change = r.u8();
  std::string scan = r.str();
  if (!r.ok() || change > 1)
    return false;
  if (type >= 1 && type <= 4)
  {
    int info = r.i32();
    int count = r.i32();
    bool continuation = info == -1 && count == -1;
    if (continuation && (type != myStreamType || change != myStreamChange || scan != myStreamScan))
      return false;
    if (!continuation)
    {
      myStreamType = type;
      myStreamChange = change;
      myStreamScan = scan;
      myStreamInfo = info;
      myPendingChildren = 0;
    }
    KxMapFileLineSet *set = nullptr;
    switch (type)
    {
    case 1:
      set = myDetails->getChangedSummaryLines(change, scan.c_str());
      break;
    case 2:
    {
      if (myStreamInfo < 0 || myStreamInfo >= static_cast<int>(myInfoNames.size()))
        return false;
      set = myDetails->getChangedInfoLines(std::next(myInfoNames.begin(), myStreamInfo)->c_str(),
                                           change);
      break;
    }
    case 3:
      set = myDetails->getChangedSupplementLines(change);
      break;
    default:
      set = myDetails->getChangedObjectLines(change);
      break;
    }
    while (r.ok() && r.remaining() > 0)
    {
      if (myPendingChildren > 0)
      {
        int num = r.i32();
        std::string text = r.str();
        if (set->empty())
          return false;
        set->back().getChildLines().push_back(KxMapFileLine(num, text));
        myPendingChildren--;
        continue;
      }
      int children = r.i32();
      int num = r.i32();
      std::string text = r.str();
      set->push_back(KxMapFileLineGroup(KxMapFileLine(num, text)));
      myPendingChildren = children;
    }
    return r.ok();
  }
  int count = r.i32();
  (void)count;
  if (type == 5)
  {
    std::vector<KxPose> *points = myDetails->getChangedPoints(change, scan.c_str());
    while (r.ok() && r.remaining() > 0)
    {
      int x = r.i32();
      int y = r.i32();
      points->push_back(KxPose(x, y));
    }
    return r.ok();
  }
  if (type == 6)
  {
    std::vector<KxLineSegment> *lines = myDetails->getChangedLineSegments(change, scan.c_str());
    while (r.ok() && r.remaining() > 0)
    {
      int x1 = r.i32(), y1 = r.i32(), x2 = r.i32(), y2 = r.i32();
      lines->push_back(KxLineSegment(x1, y1, x2, y2));
    }
    return r.ok();
  }
  return false;
}

bool RobotMapService::handle(const RobotServer::Request &r, Bytes &reply)
{
  std::lock_guard<std::mutex> l(myMutex);
  myPackets.push_back(r.body);
  int command = -1;
  if (!decode(r.body, &command))
    myClean = false;
  if (command != 2)
    return false;
  myEnds++;
  uint16_t code;
  if (myReply >= 0)
    code = static_cast<uint16_t>(myReply);
  else
  {
    myLastApply = false;
    if (myMap != nullptr && myDetails && myClean)
    {
      KxMapChanger changer(myMap, myInfoNames);
      myLastApply = changer.applyMapChanges(myDetails.get());
    }
    code = myLastApply ? 10 : 0;
  }
  if (myHold)
  {
    myHaveHeld = true;
    myHeldConnection = r.connection;
    myHeldCommand = r.command;
    myHeldCode = code;
    return false;
  }
  reply = BodyWriter().u16(code);
  return true;
}
} // namespace fwtest
