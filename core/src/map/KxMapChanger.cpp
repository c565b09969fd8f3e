#include "map/KxMapChanger.h"

#include <strings.h>

#include <cmath>
#include <climits>
#include <cstring>
#include <vector>

#include "base/KxLineSegment.h"
#include "base/KxLog.h"
#include "base/KxPose.h"
#include "base/KxUtil.h"
#include "map/KxMapChangeDetails.h"
#include "map/KxMapFileLineSet.h"
#include "map/KxMapId.h"
#include "map/KxMapInterface.h"
#include "net/KxClientBase.h"
#include "net/KxNetPacket.h"

namespace
{
const char *const PROCESS_MAP_CHANGES = "processMapChanges";
const char *const MAP_CHANGES_IN_PROGRESS = "mapChangesInProgress";
const char *const IDLE_PROCESSING_PENDING = "idleProcessingPending";

/// A coordinate truncated toward zero, kept inside the int range.
int32_t toWire(double v)
{
  if (std::isnan(v))
    return 0;
  if (v >= static_cast<double>(INT32_MAX))
    return INT32_MAX;
  if (v <= static_cast<double>(INT32_MIN))
    return INT32_MIN;
  return static_cast<int32_t>(v);
}

/// Items go out in packets of perPacket each: the first packet carries the
/// total count, every continuation packet -1 in its place.
template <class Item, class MakePacket, class WriteItem>
void addItemsToPackets(const std::vector<Item> &items, int perPacket, MakePacket makePacket,
                       WriteItem writeItem)
{
  KxNetPacket *packet = makePacket();
  packet->byte4ToBuf(static_cast<int32_t>(items.size()));
  int inPacket = 0;
  for (const Item &item : items)
  {
    if (inPacket == perPacket)
    {
      packet = makePacket();
      packet->byte4ToBuf(-1);
      inPacket = 0;
    }
    writeItem(packet, item);
    inPacket++;
  }
}
} // namespace

bool KxMapChanger::NoCaseLess::operator()(const std::string &a, const std::string &b) const
{
  return strcasecmp(a.c_str(), b.c_str()) < 0;
}

KxMapChanger::KxMapChanger(KxClientBase *client, const std::list<std::string> &infoNames)
    : KxMapChanger(static_cast<KxMapInterface *>(nullptr), infoNames)
{
  if (client == nullptr)
    return;
  myClientMutex.lock();
  myClient = client;
  if (myClient->dataExists(PROCESS_MAP_CHANGES))
  {
    KxLog::log(KxLog::Normal, "KxMapChanger::ctor() server supports map changes");
    myClient->addHandler(PROCESS_MAP_CHANGES, &myChangeReplyCB);
  }
  if (myClient->dataExists(MAP_CHANGES_IN_PROGRESS))
  {
    KxLog::log(KxLog::Normal, "KxMapChanger::ctor() server notifies of map changes");
    myClient->addHandler(MAP_CHANGES_IN_PROGRESS, &myChangesInProgressCB);
    myClient->requestOnce(MAP_CHANGES_IN_PROGRESS);
    myClient->request(MAP_CHANGES_IN_PROGRESS, -1);
  }
  if (myClient->dataExists(IDLE_PROCESSING_PENDING))
  {
    KxLog::log(KxLog::Normal, "KxMapChanger::ctor() server notifies of idle processing");
    myClient->addHandler(IDLE_PROCESSING_PENDING, &myIdleProcessingCB);
    myClient->requestOnce(IDLE_PROCESSING_PENDING);
    myClient->request(IDLE_PROCESSING_PENDING, -1);
  }
  myClient->addServerShutdownCB(&myClientShutdownCB, 2);
  myClient->addDisconnectOnErrorCB(&myClientShutdownCB, 2);
  myClientMutex.unlock();
}

KxMapChanger::KxMapChanger(KxMapInterface *map, const std::list<std::string> &infoNames)
    : myMap(map), myPreWriteCBList("KxMapChanger::addToCallbackList invalid position (%i)",
                                   "KxMapChanger::addToCallbackList cannot add null functor",
                                   "KxMapChanger::remFromCallbackList cannot remove null functor"),
      myPostWriteCBList("KxMapChanger::addToCallbackList invalid position (%i)",
                        "KxMapChanger::addToCallbackList cannot add null functor",
                        "KxMapChanger::remFromCallbackList cannot remove null functor"),
      myChangesInProgressCB(this, &KxMapChanger::handleChangesInProgressPacket),
      myChangeReplyCB(this, &KxMapChanger::handleChangeReplyPacket),
      myIdleProcessingCB(this, &KxMapChanger::handleIdleProcessingPacket),
      myClientShutdownCB(this, &KxMapChanger::handleClientShutdown),
      myTimeoutMsec(DEFAULT_TIMEOUT_MSEC)
{
  init(infoNames);
}

