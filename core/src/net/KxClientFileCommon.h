#ifndef KXCLIENTFILECOMMON_H
#define KXCLIENTFILECOMMON_H

// Helpers shared by the robot file clients (not a public header).

#include <list>
#include <string>

#include "base/KxFunctor.h"
#include "base/KxLog.h"
#include "base/KxMutex.h"
#include "net/KxNetPacket.h"
#include "KxNetSupport.h"

namespace KxClientFile
{
/// Time without a reply after which a transfer gives up.
const int DEFAULT_TIMEOUT_MSEC = 31000;

/// Robot-side path: directory (with a backslash appended unless it ends in
/// a separator), then the file name; every '/' becomes '\\'.
inline std::string buildServerPath(const char *directory, const char *fileName)
{
  std::string path = directory != nullptr ? directory : "";
  if (!path.empty() && path.back() != '/' && path.back() != '\\')
    path += '\\';
  path += fileName != nullptr ? fileName : "";
  for (char &c : path)
    if (c == '/')
      c = '\\';
  return path;
}

using KxNetSupport::remaining;

inline bool addCallback(std::list<KxFunctor1<int> *> &list, KxMutex &mutex,
                        KxFunctor1<int> *functor, int position, const char *errorText)
{
  if (position != 1 && position != 2)
  {
    KxLog::log(KxLog::Terse, "%s", errorText);
    return false;
  }
  mutex.lock();
  if (position == 1)
    list.push_front(functor);
  else
    list.push_back(functor);
  mutex.unlock();
  return true;
}

inline void remCallback(std::list<KxFunctor1<int> *> &list, KxMutex &mutex,
                        KxFunctor1<int> *functor)
{
  mutex.lock();
  for (auto it = list.begin(); it != list.end(); ++it)
    if (*it == functor)
    {
      list.erase(it);
      break;
    }
  mutex.unlock();
}

/// Calls every callback with the code under the callback lock only.
inline void report(std::list<KxFunctor1<int> *> &list, KxMutex &mutex, int code)
{
  mutex.lock();
  std::list<KxFunctor1<int> *> copy = list;
  for (KxFunctor1<int> *functor : copy)
    if (functor != nullptr)
      functor->invoke(code);
  mutex.unlock();
}
} // namespace KxClientFile

#endif
