#include "map/KxMapId.h"

#include "net/KxBasePacket.h"

bool KxMapId::toPacket(KxBasePacket *packet) const
{
  if (packet == nullptr)
    return false;
  packet->strToBuf(getSourceName());
  packet->strToBuf(getFileName());
  packet->uByte4ToBuf(static_cast<uint32_t>(getChecksumLength()));
  if (getChecksumLength() > 0)
    packet->dataToBuf(reinterpret_cast<const char *>(getChecksum()),
                      static_cast<int>(getChecksumLength()));
  packet->uByte4ToBuf(static_cast<uint32_t>(getSize()));
  packet->byte4ToBuf(static_cast<int32_t>(getTimestamp()));
  return packet->isValid();
}
