#include "fwtesting/TestUtil.h"

#include "base/KxLog.h"

namespace fwtest
{
LogCapture::LogCapture()
    : myFunctor(this, &LogCapture::append), myOldType(KxLog::getType()),
      myOldLevel(KxLog::getLevel())
{
  KxLog::init(KxLog::Functor, KxLog::Verbose, "", false, false, false, &myFunctor);
}

LogCapture::~LogCapture()
{
  KxLog::init(static_cast<KxLog::LogType>(myOldType),
              static_cast<KxLog::LogLevel>(myOldLevel), "", false, false, false,
              nullptr);
}

void LogCapture::append(const char *line)
{
  std::lock_guard<std::mutex> lock(myMutex);
  myLines.emplace_back(line ? line : "");
}

std::vector<std::string> LogCapture::lines()
{
  std::lock_guard<std::mutex> lock(myMutex);
  return myLines;
}

size_t LogCapture::count(const std::string &text)
{
  std::lock_guard<std::mutex> lock(myMutex);
  size_t n = 0;
  for (const std::string &line : myLines)
    if (line.find(text) != std::string::npos)
      n++;
  return n;
}

bool LogCapture::waitFor(const std::string &text, int timeoutMs)
{
  return waitUntil([&] { return contains(text); }, timeoutMs);
}

void LogCapture::clear()
{
  std::lock_guard<std::mutex> lock(myMutex);
  myLines.clear();
}
} // namespace fwtest
