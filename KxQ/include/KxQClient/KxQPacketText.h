#ifndef KXQPACKETTEXT_H
#define KXQPACKETTEXT_H

#include <vector>

class KxNetPacket;

/// A reusable buffer for the texts of received packets. It reads a text
/// whole, however long, so nothing is cut at a fixed size; it grows to the
/// longest text seen and is not allocated again for every packet.
class KxQPacketText
{
public:
  KxQPacketText();

  /// Reads the next zero-terminated text of the packet; a text without its
  /// terminator leaves the packet invalid.
  const char *read(KxNetPacket *packet);
  const char *text() const { return myBuffer.data(); }
  void clear();

private:
  std::vector<char> myBuffer;
};

#endif // KXQPACKETTEXT_H
