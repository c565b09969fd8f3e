#include "net/KxClientHandlerConfig.h"

#include <strings.h>

#include <functional>
#include <vector>

#include "base/KxLog.h"
#include "base/KxPriority.h"
#include "config/KxConfigInterface.h"
#include "net/KxClientArg.h"
#include "net/KxClientBase.h"
#include "net/KxNetPacket.h"
#include "KxNetSupport.h"

using KxNetSupport::LONG_TEXT;
using KxNetSupport::readLocked;
using KxNetSupport::readText;
using KxNetSupport::remaining;
using KxNetSupport::writeLocked;

namespace
{
/// A packet handler bound to one reply layout and version.
class ReplyFunctor : public KxFunctor1<KxNetPacket *>
{
public:
  explicit ReplyFunctor(std::function<void(KxNetPacket *)> f) : myF(std::move(f)) {}
  void invoke() override { invoke(nullptr); }
  void invoke(KxNetPacket *packet) override { myF(packet); }

private:
  std::function<void(KxNetPacket *)> myF;
};
} // namespace

bool KxClientHandlerConfig::NoCaseLess::operator()(const std::string &a, const std::string &b) const
{
  return strcasecmp(a.c_str(), b.c_str()) < 0;
}

KxClientHandlerConfig::KxClientHandlerConfig(KxClientBase *client, KxConfigInterface *config,
                                             KxConfigInterface *defaultConfig, bool,
                                             const char *robotName, const char *logPrefix)
    : myRobotName(robotName != nullptr ? robotName : ""),
      myGotConfigCBList("KxClientHandlerConfig::addGotConfigCB: Invalid position."),
      mySaveConfigSucceededCBList(
          "KxClientHandlerConfig::addSaveConfigSucceededCB: Invalid position."),
      mySaveConfigFailedCBList("KxClientHandlerConfig::addSaveConfigFailedCB: Invalid position."),
      myGotConfigDefaultsCBList("KxClientHandlerConfig::addGotConfigDefaultsCB: Invalid position."),
      myClient(client), myLastEditablePriority(KxPriority::CALIBRATION),
      myHaveLastEditablePriority(false), myHaveGottenConfig(false),
      myIsDefaultConfigResetRequested(false), myHaveGottenDefaults(false),
      myIsDefaultConfigCopyRequested(false), myIsQuiet(false), myConfig(config),
      myDefaultConfig(defaultConfig), myLastPriorityHandlerAdded(false)
{
  myGotConfigCBList.setLogName("KxClientConfigHandler::myGotConfigCBList");
  mySaveConfigSucceededCBList.setLogName("KxClientConfigHandler::mySaveConfigSucceededCBList");
  mySaveConfigFailedCBList.setLogName("KxClientConfigHandler::mySaveConfigFailedCBList");
  myGotConfigDefaultsCBList.setLogName("KxClientConfigHandler::myGotConfigDefaultsCBList");
  if (logPrefix != nullptr)
    myLogPrefix = logPrefix;
  else if (!myRobotName.empty())
    myLogPrefix = myRobotName + ": ";
  myDataMutex.setLogName("KxClientConfigHandler::myDataMutex");

  auto add = [this](const char *name, std::function<void(KxNetPacket *)> f) {
    myReplies.push_back({name, new ReplyFunctor(std::move(f))});
  };
  add("getConfig", [this](KxNetPacket *p) { handleGetConfigData(p, false, 0); });
  add("getConfigBySections", [this](KxNetPacket *p) { handleGetConfigData(p, true, 1); });
  static const char *const bySections[] = {"getConfigBySectionsV2", "getConfigBySectionsV3",
                                           "getConfigBySectionsV4", "getConfigBySectionsV5",
                                           "getConfigBySectionsV6"};
  for (int v = 2; v <= 6; v++)
    add(bySections[v - 2], [this, v](KxNetPacket *p) { handleGetConfigData(p, true, v); });
  add("getConfigByParams", [this](KxNetPacket *p) { handleGetConfigByParams(p, 6); });
  add("getConfigByParamsV7", [this](KxNetPacket *p) { handleGetConfigByParams(p, 7); });
  add("getConfigDefaultsByParams",
      [this](KxNetPacket *p) { handleGetConfigDefaultsByParams(p, 6); });
  add("getConfigDefaultsByParamsV7",
      [this](KxNetPacket *p) { handleGetConfigDefaultsByParams(p, 7); });
  add("getConfigSectionFlags", [this](KxNetPacket *p) { handleGetConfigSectionFlags(p); });
  add("getLastEditablePriority", [this](KxNetPacket *p) { handleGetLastEditablePriority(p); });
  add("setConfig", [this](KxNetPacket *p) { handleSetConfig(p); });
  add("setConfigBySections", [this](KxNetPacket *p) { handleSetConfigBySections(p); });
  add("setConfigBySectionsV2", [this](KxNetPacket *p) { handleSetConfigBySectionsV2(p); });
  add("setConfigByParamsV2", [this](KxNetPacket *p) { handleSetConfigByParams(p); });

  if (myConfig != nullptr)
    myConfig->setConfigName("Server", myRobotName.c_str());
  if (myDefaultConfig != nullptr)
    myDefaultConfig->setConfigName("Default", myRobotName.c_str());
}

