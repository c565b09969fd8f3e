#ifndef KXQCLIENTHANDLERCONFIG_H
#define KXQCLIENTHANDLERCONFIG_H

#include "net/KxClientHandlerConfig.h"

#include <functional>
#include <list>
#include <memory>

class KxQArgModel;
class KxQConfigData;

/// The configuration client of a robot's configuration data: chooses, from
/// what the server offers, the newest download and save requests, turns
/// the server's default values into the data's default column and saves by
/// walking a copy of the parameter model.
class KxQClientHandlerConfig : public KxClientHandlerConfig
{
public:
  KxQClientHandlerConfig(KxClientBase *client, KxQConfigData *configData);
  ~KxQClientHandlerConfig() override;

  bool addSectionToConfig(KxConfigInterface *config, const char *categoryName,
                          const char *sectionName, const char *comment, const char *displayName,
                          const char *extraText) override;
  bool addParamToConfig(KxConfigInterface *config, const KxConfigArg &arg,
                        const char *sectionName) override;
  bool addArgToList(KxConfigInterface *config, KxConfigArg *listArg,
                    const KxConfigArg &member) override;

  /// Builds and sends every packet of a save; false when something could
  /// not be sent (the save then has no end and no reply).
  virtual bool saveConfigToServer();
  /// The same off the calling thread: copies the parameters (without the
  /// views' data kept with them) and hands the copy to this client's save
  /// thread, which walks it as the model's visit would, builds and sends the
  /// packets, saves in the order asked for, then calls done with whether
  /// everything was sent (on that thread). False, and done is not called,
  /// when nothing could be handed over.
  virtual bool saveConfigToServerLater(std::function<void(bool isSent)> done);
  virtual void requestConfigFromServer();
  virtual void postDefaultArg(const KxConfigArg &arg, const char *name, const char *parentPath);

  /// The download and save requests chosen by the last download request.
  const char *downloadRequestName() const { return myDownloadRequest; }
  const char *saveRequestName() const { return mySaveRequest; }

private:
  /// The configuration data (null when the interface is not one).
  KxQConfigData *configData() const;
  /// Removes and adds again the base's handler of a reply.
  void reRegister(const char *name);

  class SaveThread;

  /// Prepares a save: the copy of the model to walk and whether the
  /// by-parameter request is used; a null copy when there is none.
  std::unique_ptr<KxQArgModel> copyForSave(bool *isByParam);
  /// Walks the copy with the visitor of the request and sends the packets.
  static bool send(KxClientBase *client, KxQArgModel *copy, bool isByParam);
  static bool send(KxClientBase *client, std::list<KxConfigArg> *copy, bool isByParam);

  std::unique_ptr<SaveThread> mySaveThread;
  KxQConfigData *myDefaultHolder;
  const char *myDownloadRequest;
  const char *mySaveRequest;
};

#endif // KXQCLIENTHANDLERCONFIG_H
