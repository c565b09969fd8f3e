#ifndef KXQCLIENTCONFIGDATA_H
#define KXQCLIENTCONFIGDATA_H

#include "KxQRobot/KxQConfigData.h"

#include "base/KxFunctor.h"

#include <QElapsedTimer>

class KxClientBase;
class KxNetPacket;
class KxQClientHandlerConfig;
class QTimer;

/// The configuration of a connected robot or fleet server: downloaded with
/// the newest request the server offers, shown with its defaults, saved
/// back, reset, and downloaded again when the server announces a change.
/// The configuration client's callbacks run on the connection's thread and
/// reach this data's signals as posted events.
class KxQClientConfigData : public KxQConfigData
{
  Q_OBJECT

public:
  enum EventCode
  {
    SAVE_SUCCEEDED_CODE = 78456,
    SAVE_FAILED_CODE = 78457,
    CONFIG_CHANGED_CODE = 78461,
    /// A save that could not be sent whole: no reply will end it.
    SAVE_NOT_SENT_CODE = 78462,
    CONFIG_UPDATED_EVENT = 1331,
    DEFAULTS_UPDATED_EVENT = 1332,
    REQUEST_DELAY_MSEC = 500
  };

  KxQClientConfigData(int robotId, KxClientBase *client);
  ~KxQClientConfigData() override;

  void startInit() override;
  bool save() override;
  bool resetToDefault(const QString &sectionName) override;
  bool resetToCurrent() override;
  void setProducer(QObject *producer) override;
  void destroyLater() override;

  virtual void setConfigModified(bool isModified, bool isAlreadyLocked);
  /// Whether the model is empty; during a download the previous answer. On
  /// the GUI thread, which owns the model.
  virtual bool isEmpty();
  virtual void lockConfig(const char *caller);
  virtual void unlockConfig(const char *caller);
  /// Replaces the configuration client; a null client leaves none.
  virtual void setClient(KxClientBase *client);
  virtual bool hasClientHandler();
  /// The configuration client (null without one).
  KxQClientHandlerConfig *clientHandler();

  // Called by the configuration client and the connection (their thread)
  virtual void handleConfigDataReceived();
  virtual void handleDefaultConfigDataReceived();
  virtual void handleConfigResetToDefault();
  virtual void handleConfigSaveSucceeded();
  virtual void handleConfigSaveFailed(const char *text);
  virtual void handleConfigUpdatePacket(KxNetPacket *packet);
  virtual void handleDefaultConfigUpdatePacket(KxNetPacket *packet);
  virtual void notifyDownloadInfo(const QString &title, const QString &message, int infoType);
  virtual void postDownloadInfo(int robotId, const QString &text, int infoType);
  virtual void checkConfigComplete();

  /// How a refusal text splits into the parameter it names and the
  /// explanation.
  static void splitSaveError(const QString &text, QString *paramName, QString *extraInfo);

public slots:
  virtual void handleRequestConfigTimeout();

protected:
  void customEvent(QEvent *event) override;

private:
  void makeHandler();
  void removeCallbacks();
  /// Drops the configuration client and this data's handlers on the
  /// connection.
  void detachClient();

  KxClientBase *myClient;
  KxQClientHandlerConfig *myClientHandler;
  bool myIsGotConfig;
  bool myIsGotDefaults;
  int myPendingUpdateNotices;
  int myPendingDefaultNotices;
  bool myIsResetToCurrentPending;
  bool myIsDefaultsRequested;
  KxFunctorC<KxQClientConfigData> myGotConfigCB;
  KxFunctorC<KxQClientConfigData> myGotDefaultsCB;
  KxFunctorC<KxQClientConfigData> myResetCB;
  KxFunctorC<KxQClientConfigData> mySaveSucceededCB;
  KxFunctor1C<KxQClientConfigData, const char *> mySaveFailedCB;
  KxFunctor1C<KxQClientConfigData, KxNetPacket *> myUpdateCB;
  KxFunctor1C<KxQClientConfigData, KxNetPacket *> myDefaultUpdateCB;
  bool myIsDownloadInProgress;
  bool myIsUpdateDuringDownload;
  bool myIsCachedEmpty;
  QTimer *myRequestTimer;
  QElapsedTimer myAge;
};

#endif // KXQCLIENTCONFIGDATA_H
