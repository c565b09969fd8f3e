#include "KxQClient/KxQClientHandlerConfig.h"

#include "KxQArgModel/KxQArgModel.h"
#include "KxQClient/KxQClientConfigDataSendVisitorV1.h"
#include "KxQClient/KxQClientConfigDataSendVisitorV2.h"
#include "KxQCore/KxQConfigArg.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQRobot/KxQConfigData.h"

#include "base/KxLog.h"
#include "base/KxPriority.h"
#include "net/KxClientBase.h"
#include "net/KxNetPacket.h"

#include <QtDebug>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace
{
const char *UNIT = "KxQClient/KxQClientHandlerConfig";

const char *const DOWNLOAD_REQUESTS[] = {"getConfigByParamsV7",   "getConfigByParams",
                                         "getConfigBySectionsV6", "getConfigBySectionsV5",
                                         "getConfigBySectionsV4", "getConfigBySectionsV3",
                                         "getConfigBySectionsV2", "getConfigBySections"};
const char *const SAVE_REQUESTS[] = {"setConfigByParamsV2", "setConfigBySectionsV2",
                                     "setConfigBySections"};

/// The holder of default values: made before the base sees it.
KxQConfigData *makeHolder()
{
  return new KxQConfigData(0);
}
} // namespace

/// One thread that sends saves in the order they were handed over; it
/// sends what it holds before it ends.
class KxQClientHandlerConfig::SaveThread
{
public:
  ~SaveThread()
  {
    {
      std::lock_guard<std::mutex> locker(myMutex);
      myIsStopping = true;
    }
    myWake.notify_all();
    if (myThread.joinable())
      myThread.join();
  }

  void add(std::function<void()> job)
  {
    {
      std::lock_guard<std::mutex> locker(myMutex);
      myJobs.push_back(std::move(job));
      if (!myThread.joinable())
        myThread = std::thread(&SaveThread::run, this);
    }
    myWake.notify_all();
  }

private:
  void run()
  {
    for (;;)
    {
      std::function<void()> job;
      {
        std::unique_lock<std::mutex> locker(myMutex);
        myWake.wait(locker, [this] { return myIsStopping || !myJobs.empty(); });
        if (myJobs.empty())
          return;
        job = std::move(myJobs.front());
        myJobs.pop_front();
      }
      job();
    }
  }

  std::mutex myMutex;
  std::condition_variable myWake;
  std::deque<std::function<void()>> myJobs;
  bool myIsStopping = false;
  std::thread myThread;
};

KxQClientHandlerConfig::KxQClientHandlerConfig(KxClientBase *client, KxQConfigData *configData)
    : KxClientHandlerConfig(client, configData, makeHolder()), myDefaultHolder(nullptr),
      myDownloadRequest("getConfig"), mySaveRequest("setConfig")
{
  myDefaultHolder = static_cast<KxQConfigData *>(myDefaultConfig);
}

KxQClientHandlerConfig::~KxQClientHandlerConfig()
{
  KxLog::log(KxLog::Normal, "%s KxQClientHandlerConfig::dtor()", myLogPrefix.c_str());
  // Saves handed over are sent before the client goes.
  mySaveThread.reset();
  delete myDefaultHolder;
  myDefaultConfig = nullptr;
}

KxQConfigData *KxQClientHandlerConfig::configData() const
{
  return dynamic_cast<KxQConfigData *>(myConfig);
}

bool KxQClientHandlerConfig::addSectionToConfig(KxConfigInterface *config, const char *categoryName,
                                                const char *sectionName, const char *comment,
                                                const char *displayName, const char *extraText)
{
  if (config == myDefaultConfig)
    return KXQ_ASSERT_TEXT(configData() != nullptr, "configData()", UNIT);
  return KxClientHandlerConfig::addSectionToConfig(config, categoryName, sectionName, comment,
                                                   displayName, extraText);
}

bool KxQClientHandlerConfig::addParamToConfig(KxConfigInterface *config, const KxConfigArg &arg,
                                              const char *sectionName)
{
  if (config != myDefaultConfig)
    return KxClientHandlerConfig::addParamToConfig(config, arg, sectionName);
  if (!KXQ_ASSERT_TEXT(configData() != nullptr, "configData()", UNIT))
    return false;
  if (sectionName == nullptr || sectionName[0] == '\0' || arg.getName()[0] == '\0')
    return false;
  postDefaultArg(arg, sectionName, "");
  return true;
}