void KxMapChanger::init(const std::list<std::string> &infoNames)
{
  myInfoNames = infoNames;
  myClientMutex.setLogName("KxMapChanger::myClientMutex");
  myReplyMutex.setLogName("KxMapChanger::myReplyMutex");
  myIdleMutex.setLogName("KxMapChanger::myIdleMutex");
  for (const char *type :
       {"ForbiddenLine", "ForbiddenArea", "OneWaySector", "OneWayTwoSidedLeftSector",
        "OneWayTwoSidedRightSector", "RestrictiveBoundary", "RestrictiveSector", "PreferredLine",
        "ResistedSector", "ResistedLine", "DriveOnRightSector", "DriveOnLeftSector",
        "TwoWayDriveOnRightSector", "TwoWayDriveOnLeftSector"})
    myPathPlanningObjectTypes.insert(type);
  myLocalizationObjectTypes.insert("Reflector");
}

KxMapChanger::~KxMapChanger()
{
  myClientMutex.lock();
  if (myClient != nullptr)
  {
    myClient->remHandler(PROCESS_MAP_CHANGES, &myChangeReplyCB);
    myClient->remHandler(MAP_CHANGES_IN_PROGRESS, &myChangesInProgressCB);
    myClient->remHandler(IDLE_PROCESSING_PENDING, &myIdleProcessingCB);
    myClient->remServerShutdownCB(&myClientShutdownCB);
    myClient->remDisconnectOnErrorCB(&myClientShutdownCB);
    myClient = nullptr;
  }
  myClientMutex.unlock();
}

// ---------------------------------------------------------------- sending

bool KxMapChanger::sendMapChanges(KxMapChangeDetails *changeDetails)
{
  myClientMutex.lock();
  bool haveClient = myClient != nullptr;
  myClientMutex.unlock();
  if (changeDetails == nullptr || !haveClient)
    return false;
  if (changeDetails->isEmpty())
  {
    KxLog::log(KxLog::Normal,
               "KxMapChanger::sendMapChanges() changeDetails is empty, nothing to send");
    return true;
  }
  myReplyMutex.lock();
  if (myIsWaitingForReturn)
  {
    KxLog::log(KxLog::Terse, "KxMapChanger::sendMapChanges() already busy sending changes");
    myReplyMutex.unlock();
    return false;
  }
  myReadyForNextPacket = false;
  myIsWaitingForReturn = true;
  KxLog::log(KxLog::Normal, "KxMapChanger::sendMapChanges() set myIsWaitingForReturn = true "
                            "&& myReadyForNextPacket = false");
  myReplyMutex.unlock();

  KxMapId origId, newId;
  changeDetails->getOrigMapId(&origId);
  changeDetails->getNewMapId(&newId);
  myClientMutex.lock();
  std::string robotName = myClient != nullptr ? myClient->getRobotName() : "";
  myClientMutex.unlock();
  // Maps that came from this robot travel without their source name.
  if (!robotName.empty())
  {
    if (origId.getSourceName()[0] != '\0' &&
        KxUtil::compareNoCase(robotName, origId.getSourceName()) == 0)
    {
      KxMapId id(origId);
      id.setSourceName("");
      id.setTimestamp(-1);
      changeDetails->setOrigMapId(id);
    }
    if (newId.getSourceName()[0] != '\0' &&
        KxUtil::compareNoCase(robotName, newId.getSourceName()) == 0)
    {
      KxMapId id(newId);
      id.setSourceName("");
      id.setTimestamp(-1);
      changeDetails->setNewMapId(id);
    }
  }
  KxLog::log(KxLog::Normal, "KxMapChanger::sendMapChanges() converting change details to packets");
  changeDetails->log();
  std::list<KxNetPacket *> packets;
  bool ret;
  if (convertChangeDetailsToPacketList(changeDetails, &packets, false))
  {
    ret = sendPacketList(packets);
    changeDetails->setOrigMapId(origId);
    changeDetails->setNewMapId(newId);
    KxLog::log(KxLog::Normal,
               "KxMapChanger::sendMapChanges() changes sent (%i), deleting packet list...",
               ret ? 1 : 0);
  }
  else
  {
    KxLog::log(KxLog::Normal, "KxMapChanger::sendMapChanges() error converting change details "
                              "to network packets");
    ret = false;
    // Nothing was sent: nothing can answer.
    myReplyMutex.lock();
    myIsWaitingForReturn = false;
    myReplyMutex.unlock();
  }
  for (KxNetPacket *packet : packets)
    delete packet;
  return ret;
}

