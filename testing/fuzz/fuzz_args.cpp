// Argument text: splitting with every flag, the typed readers, quoted
// arguments compressed, and the argument parser on top.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "config/KxArgumentBuilder.h"
#include "config/KxArgumentParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  fwfuzz::quietLog();
  if (size < 1)
    return 0;
  const int flags = data[0];
  const std::string text(reinterpret_cast<const char *>(data + 1), size - 1);
  KxArgumentBuilder builder(512, (flags & 1) ? ':' : '\0', (flags & 2) != 0, (flags & 4) != 0);
  builder.setQuiet(true);
  builder.addPlain(text.c_str());
  for (size_t i = 0; i < builder.getArgc(); ++i)
  {
    bool ok = false;
    builder.getArgInt(i, &ok);
    builder.getArgInt(i, &ok, false, false);
    builder.getArgLongLong(i, &ok);
    builder.getArgDouble(i, &ok);
    builder.getArgBool(i, &ok);
    builder.isArgInt(i);
  }
  if (builder.getArgv()[builder.getArgc()] != nullptr)
    __builtin_trap(); // the argument array always ends in null
  KxArgumentBuilder copy(builder);
  copy.compressQuoted((flags & 8) != 0);
  if (copy.getArgc() > 0)
    copy.removeArg(flags % copy.getArgc(), (flags & 16) != 0);
  KxArgumentParser parser(&copy);
  for (size_t i = 0; i < parser.getArgc(); ++i)
    parser.getArg(i);
  if (parser.getArgc() > 0)
    parser.removeArg(0);
  return 0;
}