bool KxQClientHandlerConfig::addArgToList(KxConfigInterface *config, KxConfigArg *listArg,
                                          const KxConfigArg &member)
{
  if (config != myDefaultConfig)
    return KxClientHandlerConfig::addArgToList(config, listArg, member);
  if (!KXQ_ASSERT_TEXT(configData() != nullptr, "configData()", UNIT))
    return false;
  listArg->addArg(member);
  if (listArg->getName()[0] == '\0' || member.getName()[0] == '\0')
    return false;
  postDefaultArg(member, listArg->getName(), listArg->getParentPathName('|').c_str());
  return true;
}

void KxQClientHandlerConfig::postDefaultArg(const KxConfigArg &arg, const char *name,
                                            const char *parentPath)
{
  KxQConfigData *data = configData();
  if (data == nullptr)
    return;
  std::string path = parentPath != nullptr ? parentPath : "";
  const std::string ownName = name != nullptr ? name : "";
  if (!path.empty() && path.back() != '|' && !ownName.empty())
    path += '|';
  path += ownName;
  // Only the name travels: the data finds the parameter and sets its
  // default column.
  KxConfigArg holder(arg.getName(), KxConfigArg::DESCRIPTION_HOLDER);
  data->postUpdateDefault(holder, QString::fromStdString(path), KxQConfigArg::valueToVariant(&arg));
  for (size_t i = 0; i < arg.getArgCount(); ++i)
    if (const KxConfigArg *member = arg.getArg(i))
      postDefaultArg(*member, arg.getName(), path.c_str());
}

void KxQClientHandlerConfig::reRegister(const char *name)
{
  KxFunctor1<KxNetPacket *> *handler = getHandler(name);
  if (handler == nullptr || myClient == nullptr)
    return;
  myClient->remHandler(name, handler);
  myClient->addHandler(name, handler);
}

void KxQClientHandlerConfig::requestConfigFromServer()
{
  if (myConfig == nullptr || myClient == nullptr)
  {
    KxLog::log(KxLog::Normal, "requestConfigFromServer:: no config interface");
    return;
  }
  const char *prefix = myLogPrefix.c_str();
  myDownloadRequest = "getConfig";
  for (const char *name : DOWNLOAD_REQUESTS)
    if (myClient->dataExists(name))
    {
      myDownloadRequest = name;
      break;
    }
  mySaveRequest = "setConfig";
  for (const char *name : SAVE_REQUESTS)
    if (myClient->dataExists(name))
    {
      mySaveRequest = name;
      break;
    }
  {
    std::lock_guard<KxMutex> locker(myDataMutex);
    KxLog::log(KxLog::Normal, "%sRequesting config from server (with %s, save with %s)", prefix,
               myDownloadRequest, mySaveRequest);
    myConfig->clearSections();
  }
  reRegister(myDownloadRequest);
  reRegister(mySaveRequest);
  if (myClient->dataExists("getConfigDefaultsByParamsV7"))
  {
    KxLog::log(KxLog::Normal, "%sRequesting getConfigDefaultsByParamsV7", prefix);
    reRegister("getConfigDefaultsByParamsV7");
  }
  else if (myClient->dataExists("getConfigDefaultsByParams"))
  {
    KxLog::log(KxLog::Normal, "%sRequesting getConfigDefaultsByParams", prefix);
    reRegister("getConfigDefaultsByParams");
  }
  const bool isEditableOffered = myClient->dataExists("getLastEditablePriority");
  const bool isEditableKnown = isEditableOffered && haveLastEditablePriority();
  if (isEditableOffered && !isEditableKnown)
    KxLog::log(KxLog::Terse,
               "%sConfig requested but last editable priority not yet received, using old "
               "protocol",
               prefix);
  if (qstrcmp(myDownloadRequest, "getConfig") == 0)
    myClient->requestOnce(myDownloadRequest);
  else
  {
    KxNetPacket packet;
    KxLog::log(KxLog::Verbose, "%sRequesting that config has last priority %s", prefix,
               KxPriority::getPriorityName(KxPriority::CALIBRATION));
    packet.uByteToBuf(KxPriority::CALIBRATION);
    if (isEditableKnown)
    {
      const int editable = getLastEditablePriority();
      KxLog::log(KxLog::Verbose, "%sRequesting that config has last editable priority %s", prefix,
                 KxPriority::getPriorityName(editable));
      packet.uByteToBuf(uint8_t(editable));
    }
    myClient->requestOnce(myDownloadRequest, &packet);
  }
  if (myClient->dataExists("getConfigSectionFlags"))
  {
    reRegister("getConfigSectionFlags");
    myClient->requestOnce("getConfigSectionFlags");
  }
  setGotConfig(false);
}

