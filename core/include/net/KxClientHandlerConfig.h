#ifndef KXCLIENTHANDLERCONFIG_H
#define KXCLIENTHANDLERCONFIG_H

#include <list>
#include <map>
#include <string>

#include "base/KxFunctor.h"
#include "base/KxFunctorList.h"
#include "base/KxMutex.h"
#include "config/KxConfigArg.h"

class KxClientBase;
class KxConfigInterface;
class KxNetPacket;

/// Fills a configuration from a robot's configuration replies (by section,
/// by parameter, defaults, section flags, last editable priority) and
/// reports the outcome of saves. Its reply handlers are registered with
/// the connection by whoever chooses the requests (see getHandler); only
/// the defaults requests are sent from here.
class KxClientHandlerConfig
{
public:
  /// One list parameter being reassembled from a by-parameter download.
  struct ListArgEntry
  {
    KxConfigArg myArg;
    bool myCreatedByChild = false;
    int myChildCount = 0;
    std::string myParentName;
    int myDepth = 0;
    std::list<KxConfigArg> myChildren;
  };
  struct NoCaseLess
  {
    bool operator()(const std::string &a, const std::string &b) const;
  };
  typedef std::map<std::string, ListArgEntry *, NoCaseLess> ListArgMap;

  KxClientHandlerConfig(KxClientBase *client, KxConfigInterface *config,
                        KxConfigInterface *defaultConfig = nullptr, bool ignored = false,
                        const char *robotName = nullptr, const char *logPrefix = nullptr);
  virtual ~KxClientHandlerConfig();
  KxClientHandlerConfig(const KxClientHandlerConfig &) = delete;
  KxClientHandlerConfig &operator=(const KxClientHandlerConfig &) = delete;

  virtual void handleGetConfigDefaultsByParams(KxNetPacket *packet, int version);
  virtual bool addSectionToConfig(KxConfigInterface *config, const char *categoryName,
                                  const char *sectionName, const char *comment,
                                  const char *displayName, const char *extraText);
  virtual bool addParamToConfig(KxConfigInterface *config, const KxConfigArg &arg,
                                const char *sectionName);
  virtual bool addArgToList(KxConfigInterface *config, KxConfigArg *listArg,
                            const KxConfigArg &member);

  void addGotConfigCB(KxFunctor *functor, int position = 2);
  void remGotConfigCB(KxFunctor *functor);
  void addGotConfigDefaultsCB(KxFunctor *functor, int position = 2);
  void remGotConfigDefaultsCB(KxFunctor *functor);
  void addSaveConfigSucceededCB(KxFunctor *functor, int position = 2);
  void remSaveConfigSucceededCB(KxFunctor *functor);
  void addSaveConfigFailedCB(KxFunctor1<const char *> *functor, int position = 2);
  void remSaveConfigFailedCB(KxFunctor1<const char *> *functor);

  bool requestConfigDefaults();
  bool requestDefaultConfigFromServer();
  bool requestSectionDefaults(const char *sectionName);
  /// Registers the "getLastEditablePriority" handler and asks once, when
  /// the server offers it.
  bool requestLastEditablePriority();
  bool canRequestDefaults();
  bool canSaveConfig();
  bool haveGottenConfig();
  bool haveGottenDefaults();
  void lock();
  void unlock();
  void setQuiet(bool isQuiet);

  /// The reply handler of a reply name of the configuration protocol.
  KxFunctor1<KxNetPacket *> *getHandler(const char *replyName);
  int getLastEditablePriority();
  bool haveLastEditablePriority();
  /// Cleared when a download is requested.
  void setGotConfig(bool gotConfig);

  void handleGetConfigData(KxNetPacket *packet, bool isBySections, int version);
  void handleGetConfigByParams(KxNetPacket *packet, int version);
  void handleGetConfigSectionFlags(KxNetPacket *packet);
  void handleGetLastEditablePriority(KxNetPacket *packet);
  void handleSetConfig(KxNetPacket *packet);
  void handleSetConfigBySections(KxNetPacket *packet);
  void handleSetConfigBySectionsV2(KxNetPacket *packet);
  void handleSetConfigByParams(KxNetPacket *packet);

protected:
  struct Reply
  {
    std::string name;
    KxFunctor1<KxNetPacket *> *functor;
  };
  bool handleGetConfigDataByParams(KxNetPacket *packet, KxConfigInterface *config, bool *isDone,
                                   ListArgMap *argMap, int version);
  void handleGetConfigDataSingleParam(KxConfigInterface *config, KxConfigArg *arg, int childCount,
                                      const std::string &sectionName, const std::string &listName,
                                      int depth, ListArgMap *argMap);
  void addArgToMap(KxConfigArg *arg, int childCount, const std::string &sectionName,
                   const std::string &listName, int depth, ListArgMap *argMap);
  void addParentArgToMap(const std::string &sectionName, const std::string &listName, int depth,
                         ListArgMap *argMap);
  void addArgToParentArg(KxConfigInterface *config, const KxConfigArg &arg,
                         const std::string &sectionName, const std::string &listName, int depth,
                         ListArgMap *argMap);
  static std::string mapKey(const std::string &name, int depth, const std::string &section);
  static void clearMap(ListArgMap *argMap);
  void reportSave(const char *error);
  /// A reply naming one saved section: reported as a save only when it ends
  /// the save (no section) or carries an error.
  void reportSectionSave(const std::string &section, const std::string &error);
  /// Asks for the robot's defaults, to reset the config or to copy them.
  bool requestDefaults(bool isReset, const char *caller);

  std::string myRobotName;
  std::string myLogPrefix;
  KxFunctorList<KxFunctor> myGotConfigCBList;
  KxFunctorList<KxFunctor> mySaveConfigSucceededCBList;
  KxFunctorList<KxFunctor1<const char *>> mySaveConfigFailedCBList;
  KxFunctorList<KxFunctor> myGotConfigDefaultsCBList;
  KxClientBase *myClient;
  int myLastEditablePriority;
  KxMutex myDataMutex;
  bool myHaveLastEditablePriority;
  bool myHaveGottenConfig;
  bool myIsDefaultConfigResetRequested;
  bool myHaveGottenDefaults;
  bool myIsDefaultConfigCopyRequested;
  bool myIsQuiet;
  KxConfigInterface *myConfig;
  KxConfigInterface *myDefaultConfig;
  ListArgMap myArgMap;
  ListArgMap myDefaultArgMap;
  std::list<Reply> myReplies;
  bool myLastPriorityHandlerAdded;
};

#endif