KxClientHandlerConfig::~KxClientHandlerConfig()
{
  for (Reply &reply : myReplies)
  {
    if (myClient != nullptr && myClient->dataExists(reply.name.c_str()))
      myClient->remHandler(reply.name.c_str(), reply.functor);
    delete reply.functor;
  }
  clearMap(&myArgMap);
  clearMap(&myDefaultArgMap);
}

KxFunctor1<KxNetPacket *> *KxClientHandlerConfig::getHandler(const char *replyName)
{
  for (Reply &reply : myReplies)
    if (replyName != nullptr && reply.name == replyName)
      return reply.functor;
  return nullptr;
}

// ------------------------------------------------------------- callbacks

void KxClientHandlerConfig::addGotConfigCB(KxFunctor *functor, int position)
{
  myGotConfigCBList.add(functor, position);
}
void KxClientHandlerConfig::remGotConfigCB(KxFunctor *functor)
{
  myGotConfigCBList.remove(functor);
}
void KxClientHandlerConfig::addGotConfigDefaultsCB(KxFunctor *functor, int position)
{
  myGotConfigDefaultsCBList.add(functor, position);
}
void KxClientHandlerConfig::remGotConfigDefaultsCB(KxFunctor *functor)
{
  myGotConfigDefaultsCBList.remove(functor);
}
void KxClientHandlerConfig::addSaveConfigSucceededCB(KxFunctor *functor, int position)
{
  mySaveConfigSucceededCBList.add(functor, position);
}
void KxClientHandlerConfig::remSaveConfigSucceededCB(KxFunctor *functor)
{
  mySaveConfigSucceededCBList.remove(functor);
}
void KxClientHandlerConfig::addSaveConfigFailedCB(KxFunctor1<const char *> *functor, int position)
{
  mySaveConfigFailedCBList.add(functor, position);
}
void KxClientHandlerConfig::remSaveConfigFailedCB(KxFunctor1<const char *> *functor)
{
  mySaveConfigFailedCBList.remove(functor);
}

// ---------------------------------------------------------------- queries

bool KxClientHandlerConfig::canRequestDefaults()
{
  return myClient != nullptr && (myClient->dataExists("getConfigDefaultsByParamsV7") ||
                                 myClient->dataExists("getConfigDefaultsByParams"));
}

bool KxClientHandlerConfig::canSaveConfig()
{
  if (myClient == nullptr)
    return false;
  return myClient->dataExists("setConfigByParamsV2") ||
         myClient->dataExists("setConfigBySectionsV2") ||
         myClient->dataExists("setConfigBySections") || myClient->dataExists("setConfig");
}

bool KxClientHandlerConfig::haveGottenConfig()
{
  return readLocked(myDataMutex, myHaveGottenConfig);
}

bool KxClientHandlerConfig::haveGottenDefaults()
{
  return readLocked(myDataMutex, myHaveGottenDefaults);
}

void KxClientHandlerConfig::setGotConfig(bool gotConfig)
{
  writeLocked(myDataMutex, myHaveGottenConfig, gotConfig);
}

int KxClientHandlerConfig::getLastEditablePriority()
{
  return readLocked(myDataMutex, myLastEditablePriority);
}

