#ifndef KXNETPACKET_H
#define KXNETPACKET_H

#include <string>

#include "net/KxBasePacket.h"

/// Packet of the robot server protocol: sync bytes 0F 0C, total length and
/// command (both low byte first), the body, then a 16-bit checksum.
class KxNetPacket : public KxBasePacket
{
public:
  enum
  {
    HEADER_LENGTH = 6,
    FOOTER_LENGTH = 2,
    DEFAULT_BUFFER_SIZE = 32005,
    MAX_RECEIVE_LENGTH = 32000,
    MAX_SEND_LENGTH = 32000
  };
  enum Arrival
  {
    TCP = 0,
    UDP = 1
  };
  static const unsigned char SYNC1 = 0x0F;
  static const unsigned char SYNC2 = 0x0C;

  explicit KxNetPacket(uint16_t bufferSize = DEFAULT_BUFFER_SIZE);
  /// The buffer size of a packet that carries dataLength bytes after its
  /// header: a small request costs no packet-sized buffer, zeroed whole.
  static constexpr uint16_t sizeFor(int dataLength)
  {
    return static_cast<uint16_t>(HEADER_LENGTH + dataLength + FOOTER_LENGTH);
  }
  ~KxNetPacket() override;

  void empty() override;
  void finalizePacket() override;
  void resetRead() override;

  virtual void doubleToBuf(double val);
  virtual double bufToDouble();
  virtual void duplicatePacket(const KxNetPacket *other);
  using KxBasePacket::duplicatePacket;

  uint16_t getCommand() const { return myCommand; }
  void setCommand(uint16_t command) { myCommand = command; }
  void writeHeader();
  uint16_t calcCheckSum() const;
  bool verifyCheckSum() const;

  int getArrival() const { return myArrival; }
  void setArrival(int arrival) { myArrival = arrival; }
  bool isFooterAdded() const { return myAddedFooter; }
  const char *getLogLabel() const { return myLogLabel.c_str(); }
  void setLogLabel(const char *label) { myLogLabel = label ? label : ""; }

protected:
  int myArrival;
  bool myAddedFooter;
  std::string myLogLabel;
  uint16_t myCommand;
};

#endif
