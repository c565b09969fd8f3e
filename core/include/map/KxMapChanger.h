#ifndef KXMAPCHANGER_H
#define KXMAPCHANGER_H

#include <list>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/KxFunctor.h"
#include "base/KxFunctorList.h"
#include "base/KxMutex.h"
#include "base/KxTime.h"

class KxClientBase;
class KxFileParser;
class KxMapChangeDetails;
class KxMapFileLineSet;
class KxMapInterface;
class KxNetPacket;
class KxPose;
class KxLineSegment;

/// Sends the changes of a map edit to a robot server as "processMapChanges"
/// packets and waits for its reply; or, made over a map, applies received
/// changes to that map.
class KxMapChanger
{
public:
  enum ChangeCommand
  {
    START_CHANGES = 0,
    CONTINUE_CHANGES = 1,
    FINISH_CHANGES = 2
  };
  enum DataType
  {
    NO_DATA = 0,
    SUMMARY_DATA = 1,
    INFO_DATA = 2,
    SUPPLEMENT_DATA = 3,
    OBJECTS_DATA = 4,
    POINTS_DATA = 5,
    LINES_DATA = 6
  };
  enum
  {
    CHANGE_PACKET_SIZE = 32005,
    POINTS_PER_PACKET = 1000,
    LINES_PER_PACKET = 500,
    REPLY_ACCEPTED = 10,
    DEFAULT_TIMEOUT_MSEC = 31000
  };
  struct NoCaseLess
  {
    bool operator()(const std::string &a, const std::string &b) const;
  };

  /// A changer over a client connection (the sending side).
  KxMapChanger(KxClientBase *client, const std::list<std::string> &infoNames);
  /// A changer over a map (the applying side).
  KxMapChanger(KxMapInterface *map, const std::list<std::string> &infoNames);
  virtual ~KxMapChanger();
  KxMapChanger(const KxMapChanger &) = delete;
  KxMapChanger &operator=(const KxMapChanger &) = delete;

  virtual bool sendMapChanges(KxMapChangeDetails *changeDetails);
  virtual bool sendRobotMapObjectChanges() { return false; }
  virtual bool applyMapChanges(KxMapChangeDetails *changeDetails);
  virtual bool sendPacketList(const std::list<KxNetPacket *> &packetList);
  virtual bool applyRobotMapObjectChanges() { return true; }
  virtual void addPreWriteFileCB(KxFunctor *functor, int position = 2);
  virtual void remPreWriteFileCB(KxFunctor *functor);
  virtual void addPostWriteFileCB(KxFunctor *functor, int position = 2);
  virtual void remPostWriteFileCB(KxFunctor *functor);
  virtual void handleChangeReplyPacket(KxNetPacket *packet);
  virtual void handleChangesInProgressPacket(KxNetPacket *packet);
  virtual void handleIdleProcessingPacket(KxNetPacket *packet);
  virtual void handleClientShutdown();

  bool convertChangeDetailsToPacketList(KxMapChangeDetails *changeDetails,
                                        std::list<KxNetPacket *> *packetList,
                                        bool isKeepTimestamp = false);
  bool waitForReply(KxTime &started);
  /// Time without a reply (and without idle processing) before a send fails.
  void setTimeoutMsec(int msec) { myTimeoutMsec = msec; }

  bool applyScanChanges(KxMapChangeDetails *changeDetails);
  bool applyScanChanges(KxMapChangeDetails *changeDetails, const char *scanType,
                        KxFileParser *parser);
  bool applySupplementChanges(KxMapChangeDetails *changeDetails);
  bool applyObjectChanges(KxMapChangeDetails *changeDetails);
  bool applyInfoChanges(KxMapChangeDetails *changeDetails);
  bool isPathPlanningChanged() const { return myIsPathPlanningChanged; }
  bool isLocalizationChanged() const { return myIsLocalizationChanged; }

protected:
  void init(const std::list<std::string> &infoNames);
  KxNetPacket *addHeaderToPacket(int command, int dataType, int changeType, const char *scanType,
                                 std::list<KxNetPacket *> *packetList);
  bool addFileLinesToPacketList(KxMapFileLineSet *lines, int dataType, int changeType,
                                const char *scanType, const char *infoName,
                                std::list<KxNetPacket *> *packetList);
  bool addPointsToPacketList(const std::vector<KxPose> *points, int changeType,
                             const char *scanType, std::list<KxNetPacket *> *packetList);
  bool addLinesToPacketList(const std::vector<KxLineSegment> *lines, int changeType,
                            const char *scanType, std::list<KxNetPacket *> *packetList);

  KxMapInterface *myMap;
  /// The copy of the map changes are applied to, while they are.
  std::unique_ptr<KxMapInterface> myWorkingMap;
  KxMapChangeDetails *myChangeDetails = nullptr;
  std::list<std::string> myInfoNames;
  KxMutex myClientMutex;
  KxClientBase *myClient = nullptr;
  KxMutex myReplyMutex;
  bool myReadyForNextPacket = false;
  bool myIsWaitingForReturn = false;
  KxMutex myIdleMutex;
  bool myIsIdleProcessingPending = false;
  KxFunctorList<KxFunctor> myPreWriteCBList;
  KxFunctorList<KxFunctor> myPostWriteCBList;
  KxFunctor1C<KxMapChanger, KxNetPacket *> myChangesInProgressCB;
  KxFunctor1C<KxMapChanger, KxNetPacket *> myChangeReplyCB;
  KxFunctor1C<KxMapChanger, KxNetPacket *> myIdleProcessingCB;
  KxFunctorC<KxMapChanger> myClientShutdownCB;
  bool myIsPathPlanningChanged = false;
  std::set<std::string, NoCaseLess> myPathPlanningObjectTypes;
  bool myIsLocalizationChanged = false;
  std::set<std::string, NoCaseLess> myLocalizationObjectTypes;
  int myTimeoutMsec;
};

#endif