bool KxClientHandlerConfig::haveLastEditablePriority()
{
  return readLocked(myDataMutex, myHaveLastEditablePriority);
}

void KxClientHandlerConfig::lock()
{
  myDataMutex.lock();
}
void KxClientHandlerConfig::unlock()
{
  myDataMutex.unlock();
}

void KxClientHandlerConfig::setQuiet(bool isQuiet)
{
  myIsQuiet = isQuiet;
  if (myConfig != nullptr)
    myConfig->setQuiet(isQuiet);
  if (myDefaultConfig != nullptr)
    myDefaultConfig->setQuiet(isQuiet);
}

// ------------------------------------------------------- configuration writes

bool KxClientHandlerConfig::addSectionToConfig(KxConfigInterface *config, const char *categoryName,
                                               const char *sectionName, const char *comment,
                                               const char *displayName, const char *)
{
  return config->addSection(categoryName, sectionName, comment,
                            displayName != nullptr && displayName[0] != '\0' ? displayName
                                                                             : nullptr);
}

bool KxClientHandlerConfig::addParamToConfig(KxConfigInterface *config, const KxConfigArg &arg,
                                             const char *sectionName)
{
  // Keeps the priority, display hint and restart level the robot sent.
  return config->addParamAsIs(arg, sectionName);
}

bool KxClientHandlerConfig::addArgToList(KxConfigInterface *, KxConfigArg *listArg,
                                         const KxConfigArg &member)
{
  return listArg->addArg(member);
}

// ------------------------------------------------------ by-section download

void KxClientHandlerConfig::handleGetConfigData(KxNetPacket *packet, bool isBySections, int version)
{
  if (myConfig == nullptr)
  {
    KxLog::log(KxLog::Normal, "handleGetConfigData:: no config interface");
    return;
  }
  if (packet == nullptr)
    return;
  const char *prefix = myLogPrefix.c_str();
  std::unique_lock<KxMutex> guard(myDataMutex);
  KxClientArg clientArg(version != 0, KxPriority::CALIBRATION, version, false);
  std::string section;
  while (remaining(packet) > 0 && packet->isValid())
  {
    char type = static_cast<char>(packet->bufToByte());
    if (type == 'S')
    {
      std::string name = readText(packet, LONG_TEXT);
      std::string comment = readText(packet, LONG_TEXT);
      if (version < 2)
      {
        KxLog::log(KxLog::Verbose, "%sReceiving config section %s...", prefix, name.c_str());
        myConfig->setSectionComment(name.c_str(), comment.c_str());
      }
      else
      {
        std::string category = readText(packet, 512);
        int number = version >= 3 ? packet->bufToUByte2() : 0;
        if (!packet->isValid())
          break;
        if (number > 1)
          KxLog::log(KxLog::Verbose, "%sAppending to config section %s, %s (packet %i)...", prefix,
                     category.c_str(), name.c_str(), number);
        else
        {
          KxLog::log(KxLog::Verbose, "%sReceiving config section %s, %s...", prefix,
                     category.c_str(), name.c_str());
          addSectionToConfig(myConfig, category.c_str(), name.c_str(), comment.c_str(), "", "");
        }
      }
      section = name;
    }
    else if (type == 'P')
    {
      KxConfigArg arg;
      if (clientArg.createArg(packet, &arg))
        addParamToConfig(myConfig, arg, section.c_str());
      else
      {
        KxLog::log(KxLog::Terse, "KxClientHandlerConfig unknown param type");
        // The rest of the packet cannot be located any more.
        break;
      }
    }
    else
      KxLog::log(KxLog::Terse, "KxClientHandlerConfig unknown type");
  }
  if (!packet->isValid())
    KxLog::log(KxLog::Terse, "%sKxClientHandlerConfig: config reply ends inside a record", prefix);
  if (!isBySections || packet->getDataLength() == 0)
  {
    KxLog::log(KxLog::Normal, "%sGot config from server.", prefix);
    myHaveGottenConfig = true;
  }
  bool got = myHaveGottenConfig;
  guard.unlock();
  if (got)
    myGotConfigCBList.invoke();
}

// ----------------------------------------------------- by-parameter download

