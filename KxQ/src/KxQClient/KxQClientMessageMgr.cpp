#include "KxQClient/KxQClientMessageMgr.h"

#include "KxQClient/KxQPacketText.h"
#include "KxQCore/KxQGlobal.h"

#include "base/KxLog.h"
#include "net/KxClientBase.h"
#include "net/KxNetPacket.h"

#include <QDateTime>

namespace
{
const char *UNIT = "KxQClient/KxQClientMessageMgr";

QString messageFromRobot(const KxQPacketText &text)
{
  return QString::fromUtf8(text.text());
}
} // namespace

bool KxQClientMessageMgr::isSupportedBy(KxClientBase *client)
{
  if (!KXQ_ASSERT_TEXT(client != nullptr, "clientBase != NULL", UNIT))
    return false;
  return (client->dataExists("popupCreate") && client->dataExists("popupClose") &&
          client->dataExists("popupClicked")) ||
         client->dataExists("getMOTD");
}

KxQClientMessageMgr::KxQClientMessageMgr(int robotId, KxClientBase *client, bool isAlwaysShow)
    : KxQMessageMgr(robotId, isAlwaysShow), myClient(client), myIsHandlersConnected(false),
      myPopupCreateHandler(this, &KxQClientMessageMgr::handlePopupCreate),
      myPopupCloseHandler(this, &KxQClientMessageMgr::handlePopupClose),
      myMOTDHandler(this, &KxQClientMessageMgr::handleMOTD),
      myMOTDUpdatedHandler(this, &KxQClientMessageMgr::handleMOTDUpdated)
{
  if (!KXQ_ASSERT_TEXT(client != nullptr, "myClientBase != NULL", UNIT))
    return;
  // Asked once construction is complete (the event loop's next turn): a
  // reply handled meanwhile would find a subclass not yet there.
  if (hasMainWidget())
    QMetaObject::invokeMethod(this, "handleMainWidgetSet", Qt::QueuedConnection);
  else
    connectMainWidgetSet(this, SLOT(handleMainWidgetSet()));
}

KxQClientMessageMgr::~KxQClientMessageMgr()
{
  disconnectHandlers();
}

void KxQClientMessageMgr::handleMainWidgetSet()
{
  // Not once the connection is let go (destroyLater).
  if (myClient != nullptr && hasMainWidget())
    connectHandlers();
}

void KxQClientMessageMgr::connectHandlers()
{
  if (myIsHandlersConnected)
    return;
  if (!KXQ_ASSERT_TEXT(myClient != nullptr, "myClientBase != NULL", UNIT))
    return;
  if (myClient->dataExists("popupList"))
    myClient->requestOnce("popupList");
  if (myClient->dataExists("popupCreate"))
  {
    myClient->addHandler("popupCreate", &myPopupCreateHandler);
    myClient->request("popupCreate", -1);
  }
  if (myClient->dataExists("popupClose"))
  {
    myClient->addHandler("popupClose", &myPopupCloseHandler);
    myClient->request("popupClose", -1);
  }
  if (myClient->dataExists("getMOTD"))
  {
    myClient->addHandler("getMOTD", &myMOTDHandler);
    myClient->requestOnce("getMOTD");
  }
  if (myClient->dataExists("MOTDUpdated"))
  {
    myClient->addHandler("MOTDUpdated", &myMOTDUpdatedHandler);
    myClient->request("MOTDUpdated", -1);
  }
  myIsHandlersConnected = true;
}

void KxQClientMessageMgr::disconnectHandlers()
{
  if (myClient == nullptr)
    return;
  // Removing a handler waits for a run of it to end.
  if (myIsHandlersConnected)
  {
    if (myClient->dataExists("popupCreate"))
      myClient->remHandler("popupCreate", &myPopupCreateHandler);
    if (myClient->dataExists("popupClose"))
      myClient->remHandler("popupClose", &myPopupCloseHandler);
    if (myClient->dataExists("getMOTD"))
      myClient->remHandler("getMOTD", &myMOTDHandler);
    if (myClient->dataExists("MOTDUpdated"))
      myClient->remHandler("MOTDUpdated", &myMOTDUpdatedHandler);
  }
  myClient = nullptr;
}

