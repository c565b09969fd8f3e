#ifndef KXCALLBACKLIST_H
#define KXCALLBACKLIST_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/KxFunctor.h"
#include "base/KxLog.h"
#include "base/KxMutex.h"

/// Functors called in order of priority (highest first; equal priorities in
/// the order they were added). The list points to its functors and never
/// deletes them. add, remove and invoke may be called from any thread; a
/// round of calls runs under the list's recursive lock, so a callback may
/// add or remove entries of the same list: the round walks the entries it
/// started with, skips those removed meanwhile and leaves added ones for
/// the next round.
template <class T>
class KxGenericCallbackList
{
public:
  explicit KxGenericCallbackList(const char *name = "", int logLevel = KxLog::Verbose,
                                 bool singleShot = false)
      : myLogLevel(logLevel), myName(name != nullptr ? name : ""), mySingleShot(singleShot),
        myLogging(true)
  {
    myDataMutex.setLogName("KxGenericCallbackList::" + myName + "::myDataMutex");
  }
  virtual ~KxGenericCallbackList() {}
  KxGenericCallbackList(const KxGenericCallbackList &) = delete;
  KxGenericCallbackList &operator=(const KxGenericCallbackList &) = delete;

  void setName(const char *name)
  {
    myDataMutex.lock();
    myName = (name != nullptr) ? name : "";
    myDataMutex.unlock();
  }
  std::string getName()
  {
    myDataMutex.lock();
    std::string name = myName;
    myDataMutex.unlock();
    return name;
  }
  void setLogging(bool logging)
  {
    myDataMutex.lock();
    myLogging = logging;
    myDataMutex.unlock();
  }
  void setSingleShot(bool singleShot)
  {
    myDataMutex.lock();
    mySingleShot = singleShot;
    myDataMutex.unlock();
  }

  /// Adds the functor after every entry of the same priority.
  void add(T functor, int priority)
  {
    myDataMutex.lock();
    myEntries.insert(std::make_pair(-priority, Entry{functor, ++mySerial}));
    myDataMutex.unlock();
  }
  /// Removes every entry of this functor.
  void remove(T functor)
  {
    myDataMutex.lock();
    for (auto it = myEntries.begin(); it != myEntries.end();)
    {
      if (it->second.functor == functor)
        it = myEntries.erase(it);
      else
        ++it;
    }
    myDataMutex.unlock();
  }
  size_t size()
  {
    myDataMutex.lock();
    size_t n = myEntries.size();
    myDataMutex.unlock();
    return n;
  }

  /// Calls every functor once, in order.
  void invoke()
  {
    myDataMutex.lock();
    invokeLocked();
    myDataMutex.unlock();
  }

  /// One round of calls; the caller holds the lock (getDataMutex).
  void invokeLocked()
  {
    if (myLogging)
      KxLog::log(static_cast<KxLog::LogLevel>(myLogLevel), "%s: Starting calls", myName.c_str());
    // Walk a copy so that callbacks may change the list.
    std::vector<std::pair<int, Entry>> round(myEntries.begin(), myEntries.end());
    for (const auto &item : round)
    {
      if (item.second.functor == nullptr || !contains(item.first, item.second.serial))
        continue;
      if (myLogging)
      {
        const char *fname = item.second.functor->getName();
        if (fname != nullptr && fname[0] != '\0')
          KxLog::log(static_cast<KxLog::LogLevel>(myLogLevel), "%s: Calling functor '%s' at %d",
                     myName.c_str(), fname, -item.first);
        else
          KxLog::log(static_cast<KxLog::LogLevel>(myLogLevel), "%s: Calling unnamed functor at %d",
                     myName.c_str(), -item.first);
      }
      item.second.functor->invoke();
    }
    if (myLogging)
      KxLog::log(static_cast<KxLog::LogLevel>(myLogLevel), "%s: Ended calls", myName.c_str());
    if (mySingleShot)
    {
      if (myLogging)
        KxLog::log(static_cast<KxLog::LogLevel>(myLogLevel), "%s: Clearing callbacks",
                   myName.c_str());
      // Entries added during the round stay for the next one.
      for (const auto &item : round)
        erase(item.first, item.second.serial);
    }
  }

  KxMutex &getDataMutex() { return myDataMutex; }

protected:
  struct Entry
  {
    T functor;
    uint64_t serial;
  };

  bool contains(int key, uint64_t serial) const
  {
    auto range = myEntries.equal_range(key);
    for (auto it = range.first; it != range.second; ++it)
      if (it->second.serial == serial)
        return true;
    return false;
  }
  void erase(int key, uint64_t serial)
  {
    auto range = myEntries.equal_range(key);
    for (auto it = range.first; it != range.second; ++it)
      if (it->second.serial == serial)
      {
        myEntries.erase(it);
        return;
      }
  }

  KxMutex myDataMutex;
  int myLogLevel;
  std::string myName;
  std::multimap<int, Entry> myEntries;
  bool mySingleShot;
  bool myLogging;
  uint64_t mySerial = 0;
};

typedef KxGenericCallbackList<KxFunctor *> KxCallbackList;

#endif // KXCALLBACKLIST_H