void KxClientHandlerConfig::handleGetConfigByParams(KxNetPacket *packet, int version)
{
  if (myConfig == nullptr)
  {
    KxLog::log(KxLog::Normal, "handleGetConfigByParams:: no config interface for params");
    return;
  }
  if (handleGetConfigDataByParams(packet, myConfig, &myHaveGottenConfig, &myArgMap, version))
    myGotConfigCBList.invoke();
}

bool KxClientHandlerConfig::handleGetConfigDataByParams(KxNetPacket *packet,
                                                        KxConfigInterface *config, bool *isDone,
                                                        ListArgMap *argMap, int version)
{
  const char *prefix = myLogPrefix.c_str();
  if (packet == nullptr)
  {
    KxLog::log(KxLog::Normal,
               "KxClientHandlerConfig::handleGetConfigDataByParams:%s no packet, returning",
               prefix);
    return false;
  }
  std::lock_guard<KxMutex> guard(myDataMutex);
  if (packet->getDataLength() == 0)
  {
    KxLog::log(KxLog::Normal, "%sGot config from server.", prefix);
    KxLog::log(KxLog::Normal, "%shandleGetConfigDataByParams map count %d", prefix,
               static_cast<int>(argMap->size()));
    for (auto &entry : *argMap)
    {
      ListArgEntry *e = entry.second;
      KxLog::log(KxLog::Normal,
                 "%shandleGetConfigDataByParams arg %s, type %d, value %screatedByChild %d, "
                 "childcount %d, parentname <%s>, stackdepth %d",
                 prefix, e->myArg.getName(), static_cast<int>(e->myArg.getType()),
                 e->myArg.toString().c_str(), e->myCreatedByChild ? 1 : 0, e->myChildCount,
                 e->myParentName.c_str(), e->myDepth);
    }
    clearMap(argMap);
    *isDone = true;
    return true;
  }
  *isDone = false;
  KxClientArg clientArg(true, KxPriority::CALIBRATION, version, false);
  while (remaining(packet) > 0 && packet->isValid())
  {
    char type = static_cast<char>(packet->bufToByte());
    if (type == 'S')
    {
      std::string name = readText(packet, LONG_TEXT);
      std::string comment = readText(packet, LONG_TEXT);
      std::string category = readText(packet, LONG_TEXT);
      int number = packet->bufToUByte2();
      std::string displayName, extra;
      if (version >= 7)
      {
        displayName = readText(packet, LONG_TEXT);
        extra = readText(packet, LONG_TEXT);
      }
      if (!packet->isValid())
        break;
      if (number <= 1)
        addSectionToConfig(config, category.c_str(), name.c_str(), comment.c_str(),
                           displayName.c_str(), extra.c_str());
    }
    else if (type == 'P')
    {
      KxConfigArg *arg = nullptr;
      int childCount = 0, depth = 0;
      std::string section, list;
      if (!clientArg.createArgByParam(packet, &arg, nullptr, &childCount, &section, &list, &depth))
      {
        KxLog::log(KxLog::Terse,
                   "handleGetConfigDataByParams:: KxClientHandlerConfig unknown param type");
        delete arg;
        break;
      }
      if (depth < 0 || depth > KxClientArg::MAX_LIST_DEPTH + 1)
      {
        KxLog::log(KxLog::Terse,
                   "%shandleGetConfigDataByParams:: param %s has invalid depth %d, dropped", prefix,
                   arg->getName(), depth);
        delete arg;
        continue;
      }
      handleGetConfigDataSingleParam(config, arg, childCount, section, list, depth, argMap);
      delete arg;
    }
    else
      KxLog::log(KxLog::Terse, "handleGetConfigDataByParams:: KxClientHandlerConfig unknown type");
  }
  if (!packet->isValid())
    KxLog::log(KxLog::Terse, "%sKxClientHandlerConfig: config reply ends inside a record", prefix);
  return false;
}

std::string KxClientHandlerConfig::mapKey(const std::string &name, int depth,
                                          const std::string &section)
{
  return name + std::to_string(depth) + section;
}

void KxClientHandlerConfig::clearMap(ListArgMap *argMap)
{
  for (auto &entry : *argMap)
    delete entry.second;
  argMap->clear();
}