bool KxMapChanger::convertChangeDetailsToPacketList(KxMapChangeDetails *changeDetails,
                                                    std::list<KxNetPacket *> *packetList,
                                                    bool isKeepTimestamp)
{
  if (packetList == nullptr)
  {
    KxLog::log(KxLog::Normal, "KxMapChanger::convertChangeDetailsToPacketList() packet list");
    return false;
  }
  packetList->clear();
  if (changeDetails == nullptr)
    return false;
  myChangeDetails = changeDetails;
  if (!isKeepTimestamp)
  {
    KxMapId newId;
    changeDetails->getNewMapId(&newId);
    if (newId.getSourceName()[0] != '\0')
    {
      KxLog::log(KxLog::Normal,
                 "KxMapChanger::convertChangeDetailsToPacketList() removing timestamp source = %s",
                 newId.getSourceName());
      newId.setTimestamp(-1);
      changeDetails->setNewMapId(newId);
    }
  }
  addHeaderToPacket(START_CHANGES, NO_DATA, 1, nullptr, packetList);
  bool ok = true;
  std::list<std::string> scanTypes = changeDetails->getScanTypes();
  for (int changeType = 0; changeType <= 1 && ok; changeType++)
  {
    for (const std::string &scan : scanTypes)
      if (ok)
        ok = addFileLinesToPacketList(
            changeDetails->getChangedSummaryLines(changeType, scan.c_str()), SUMMARY_DATA,
            changeType, scan.c_str(), nullptr, packetList);
    if (ok)
      ok = addFileLinesToPacketList(changeDetails->getChangedSupplementLines(changeType),
                                    SUPPLEMENT_DATA, changeType, "", nullptr, packetList);
    for (const std::string &info : myInfoNames)
      if (ok)
        ok = addFileLinesToPacketList(changeDetails->getChangedInfoLines(info.c_str(), changeType),
                                      INFO_DATA, changeType, "", info.c_str(), packetList);
    if (ok)
      ok = addFileLinesToPacketList(changeDetails->getChangedObjectLines(changeType), OBJECTS_DATA,
                                    changeType, "", nullptr, packetList);
    for (const std::string &scan : scanTypes)
      if (ok)
        ok = addPointsToPacketList(changeDetails->getChangedPoints(changeType, scan.c_str()),
                                   changeType, scan.c_str(), packetList);
    for (const std::string &scan : scanTypes)
      if (ok)
        ok = addLinesToPacketList(changeDetails->getChangedLineSegments(changeType, scan.c_str()),
                                  changeType, scan.c_str(), packetList);
  }
  addHeaderToPacket(FINISH_CHANGES, NO_DATA, 1, nullptr, packetList);
  myChangeDetails = nullptr;
  return ok;
}

KxNetPacket *KxMapChanger::addHeaderToPacket(int command, int dataType, int changeType,
                                             const char *scanType,
                                             std::list<KxNetPacket *> *packetList)
{
  KxNetPacket *packet = new KxNetPacket(CHANGE_PACKET_SIZE);
  if (myChangeDetails == nullptr)
  {
    KxLog::log(KxLog::Normal,
               "KxMapChanger::addHeaderToPacket() cannot create packet because no change details");
  }
  else
  {
    KxLog::log(KxLog::Normal,
               "KxMapChanger::addHeaderToPacket() creating packet for data type %i change type %i",
               dataType, changeType);
    KxMapId origId, newId;
    myChangeDetails->getOrigMapId(&origId);
    myChangeDetails->getNewMapId(&newId);
    packet->uByte2ToBuf(static_cast<uint16_t>(command));
    origId.toPacket(packet);
    newId.toPacket(packet);
    if (command == CONTINUE_CHANGES)
    {
      packet->uByteToBuf(static_cast<uint8_t>(dataType));
      packet->uByteToBuf(static_cast<uint8_t>(changeType));
      packet->strToBuf(scanType != nullptr ? scanType : "");
    }
  }
  packetList->push_back(packet);
  return packet;
}

