// Collects log lines in memory so tests can check the messages.
#ifndef CONFIG_LOG_CAPTURE_H
#define CONFIG_LOG_CAPTURE_H

#include "base/KxFunctor.h"
#include "base/KxLog.h"

#include <mutex>
#include <string>
#include <vector>

class ConfigLogCapture
{
public:
  ConfigLogCapture() : myFunctor(&ConfigLogCapture::take)
  {
    clear();
    KxLog::init(KxLog::Functor, KxLog::Verbose, "", false, false, false, &myFunctor);
  }
  ~ConfigLogCapture() { KxLog::init(KxLog::None, KxLog::Normal, "", false, false, false); }

  static void clear()
  {
    std::lock_guard<std::mutex> l(mutex());
    lines().clear();
  }
  static bool contains(const std::string &text)
  {
    std::lock_guard<std::mutex> l(mutex());
    for (const std::string &s : lines())
      if (s.find(text) != std::string::npos)
        return true;
    return false;
  }
  static int count(const std::string &text)
  {
    std::lock_guard<std::mutex> l(mutex());
    int n = 0;
    for (const std::string &s : lines())
      if (s.find(text) != std::string::npos)
        ++n;
    return n;
  }

private:
  static void take(const char *line)
  {
    std::lock_guard<std::mutex> l(mutex());
    lines().push_back(line ? line : "");
  }
  static std::mutex &mutex()
  {
    static std::mutex m;
    return m;
  }
  static std::vector<std::string> &lines()
  {
    static std::vector<std::string> v;
    return v;
  }
  KxGlobalFunctor1<const char *> myFunctor;
};

#endif