void KxClientHandlerConfig::handleGetConfigDataSingleParam(KxConfigInterface *config,
                                                           KxConfigArg *arg, int childCount,
                                                           const std::string &sectionName,
                                                           const std::string &listName, int depth,
                                                           ListArgMap *argMap)
{
  if (arg == nullptr)
  {
    KxLog::log(KxLog::Terse,
               "handleGetConfigDataSingleParam:: no arg for section <%s> list <%s>, expected "
               "child count <%d>",
               sectionName.c_str(), listName.c_str(), childCount);
    return;
  }
  if (childCount != 0)
  {
    addArgToMap(arg, childCount, sectionName, listName, depth, argMap);
    if (!listName.empty())
      addParentArgToMap(sectionName, listName, depth - 1, argMap);
  }
  else if (!listName.empty())
    addArgToParentArg(config, *arg, sectionName, listName, depth - 1, argMap);
  else
    addParamToConfig(config, *arg, sectionName.c_str());
}

void KxClientHandlerConfig::addArgToMap(KxConfigArg *arg, int childCount,
                                        const std::string &sectionName, const std::string &listName,
                                        int depth, ListArgMap *argMap)
{
  std::string key = mapKey(arg->getName(), depth, sectionName);
  auto it = argMap->find(key);
  ListArgEntry *entry = nullptr;
  if (it == argMap->end())
  {
    entry = new ListArgEntry;
    entry->myDepth = depth;
    (*argMap)[key] = entry;
  }
  else
  {
    entry = it->second;
    if (entry->myDepth != depth)
      KxLog::log(KxLog::Normal,
                 "addArgToMap:: Depth of entry for section <%s> list <%s> depth <%d> param "
                 "<%s> is not <%d>",
                 sectionName.c_str(), listName.c_str(), entry->myDepth, arg->getName(), depth);
  }
  entry->myArg = *arg;
  entry->myCreatedByChild = false;
  entry->myChildCount = childCount;
  entry->myParentName = listName;
}

void KxClientHandlerConfig::addParentArgToMap(const std::string &sectionName,
                                              const std::string &listName, int depth,
                                              ListArgMap *argMap)
{
  std::string key = mapKey(listName, depth, sectionName);
  if (argMap->find(key) != argMap->end())
    return;
  ListArgEntry *entry = new ListArgEntry;
  entry->myCreatedByChild = true;
  entry->myChildCount = 0;
  entry->myDepth = depth;
  (*argMap)[key] = entry;
}

void KxClientHandlerConfig::addArgToParentArg(KxConfigInterface *config, const KxConfigArg &arg,
                                              const std::string &sectionName,
                                              const std::string &listName, int depth,
                                              ListArgMap *argMap)
{
  auto it = argMap->find(mapKey(listName, depth, sectionName));
  if (it == argMap->end())
  {
    // A member whose list has not arrived: keep an entry for the list to
    // take over (the member itself is not kept).
    addParentArgToMap(sectionName, listName, depth, argMap);
    return;
  }
  ListArgEntry *entry = it->second;
  entry->myChildren.push_back(arg);
  if (entry->myCreatedByChild || static_cast<int>(entry->myChildren.size()) != entry->myChildCount)
    return;
  for (const KxConfigArg &member : entry->myChildren)
    addArgToList(config, &entry->myArg, member);
  KxConfigArg completed(entry->myArg);
  std::string parentName = entry->myParentName;
  argMap->erase(it);
  delete entry;
  if (!parentName.empty())
    addArgToParentArg(config, completed, sectionName, parentName, depth - 1, argMap);
  else
    addParamToConfig(config, completed, sectionName.c_str());
}

// -------------------------------------------------------------- defaults

void KxClientHandlerConfig::handleGetConfigDefaultsByParams(KxNetPacket *packet, int version)
{
  {
    std::lock_guard<KxMutex> guard(myDataMutex);
    if (!myIsDefaultConfigResetRequested && !myIsDefaultConfigCopyRequested)
      return;
    if (myDefaultConfig == nullptr)
    {
      KxLog::log(KxLog::Normal,
                 "%shandleGetConfigDefaultsByParams: error determining config to populate "
                 "with default values",
                 myLogPrefix.c_str());
      return;
    }
    if (!handleGetConfigDataByParams(packet, myDefaultConfig, &myHaveGottenDefaults,
                                     &myDefaultArgMap, version))
      return;
    myIsDefaultConfigResetRequested = false;
    myIsDefaultConfigCopyRequested = false;
  }
  myGotConfigDefaultsCBList.invoke();
}

