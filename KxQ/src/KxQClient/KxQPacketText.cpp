#include "KxQClient/KxQPacketText.h"

#include "net/KxNetPacket.h"

KxQPacketText::KxQPacketText() : myBuffer(1, '\0') {}

const char *KxQPacketText::read(KxNetPacket *packet)
{
  myBuffer[0] = '\0';
  if (packet == nullptr)
    return myBuffer.data();
  const int remaining = int(packet->getDataLength()) - int(packet->getDataReadLength());
  const size_t needed = size_t(remaining > 0 ? remaining : 0) + 1;
  if (myBuffer.size() < needed)
    myBuffer.resize(needed);
  packet->bufToStr(myBuffer.data(), int(needed));
  return myBuffer.data();
}

void KxQPacketText::clear()
{
  myBuffer[0] = '\0';
}
