#ifndef KXQCLIENTMESSAGEMGR_H
#define KXQCLIENTMESSAGEMGR_H

#include "KxQGui/KxQMessageMgr.h"

#include "base/KxFunctor.h"

class KxClientBase;
class KxNetPacket;

/// The message manager of a robot connection: the robot's popups and message
/// of the day arrive as packets, the user's clicks go back as "popupClicked".
/// The handlers are registered once the application has its main widget.
class KxQClientMessageMgr : public KxQMessageMgr
{
  Q_OBJECT

public:
  /// Whether the connection offers popups or a message of the day.
  static bool isSupportedBy(KxClientBase *client);

  KxQClientMessageMgr(int robotId, KxClientBase *client, bool isAlwaysShow);
  ~KxQClientMessageMgr() override;

  bool hasMessageOfTheDay() override;
  void destroyLater() override;

  // Handlers of the robot's packets (network thread).
  virtual void handlePopupCreate(KxNetPacket *packet);
  virtual void handlePopupClose(KxNetPacket *packet);
  virtual void handleMOTD(KxNetPacket *packet);
  virtual void handleMOTDUpdated(KxNetPacket *packet);

public slots:
  virtual void handleMainWidgetSet();

protected:
  void sendButtonClicked(int id, int button) override;
  virtual void connectHandlers();
  /// Takes every handler off the connection and forgets it. A subclass
  /// calls it first in its destructor: the handlers are virtual and run on
  /// the network thread.
  void disconnectHandlers();

private:
  typedef KxFunctor1C<KxQClientMessageMgr, KxNetPacket *> Handler;

  KxClientBase *myClient;
  bool myIsHandlersConnected;
  Handler myPopupCreateHandler;
  Handler myPopupCloseHandler;
  Handler myMOTDHandler;
  Handler myMOTDUpdatedHandler;
};

#endif // KXQCLIENTMESSAGEMGR_H