bool KxClientHandlerConfig::requestDefaults(bool isReset, const char *caller)
{
  const char *prefix = myLogPrefix.c_str();
  myDataMutex.lock();
  bool busy = myIsDefaultConfigResetRequested || myIsDefaultConfigCopyRequested;
  myDataMutex.unlock();
  if (busy)
  {
    KxLog::log(KxLog::Normal,
               "%s%s: Cannot request defaults as there are already some being requested", prefix,
               caller);
    return false;
  }
  if (!canRequestDefaults())
  {
    KxLog::log(KxLog::Normal, "%sRequestConfigDefaults: Defaults requested but not available",
               prefix);
    return false;
  }
  if (isReset)
    KxLog::log(KxLog::Normal, "%sRequesting config reset to default", prefix);
  myDataMutex.lock();
  myIsDefaultConfigResetRequested = isReset;
  myIsDefaultConfigCopyRequested = !isReset;
  myHaveGottenDefaults = false;
  myDataMutex.unlock();
  myClient->requestOnce(myClient->dataExists("getConfigDefaultsByParamsV7")
                            ? "getConfigDefaultsByParamsV7"
                            : "getConfigDefaultsByParams");
  return true;
}

bool KxClientHandlerConfig::requestConfigDefaults()
{
  return requestDefaults(true, "RequestConfigDefaults");
}

bool KxClientHandlerConfig::requestDefaultConfigFromServer()
{
  return requestDefaults(false, "requestDefaultConfigFromServer");
}

bool KxClientHandlerConfig::requestSectionDefaults(const char *sectionName)
{
  const char *prefix = myLogPrefix.c_str();
  if (myConfig == nullptr)
  {
    KxLog::log(KxLog::Normal, "requestSectionDefaults:: no config interface");
    return false;
  }
  myDataMutex.lock();
  bool busy = myIsDefaultConfigResetRequested || myIsDefaultConfigCopyRequested;
  myDataMutex.unlock();
  if (busy)
  {
    KxLog::log(KxLog::Normal, "RequestSectionDefaults: Cannot request defaults as there are "
                              "already some being requested");
    return false;
  }
  if (!canRequestDefaults())
  {
    KxLog::log(KxLog::Normal, "%sRequestSectionDefaults: Defaults requested but not available",
               prefix);
    return false;
  }
  myDataMutex.lock();
  if (sectionName == nullptr || myConfig->findSection(sectionName) == nullptr)
  {
    KxLog::log(KxLog::Normal, "%sRequestSectionDefaults: Section '%s' requested but doesn't exist",
               prefix, sectionName != nullptr ? sectionName : "");
    myDataMutex.unlock();
    return false;
  }
  KxLog::log(KxLog::Normal, "%sRequesting config section %s reset to default", prefix, sectionName);
  myIsDefaultConfigResetRequested = true;
  myIsDefaultConfigCopyRequested = false;
  myHaveGottenDefaults = false;
  myDataMutex.unlock();
  myClient->requestOnceWithString("getConfigDefaultsByParams", sectionName);
  return true;
}

// --------------------------------------------- section flags and priority

void KxClientHandlerConfig::handleGetConfigSectionFlags(KxNetPacket *packet)
{
  if (packet == nullptr)
    return;
  int count = packet->bufToByte4();
  if (myConfig == nullptr)
  {
    KxLog::log(KxLog::Normal, "handleGetConfigSectionFlags:: no config interface");
    return;
  }
  if (count <= 0)
    return;
  // Each pair takes at least two bytes.
  if (!packet->isValid() || count > remaining(packet) / 2)
  {
    KxLog::log(KxLog::Terse,
               "%shandleGetConfigSectionFlags:: count %d does not fit the %d bytes of the reply",
               myLogPrefix.c_str(), count, remaining(packet));
    return;
  }
  myDataMutex.lock();
  for (int i = 0; i < count; i++)
  {
    std::string section = readText(packet, LONG_TEXT);
    std::string flags = readText(packet, LONG_TEXT);
    if (!packet->isValid())
    {
      KxLog::log(KxLog::Terse, "%shandleGetConfigSectionFlags:: reply ends inside pair %d",
                 myLogPrefix.c_str(), i);
      break;
    }
    myConfig->addSectionFlags(section.c_str(), flags.c_str());
  }
  myDataMutex.unlock();
}