std::unique_ptr<KxQArgModel> KxQClientHandlerConfig::copyForSave(bool *isByParam)
{
  KxQConfigData *data = configData();
  if (!KXQ_ASSERT_TEXT(data != nullptr, "theData", UNIT))
  {
    qDebug() << "KxQClientHandlerConfig::saveConfigToServer()"
             << "no configData!";
    return nullptr;
  }
  std::unique_ptr<KxQArgModel> clone(data->cloneArgModel());
  if (clone == nullptr)
  {
    KxLog::log(KxLog::Terse,
               "KxQClientHandlerConfig::saveConfigToServer() failed creating KxQArgModel Clone");
    return nullptr;
  }
  *isByParam = myClient->dataExists("setConfigByParamsV2");
  return clone;
}

bool KxQClientHandlerConfig::send(KxClientBase *client, KxQArgModel *copy, bool isByParam)
{
  std::unique_ptr<KxQClientConfigDataSendVisitorBase> visitor;
  if (isByParam)
    visitor.reset(new KxQClientConfigDataSendVisitorV2(client));
  else
    visitor.reset(new KxQClientConfigDataSendVisitorV1(client));
  copy->visit(visitor.get());
  visitor->finalize();
  return visitor->isSuccess();
}

bool KxQClientHandlerConfig::saveConfigToServer()
{
  bool isByParam = false;
  std::unique_ptr<KxQArgModel> clone = copyForSave(&isByParam);
  return clone != nullptr && send(myClient, clone.get(), isByParam);
}

bool KxQClientHandlerConfig::saveConfigToServerLater(std::function<void(bool isSent)> done)
{
  KxQConfigData *data = configData();
  if (!KXQ_ASSERT_TEXT(data != nullptr, "theData", UNIT))
  {
    qDebug() << "KxQClientHandlerConfig::saveConfigToServer()"
             << "no configData!";
    return false;
  }
  // Only the parameters are copied here, not the views' data kept with
  // them (about a third of a whole copy): the save sends nothing of it.
  // The save thread walks the copy as the model's visit would.
  auto copy = std::make_shared<std::list<KxConfigArg>>(data->copyArgValues());
  const bool isByParam = myClient->dataExists("setConfigByParamsV2");
  if (mySaveThread == nullptr)
    mySaveThread.reset(new SaveThread());
  KxClientBase *client = myClient;
  mySaveThread->add(
      [client, copy, isByParam, done]
      {
        const bool isSent = send(client, copy.get(), isByParam);
        if (done)
          done(isSent);
      });
  return true;
}

namespace
{
/// Visits the parameters depth first, each before its children, as
/// `KxQArgModel::visit` walks the rows; false when the visitor stopped.
bool visitArgs(std::list<KxConfigArg> *args, KxQClientConfigDataSendVisitorBase *visitor)
{
  for (KxConfigArg &arg : *args)
  {
    if (!visitor->visitArg(&arg))
      return false;
    if (arg.getArgCount() > 0 && arg.getArgList() != nullptr &&
        !visitArgs(arg.getArgList(), visitor))
      return false;
  }
  return true;
}
} // namespace

bool KxQClientHandlerConfig::send(KxClientBase *client, std::list<KxConfigArg> *copy,
                                  bool isByParam)
{
  std::unique_ptr<KxQClientConfigDataSendVisitorBase> visitor;
  if (isByParam)
    visitor.reset(new KxQClientConfigDataSendVisitorV2(client));
  else
    visitor.reset(new KxQClientConfigDataSendVisitorV1(client));
  visitArgs(copy, visitor.get());
  visitor->finalize();
  return visitor->isSuccess();
}