bool KxMapChanger::addFileLinesToPacketList(KxMapFileLineSet *lines, int dataType, int changeType,
                                            const char *scanType, const char *infoName,
                                            std::list<KxNetPacket *> *packetList)
{
  if (lines == nullptr || lines->empty())
    return true;
  int infoIndex = -1;
  if (dataType == INFO_DATA && infoName != nullptr && infoName[0] != '\0')
  {
    int i = 0;
    for (const std::string &name : myInfoNames)
    {
      if (strcasecmp(name.c_str(), infoName) == 0)
      {
        infoIndex = i;
        break;
      }
      i++;
    }
  }
  KxNetPacket *packet =
      addHeaderToPacket(CONTINUE_CHANGES, dataType, changeType, scanType, packetList);
  packet->byte4ToBuf(infoIndex);
  packet->byte4ToBuf(static_cast<int32_t>(lines->size()));
  const int max = packet->getMaxLength();
  auto fits = [&](size_t textLength, int margin) {
    return static_cast<long>(packet->getLength()) + static_cast<long>(textLength) + margin <= max;
  };
  auto next = [&]()
  {
    packet = addHeaderToPacket(CONTINUE_CHANGES, dataType, changeType, scanType, packetList);
    packet->byte4ToBuf(-1);
    packet->byte4ToBuf(-1);
  };
  for (const KxMapFileLineGroup &group : *lines)
  {
    const std::string &text = group.getParentLine().getText();
    if (!fits(text.size(), 1009))
    {
      next();
      if (!fits(text.size(), 1009))
        return false;
    }
    packet->byte4ToBuf(static_cast<int32_t>(group.getChildLines().size()));
    packet->byte4ToBuf(group.getParentLine().getLineNum());
    packet->strToBuf(text.c_str());
    for (const KxMapFileLine &child : group.getChildLines())
    {
      if (!fits(child.getText().size(), 1005))
      {
        next();
        if (!fits(child.getText().size(), 1005))
        {
          KxLog::log(KxLog::Normal,
                     "KxMapChanger::addFileLineToPacketList() line #%i is too long to add",
                     child.getLineNum());
          return false;
        }
      }
      packet->byte4ToBuf(child.getLineNum());
      packet->strToBuf(child.getText().c_str());
    }
  }
  return true;
}

bool KxMapChanger::addPointsToPacketList(const std::vector<KxPose> *points, int changeType,
                                         const char *scanType, std::list<KxNetPacket *> *packetList)
{
  if (points == nullptr || points->empty())
    return true;
  addItemsToPackets(
      *points, POINTS_PER_PACKET,
      [&] {
        return addHeaderToPacket(CONTINUE_CHANGES, POINTS_DATA, changeType, scanType, packetList);
      },
      [](KxNetPacket *packet, const KxPose &p)
      {
        packet->byte4ToBuf(toWire(p.getX()));
        packet->byte4ToBuf(toWire(p.getY()));
      });
  return true;
}

bool KxMapChanger::addLinesToPacketList(const std::vector<KxLineSegment> *lines, int changeType,
                                        const char *scanType, std::list<KxNetPacket *> *packetList)
{
  if (lines == nullptr || lines->empty())
    return true;
  addItemsToPackets(
      *lines, LINES_PER_PACKET,
      [&]
      { return addHeaderToPacket(CONTINUE_CHANGES, LINES_DATA, changeType, scanType, packetList); },
      [](KxNetPacket *packet, const KxLineSegment &s)
      {
        packet->byte4ToBuf(toWire(s.getX1()));
        packet->byte4ToBuf(toWire(s.getY1()));
        packet->byte4ToBuf(toWire(s.getX2()));
        packet->byte4ToBuf(toWire(s.getY2()));
      });
  return true;
}

