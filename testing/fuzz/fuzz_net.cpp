// Feeds arbitrary bytes to the packet readers and to the TCP and UDP
// receive paths over real loopback sockets.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "base/KxFunctor.h"
#include "base/KxLog.h"
#include "net/KxNetPacket.h"
#include "net/KxNetPacketReceiverTcp.h"
#include "net/KxNetPacketReceiverUdp.h"
#include "net/KxSocket.h"

namespace
{
/// Reads every field of a delivered packet the way a handler would.
struct Consumer
{
  Consumer() : tcp(this, &Consumer::onTcp), udp(this, &Consumer::onUdp) {}
  void onTcp(KxNetPacket *packet) { drain(packet); }
  void onUdp(KxNetPacket *packet, sockaddr_in *) { drain(packet); }
  static void drain(KxNetPacket *packet)
  {
    char text[16];
    while (packet->isValid() && packet->getReadLength() < packet->getLength())
    {
      packet->bufToStr(text, sizeof(text));
      packet->bufToUByte4();
      packet->bufToDouble();
    }
  }
  KxFunctor1C<Consumer, KxNetPacket *> tcp;
  KxFunctor2C<Consumer, KxNetPacket *, sockaddr_in *> udp;
};

struct Loopback
{
  Loopback()
  {
    KxLog::init(KxLog::None, KxLog::Terse, "", false, false, false);
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sin{};
    sin.sin_family = AF_INET;
    sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener, reinterpret_cast<sockaddr *>(&sin), sizeof(sin));
    ::listen(listener, 1);
    socklen_t len = sizeof(sin);
    getsockname(listener, reinterpret_cast<sockaddr *>(&sin), &len);
    tcpClient.connect("127.0.0.1", ntohs(sin.sin_port), KxSocket::TCP);
    tcpClient.setNonBlock();
    tcpPeer = ::accept(listener, nullptr, nullptr);
    ::close(listener);

    udpSocket.create(KxSocket::UDP);
    udpSocket.bindFirstFreePort(30000, "127.0.0.1");
    udpSocket.setNonBlock();
    udpPeer = ::socket(AF_INET, SOCK_DGRAM, 0);
  }
  KxSocket tcpClient;
  int tcpPeer = -1;
  KxSocket udpSocket;
  int udpPeer = -1;
};

void fuzzReaders(const uint8_t *data, size_t size)
{
  if (size < 1)
    return;
  KxNetPacket packet(0);
  std::unique_ptr<char[]> copy(new char[size]);
  std::memcpy(copy.get(), data, size);
  packet.setBuf(copy.get(), static_cast<uint16_t>(size > 0xffff ? 0xffff : size));
  packet.setLength(packet.getMaxLength());
  packet.verifyCheckSum();
  packet.resetRead();
  char small[5];
  char out[64];
  for (size_t i = 0; i < size && i < 256; i++)
  {
    switch (data[i] % 9)
    {
    case 0:
      packet.bufToByte();
      break;
    case 1:
      packet.bufToUByte2();
      break;
    case 2:
      packet.bufToByte4();
      break;
    case 3:
      packet.bufToUByte8();
      break;
    case 4:
      packet.bufToStr(small, sizeof(small));
      break;
    case 5:
      packet.bufToDouble();
      break;
    case 6:
      packet.bufToData(out, data[i] % 64);
      break;
    case 7:
      packet.resetValid();
      break;
    case 8:
      packet.setReadIndex(data[i]);
      break;
    }
  }
}

void fuzzTcp(Loopback &net, const uint8_t *data, size_t size)
{
  Consumer consumer;
  auto receiver = std::make_unique<KxNetPacketReceiverTcp>();
  receiver->setSocket(&net.tcpClient);
  receiver->setProcessPacketCB(&consumer.tcp);
  receiver->setQuiet(true);
  size_t sent = 0;
  while (sent < size)
  {
    size_t chunk = size - sent > 32768 ? 32768 : size - sent;
    ssize_t n = ::send(net.tcpPeer, data + sent, chunk, MSG_NOSIGNAL);
    if (n <= 0)
      break;
    sent += static_cast<size_t>(n);
    receiver->readData();
  }
  receiver->readData();
  // Whatever is left of a half packet is drained for the next input.
  char sink[4096];
  while (net.tcpClient.read(sink, sizeof(sink), 0) > 0)
  {
  }
}

void fuzzUdp(Loopback &net, const uint8_t *data, size_t size)
{
  Consumer consumer;
  auto receiver = std::make_unique<KxNetPacketReceiverUdp>();
  receiver->setSocket(&net.udpSocket);
  receiver->setProcessPacketCB(&consumer.udp);
  sockaddr_in to = *net.udpSocket.getSockAddrIn();
  ::sendto(net.udpPeer, data, size > 60000 ? 60000 : size, 0, reinterpret_cast<sockaddr *>(&to),
           sizeof(to));
  receiver->receivePacket();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static Loopback net;
  if (size < 1)
    return 0;
  switch (data[0] % 3)
  {
  case 0:
    fuzzReaders(data + 1, size - 1);
    break;
  case 1:
    fuzzTcp(net, data + 1, size - 1);
    break;
  case 2:
    fuzzUdp(net, data + 1, size - 1);
    break;
  }
  return 0;
}