void KxQClientMessageMgr::destroyLater()
{
  disconnectHandlers();
  KxQMessageMgr::destroyLater();
}

bool KxQClientMessageMgr::hasMessageOfTheDay()
{
  return myClient != nullptr && myClient->dataExists("getMOTD");
}

void KxQClientMessageMgr::handlePopupCreate(KxNetPacket *packet)
{
  if (!KXQ_ASSERT_TEXT(packet != nullptr, "packet != NULL", UNIT))
    return;
  KxQPacketText key;
  KxQPacketText title;
  KxQPacketText message;
  KxQPacketText buttons[3];
  const unsigned int id = packet->bufToUByte4();
  key.read(packet);
  title.read(packet);
  message.read(packet);
  const int icon = packet->bufToByte();
  for (KxQPacketText &button : buttons)
    button.read(packet);
  const int defaultButton = packet->bufToByte();
  const int escapeButton = packet->bufToByte();
  if (!packet->isValid())
  {
    KxLog::log(KxLog::Normal, "%sKxQClientMessageMgr::handlePopupCreate() short popup %u dropped",
               KxQ::robotName(robotId()), id);
    return;
  }
  QString showAgainKey = messageFromRobot(key);
  if (!showAgainKey.isEmpty() && !showAgainKey.startsWith(QLatin1Char('/')))
    showAgainKey.prepend(QLatin1Char('/'));
  postShowMessage(int(id), messageFromRobot(title), messageFromRobot(message), icon,
                  messageFromRobot(buttons[0]), messageFromRobot(buttons[1]),
                  messageFromRobot(buttons[2]), defaultButton, escapeButton, showAgainKey);
}

void KxQClientMessageMgr::handlePopupClose(KxNetPacket *packet)
{
  if (!KXQ_ASSERT_TEXT(packet != nullptr, "packet != NULL", UNIT))
    return;
  const unsigned int id = packet->bufToUByte4();
  KxQPacketText reason;
  reason.read(packet);
  if (!packet->isValid())
  {
    KxLog::log(KxLog::Normal, "%sKxQClientMessageMgr::handlePopupClose() short close dropped",
               KxQ::robotName(robotId()));
    return;
  }
  postCloseMessage(int(id), messageFromRobot(reason));
}

void KxQClientMessageMgr::handleMOTD(KxNetPacket *packet)
{
  if (!KXQ_ASSERT_TEXT(packet != nullptr, "packet != NULL", UNIT))
    return;
  KxQPacketText text;
  text.read(packet);
  const qint64 robotLastUpdated = packet->bufToUByte4();
  const qint64 robotNow = packet->bufToUByte4();
  if (!packet->isValid())
  {
    KxLog::log(KxLog::Normal, "%sKxQClientMessageMgr::handleMOTD() short reply dropped",
               KxQ::robotName(robotId()));
    return;
  }
  // The robot's clock may differ from ours: only its difference counts.
  const QDateTime lastUpdated = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() +
                                                              robotLastUpdated - robotNow);
  QString message = messageFromRobot(text);
  if (message.trimmed().isEmpty())
    message = QString("");
  setMessageOfTheDay(message, lastUpdated);
}

void KxQClientMessageMgr::handleMOTDUpdated(KxNetPacket *)
{
  if (myClient != nullptr)
    myClient->requestOnce("getMOTD");
}

void KxQClientMessageMgr::sendButtonClicked(int id, int button)
{
  if (myClient == nullptr)
    return;
  KxNetPacket packet(KxNetPacket::sizeFor(4 + 1));
  packet.uByte4ToBuf(unsigned(id));
  packet.uByteToBuf(static_cast<unsigned char>(button));
  myClient->requestOnce("popupClicked", &packet);
}