bool KxMapChanger::sendPacketList(const std::list<KxNetPacket *> &packetList)
{
  KxTime started;
  started.setToNow();
  for (KxNetPacket *packet : packetList)
  {
    if (packet == nullptr)
      continue;
    started.setToNow();
    myClientMutex.lock();
    if (myClient == nullptr)
    {
      myClientMutex.unlock();
      KxLog::log(KxLog::Terse, "KxMapChanger::sendPacketList aborted because connection lost");
      return false;
    }
    myClient->requestOnce(PROCESS_MAP_CHANGES, packet, false);
    myClientMutex.unlock();
  }
  if (packetList.empty())
    return true;
  return waitForReply(started);
}

bool KxMapChanger::waitForReply(KxTime &started)
{
  while (true)
  {
    myReplyMutex.lock();
    if (myReadyForNextPacket)
    {
      myReadyForNextPacket = false;
      KxLog::log(KxLog::Normal, "KxMapChanger::waitForReply() set myReadyForNextPacket = false");
      myReplyMutex.unlock();
      return true;
    }
    if (!myIsWaitingForReturn)
    {
      KxLog::log(KxLog::Normal, "KxMapChanger::waitForReply: Put was cancelled or failed.");
      myReplyMutex.unlock();
      return false;
    }
    myReplyMutex.unlock();
    myClientMutex.lock();
    bool haveClient = myClient != nullptr;
    myClientMutex.unlock();
    if (!haveClient)
    {
      KxLog::log(KxLog::Normal, "KxMapChanger::waitForReply: Client was shutdown.");
      return false;
    }
    KxUtil::sleepMilliseconds(1);
    myIdleMutex.lock();
    bool idle = myIsIdleProcessingPending;
    myIdleMutex.unlock();
    if (idle)
      started.setToNow();
    else if (started.elapsedMsec() >= myTimeoutMsec)
    {
      myReplyMutex.lock();
      KxLog::log(KxLog::Normal, "KxMapChanger::waitForReply() set myIsWaitingForReturn = false");
      myIsWaitingForReturn = false;
      myReplyMutex.unlock();
      KxLog::log(KxLog::Normal, "KxMapChanger::waitForReply: No return from client within 30 "
                                "seconds, failing put.");
      return false;
    }
  }
}

// --------------------------------------------------------------- handlers

void KxMapChanger::handleChangeReplyPacket(KxNetPacket *packet)
{
  KxLog::log(KxLog::Normal, "KxMapChanger::handleChangeReplyPacket()");
  if (packet == nullptr)
    return;
  myReplyMutex.lock();
  if (myIsWaitingForReturn)
  {
    uint16_t ret = packet->bufToUByte2();
    if (packet->isValid() && ret == REPLY_ACCEPTED)
      myReadyForNextPacket = true;
    else
    {
      myIsWaitingForReturn = false;
      KxLog::log(KxLog::Normal,
                 "KxMapChanger::handleChangeReplyPacket() set myIsWaitingForReturn = false");
    }
  }
  myReplyMutex.unlock();
}

void KxMapChanger::handleChangesInProgressPacket(KxNetPacket *packet)
{
  if (packet == nullptr)
    return;
  int inProgress = packet->bufToUByte();
  KxLog::log(KxLog::Normal, "KxMapChanger::handleChangesInProgressPacket() in progress = %i",
             inProgress != 0 ? 1 : 0);
}

void KxMapChanger::handleIdleProcessingPacket(KxNetPacket *packet)
{
  if (packet == nullptr)
    return;
  int pending = packet->bufToUByte();
  KxLog::log(KxLog::Normal, "KxMapChanger::handleIdleProcessingPacket() idleProcessingPending = %i",
             pending);
  myIdleMutex.lock();
  myIsIdleProcessingPending = pending != 0;
  myIdleMutex.unlock();
}

void KxMapChanger::handleClientShutdown()
{
  KxLog::log(KxLog::Normal, "KxMapChanger::handleClientShutdown() received");
  myClientMutex.lock();
  myClient = nullptr;
  myClientMutex.unlock();
}

// -------------------------------------------------------------- callbacks

void KxMapChanger::addPreWriteFileCB(KxFunctor *functor, int position)
{
  myPreWriteCBList.add(functor, position);
}
void KxMapChanger::remPreWriteFileCB(KxFunctor *functor)
{
  myPreWriteCBList.remove(functor);
}
void KxMapChanger::addPostWriteFileCB(KxFunctor *functor, int position)
{
  myPostWriteCBList.add(functor, position);
}
void KxMapChanger::remPostWriteFileCB(KxFunctor *functor)
{
  myPostWriteCBList.remove(functor);
}
