// Configuration parameters read from packets: every reply layout of the
// configuration download, through the handlers a connection would call.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "config/KxConfig.h"
#include "config/KxConfigArg.h"
#include "net/KxClientArg.h"
#include "net/KxClientHandlerConfig.h"
#include "net/KxNetPacket.h"

namespace
{
const char *const REPLIES[] = {"getConfig",
                               "getConfigBySections",
                               "getConfigBySectionsV2",
                               "getConfigBySectionsV3",
                               "getConfigBySectionsV4",
                               "getConfigBySectionsV5",
                               "getConfigBySectionsV6",
                               "getConfigByParams",
                               "getConfigByParamsV7",
                               "getConfigDefaultsByParams",
                               "getConfigDefaultsByParamsV7",
                               "getConfigSectionFlags",
                               "getLastEditablePriority",
                               "setConfig",
                               "setConfigBySections",
                               "setConfigBySectionsV2",
                               "setConfigByParamsV2"};
const int REPLY_COUNT = static_cast<int>(sizeof(REPLIES) / sizeof(REPLIES[0]));

/// A packet holding the bytes as its body.
std::unique_ptr<KxNetPacket> packetOf(const uint8_t *data, size_t size)
{
  std::unique_ptr<KxNetPacket> packet(new KxNetPacket());
  size_t room = static_cast<size_t>(packet->getMaxLength()) - packet->getHeaderLength() -
                KxNetPacket::FOOTER_LENGTH;
  packet->dataToBuf(reinterpret_cast<const char *>(data),
                    static_cast<int>(size < room ? size : room));
  packet->finalizePacket();
  packet->resetRead();
  return packet;
}

/// The handler with a defaults download asked for, as after a request.
class Handler : public KxClientHandlerConfig
{
public:
  Handler(KxConfig *config, KxConfig *defaults)
      : KxClientHandlerConfig(nullptr, config, defaults, false, "fuzz")
  {
    myIsDefaultConfigResetRequested = true;
  }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  fwfuzz::quietLog();
  if (size < 2)
    return 0;
  const int choice = data[0];
  std::unique_ptr<KxNetPacket> packet = packetOf(data + 2, size - 2);
  if (choice < 16)
  {
    // The parameter readers themselves, in each layout version.
    KxClientArg reader((choice & 1) != 0, data[1] % 8, choice % 8, (choice & 8) != 0);
    if (choice & 4)
    {
      KxConfigArg *arg = nullptr;
      std::string parent, section, list;
      int children = 0, depth = 0;
      reader.createArgByParam(packet.get(), &arg, &parent, &children, &section, &list, &depth);
      delete arg;
    }
    else
    {
      KxConfigArg arg;
      std::string parent;
      reader.createArg(packet.get(), &arg, &parent);
    }
    return 0;
  }
  // A reply to the configuration handler; a second byte picks a second
  // reply, so that multi-packet downloads see a continuation.
  KxConfig config;
  KxConfig defaults;
  Handler handler(&config, &defaults);
  for (int reply : {choice % REPLY_COUNT, data[1] % REPLY_COUNT})
  {
    KxFunctor1<KxNetPacket *> *functor = handler.getHandler(REPLIES[reply]);
    if (functor != nullptr)
    {
      packet->resetRead();
      functor->invoke(packet.get());
    }
  }
  return 0;
}
