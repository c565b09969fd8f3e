#include "config/KxArgumentParser.h"

#include "base/KxLog.h"
#include "config/KxArgumentBuilder.h"

#include <mutex>

namespace
{
std::mutex &sourcesMutex()
{
  static std::mutex m;
  return m;
}
std::vector<std::pair<std::string, bool>> &sources()
{
  static std::vector<std::pair<std::string, bool>> s;
  return s;
}
} // namespace

KxArgumentParser::KxArgumentParser(int *argc, char **argv) : myArgc(argc), myArgv(argv) {}

KxArgumentParser::KxArgumentParser(KxArgumentBuilder *builder)
    : myBuilder(builder), myUsingBuilder(builder != nullptr)
{
}

size_t KxArgumentParser::getArgc() const
{
  if (myUsingBuilder)
    return myBuilder->getArgc();
  if (myArgc == nullptr || *myArgc < 0)
    return 0;
  return static_cast<size_t>(*myArgc);
}

const char *KxArgumentParser::getArg(size_t index) const
{
  if (index >= getArgc())
    return nullptr;
  if (myUsingBuilder)
    return myBuilder->getArg(index);
  return myArgv[index];
}

void KxArgumentParser::removeArg(size_t index)
{
  size_t count = getArgc();
  if (index >= count)
  {
    KxLog::log(KxLog::Terse,
               "KxArgumentParser::removeArg: %d is greater than the number of "
               "arguments which is %d",
               static_cast<int>(index), static_cast<int>(count));
    return;
  }
  if (myUsingBuilder)
  {
    myBuilder->removeArg(index, false);
    return;
  }
  for (size_t i = index; i + 1 < count; ++i)
    myArgv[i] = myArgv[i + 1];
  --*myArgc;
}

void KxArgumentParser::registerArgumentFile(const char *fileName)
{
  std::lock_guard<std::mutex> lock(sourcesMutex());
  sources().emplace_back(fileName ? fileName : "", true);
}

void KxArgumentParser::registerArgumentVariable(const char *variableName)
{
  std::lock_guard<std::mutex> lock(sourcesMutex());
  sources().emplace_back(variableName ? variableName : "", false);
}

std::vector<std::pair<std::string, bool>> KxArgumentParser::getDefaultArgumentSources()
{
  std::lock_guard<std::mutex> lock(sourcesMutex());
  return sources();
}
