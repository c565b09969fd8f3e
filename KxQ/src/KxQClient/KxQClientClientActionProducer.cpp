#include "KxQClient/KxQClientClientActionProducer.h"

#include "KxQClient/KxQPacketText.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQRobot/KxQClientActionData.h"
#include "KxQRobot/KxQScreenshotSaver.h"

#include "base/KxLog.h"
#include "net/KxClientBase.h"
#include "net/KxNetPacket.h"

namespace
{
const char *UNIT = "KxQClient/KxQClientClientActionProducer";
const char *BEEP = "beep";
const char *SCREENSHOT = "requestClientScreenshot";
} // namespace

KxQClientClientActionProducer::KxQClientClientActionProducer(KxClientBase *client)
    : myClient(client), myClientActionData(nullptr),
      myBeepHandler(this, &KxQClientClientActionProducer::handleBeepPacket),
      myScreenshotHandler(this, &KxQClientClientActionProducer::handleScreenshotPacket)
{
  KXQ_ASSERT_TEXT(client != nullptr, "myClient != NULL", UNIT);
}

KxQClientClientActionProducer::~KxQClientClientActionProducer() = default;

void KxQClientClientActionProducer::startProduction(KxQClientActionData *clientActionData)
{
  if (!KXQ_ASSERT(clientActionData != NULL, UNIT) ||
      !KXQ_ASSERT_TEXT(myClientActionData.load() == nullptr, "myClientActionData == NULL", UNIT) ||
      myClient == nullptr)
    return;
  myClientActionData = clientActionData;
  markInitialized();
  if (myClient->dataExists(BEEP))
  {
    myClient->addHandler(BEEP, &myBeepHandler);
    myClient->request(BEEP, -1);
  }
  const bool isScreenshot = myClient->dataExists(SCREENSHOT);
  clientActionData->setScreenshotSupported(isScreenshot);
  if (isScreenshot)
  {
    myClient->addHandler(SCREENSHOT, &myScreenshotHandler);
    myClient->request(SCREENSHOT, -1);
  }
  clientActionData->setInitialized(true);
}

void KxQClientClientActionProducer::stopProduction()
{
  if (myClient == nullptr)
    return;
  if (myClient->dataExists(BEEP))
    myClient->remHandler(BEEP, &myBeepHandler);
  if (myClient->dataExists(SCREENSHOT))
    myClient->remHandler(SCREENSHOT, &myScreenshotHandler);
  KxQClientActionData *data = myClientActionData.exchange(nullptr);
  if (data != nullptr)
    data->clearProducer();
}

void KxQClientClientActionProducer::handleBeepPacket(KxNetPacket *)
{
  KxQClientActionData *data = myClientActionData;
  if (data == nullptr)
    return;
  KxLog::log(KxLog::Verbose, "%sBeep", KxQ::robotName(data->robotId()));
  data->beep();
}

void KxQClientClientActionProducer::handleScreenshotPacket(KxNetPacket *packet)
{
  KxQClientActionData *data = myClientActionData;
  if (data == nullptr || packet == nullptr)
    return;
  KxQPacketText text;
  const QString fileName = QString::fromUtf8(text.read(packet));
  int id = 0;
  if (packet->isValid() && packet->getDataReadLength() < packet->getDataLength())
  {
    const quint16 value = quint16(packet->bufToByte2());
    if (packet->isValid() && value <= 1)
      id = value;
  }
  const QByteArray name = fileName.toUtf8();
  // The server names a file, never a place: anything but a plain name
  // could write outside the screenshot folder.
  if (!packet->isValid() || !KxQScreenshotSaver::isPlainFileName(fileName))
  {
    KxLog::log(KxLog::Normal, "%sScreenshot to \"%s\" refused: not a plain file name",
               KxQ::robotName(data->robotId()), name.constData());
    return;
  }
  KxLog::log(KxLog::Verbose, "%sScreenshot (%i) to %s", KxQ::robotName(data->robotId()), id,
             name.constData());
  data->requestScreenshot(fileName, id);
}