bool KxClientHandlerConfig::requestLastEditablePriority()
{
  if (myClient == nullptr || !myClient->dataExists("getLastEditablePriority"))
    return false;
  if (!myLastPriorityHandlerAdded)
  {
    myClient->addHandler("getLastEditablePriority", getHandler("getLastEditablePriority"));
    myLastPriorityHandlerAdded = true;
  }
  return myClient->requestOnce("getLastEditablePriority");
}

void KxClientHandlerConfig::handleGetLastEditablePriority(KxNetPacket *packet)
{
  const char *prefix = myLogPrefix.c_str();
  if (packet == nullptr)
  {
    KxLog::log(KxLog::Normal, "%sreceived null packet for getLastEditablePriority", prefix);
    return;
  }
  int priority = packet->bufToByte();
  if (!packet->isValid() || priority < 0 || priority > KxPriority::CALIBRATION)
  {
    KxLog::log(KxLog::Terse, "%sReceived invalid last editable priority %i", prefix, priority);
    priority = KxPriority::CALIBRATION;
  }
  KxLog::log(KxLog::Normal, "%sReceived last editable priority %s", prefix,
             KxPriority::getPriorityName(priority));
  myDataMutex.lock();
  myLastEditablePriority = priority;
  myHaveLastEditablePriority = true;
  myDataMutex.unlock();
}

// -------------------------------------------------------------- save results

void KxClientHandlerConfig::reportSave(const char *error)
{
  const char *prefix = myLogPrefix.c_str();
  if (error[0] != '\0')
  {
    KxLog::log(KxLog::Normal, "%sSaving config to server had error: %s", prefix, error);
    mySaveConfigFailedCBList.invoke(error);
  }
  else
  {
    KxLog::log(KxLog::Normal, "%sSaved config to server successfully", prefix);
    mySaveConfigSucceededCBList.invoke();
  }
}

void KxClientHandlerConfig::handleSetConfig(KxNetPacket *packet)
{
  if (packet == nullptr)
    return;
  std::string error = readText(packet, 1024);
  reportSave(error.c_str());
}

void KxClientHandlerConfig::handleSetConfigBySections(KxNetPacket *packet)
{
  if (packet == nullptr)
    return;
  std::string error = readText(packet, 1024);
  KxLog::log(KxLog::Normal, "%sKxClientHandlerConfig::handleSetConfigBySections() error = '%s'",
             myLogPrefix.c_str(), error.c_str());
  reportSave(error.c_str());
}

void KxClientHandlerConfig::handleSetConfigBySectionsV2(KxNetPacket *packet)
{
  if (packet == nullptr)
    return;
  std::string section = readText(packet, 1024);
  std::string error = readText(packet, 1024);
  KxLog::log(KxLog::Normal,
             "%sKxClientHandlerConfig::handleSetConfigBySectionsV2() section = '%s'' error = '%s'",
             myLogPrefix.c_str(), section.c_str(), error.c_str());
  reportSectionSave(section, error);
}

void KxClientHandlerConfig::handleSetConfigByParams(KxNetPacket *packet)
{
  if (packet == nullptr)
  {
    KxLog::log(KxLog::Normal,
               "KxClientHandlerConfig::handleSetConfigByParams:%s no packet, returning",
               myLogPrefix.c_str());
    return;
  }
  std::string section = readText(packet, 1024);
  std::string error = readText(packet, 1024);
  KxLog::log(KxLog::Normal,
             "%sKxClientHandlerConfig::handleSetConfigByParams() section = '%s' error = '%s'",
             myLogPrefix.c_str(), section.c_str(), error.c_str());
  reportSectionSave(section, error);
}

void KxClientHandlerConfig::reportSectionSave(const std::string &section, const std::string &error)
{
  if (section.empty() || !error.empty())
    reportSave(error.c_str());
  else
    KxLog::log(KxLog::Normal, "%sSaved config section %s to server successfully",
               myLogPrefix.c_str(), section.c_str());
}
