#include "startup/Kestrix.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <strings.h>
#include <unistd.h>

#include "base/KxFunctorList.h"
#include "base/KxLog.h"
#include "base/KxMutex.h"
#include "base/KxSignalHandler.h"
#include "base/KxThread.h"
#include "base/KxUtil.h"
#include "config/KxArgumentParser.h"
#include "devices/KxDeviceCreators.h"
#include "devices/KxSystemStatus.h"
#include "net/KxSocket.h"

namespace
{

struct NoCaseLess
{
  bool operator()(const std::string &a, const std::string &b) const
  {
    return strcasecmp(a.c_str(), b.c_str()) < 0;
  }
};

// Creator statics: one functor per kind of device connection.
KxGlobalRetFunctor3<KxDeviceConnection *, const char *, const char *, const char *>
    ourSerialCreator(&KxDeviceCreators::makeSerialConnection);
KxGlobalRetFunctor3<KxDeviceConnection *, const char *, const char *, const char *>
    ourSerial422Creator(&KxDeviceCreators::makeSerial422Connection);
KxGlobalRetFunctor3<KxDeviceConnection *, const char *, const char *, const char *>
    ourTcpCreator(&KxDeviceCreators::makeTcpConnection);

// Library statics.
std::map<std::string, Kestrix::DeviceConnectionCreator *, NoCaseLess> ourCreators;
std::string ourInstallDirectory;
// Exit callbacks: one list per position. A list, once made, stays (empty
// when its callbacks are removed), so that a callback may add or remove
// callbacks while exit walks the positions.
std::map<int, KxFunctorList<KxFunctor>> ourExitCallbacks;
KxMutex ourExitCallbacksMutex;
KxFunctorList<KxFunctor> ourInitCallbacks;
KxMutex ourShuttingDownMutex;
KxGlobalFunctor1<int> ourSignalCB(&Kestrix::onSignal, 0);
KxFunctorList<KxFunctor> ourUninitCallbacks;

bool ourInitialised = false;
bool ourRunning = false;
bool ourShuttingDown = false;
bool ourExiting = false;
bool ourExitOnSignal = true;
Kestrix::SignalHandlingMethod ourMethod = Kestrix::SIGHANDLE_NONE;
int ourExitLogLevel = KxLog::Verbose;
// The thread object registered for the thread that ran init.
KxThread *ourMainThread = nullptr;

} // namespace

void Kestrix::init(SignalHandlingMethod method, bool initSockets, bool exitOnSignal)
{
  ourShuttingDownMutex.setLogName("Kestrix::ourShuttingDownMutex");
  ourExitCallbacksMutex.setLogName("Kestrix::ourExitCallbacksMutex");
  if (ourInitialised)
    return;

  // A lost peer or a write past the file-size limit fails the write; it
  // never ends the process.
  KxSignalHandler::ignoreWriteSignals();

  {
    std::lock_guard<KxMutex> guard(ourShuttingDownMutex);
    ourRunning = true;
  }
  KxThread::init();
  ourMainThread = KxThread::self();

  const char *override = getenv("KESTRIX_SIGHANDLE_METHOD");
  if (override != nullptr)
  {
    KxLog::log(KxLog::Terse,
               "Overriding signal handler method with %s from "
               "KESTRIX_SIGHANDLE_METHOD environment variable.",
               override);
    if (strcmp(override, "NONE") == 0)
      method = SIGHANDLE_NONE;
    else if (strcmp(override, "SINGLE") == 0)
      method = SIGHANDLE_SINGLE;
    else if (strcmp(override, "THREAD") == 0)
      method = SIGHANDLE_THREAD;
  }
  ourMethod = method;

  if (method != SIGHANDLE_NONE)
  {
    KxSignalHandler::addHandler(&ourSignalCB, 2);
    for (int sig : {1, 2, 3, 15, 13})
      KxSignalHandler::handle(sig);
    if (method == SIGHANDLE_THREAD)
      KxSignalHandler::createHandlerThreaded();
    else
      KxSignalHandler::createHandlerNonThreaded();
  }

  if (initSockets)
    KxSocket::init();

  if (ourInstallDirectory.empty())
  {
    const char *env = getenv("KESTRIX");
    if (env != nullptr)
      setInstallDirectory(env);
    else
    {
      // There is no registry here: these lookups find nothing, and the
      // environment variable is the way to name the directory.
      char buf[1024];
      buf[0] = '\0';
      const char *keys[] = {"SOFTWARE\\Zephyrtron\\Kestrix",
                            "SOFTWARE\\Halvetic Robotics\\Kestrix"};
      bool found = false;
      for (const char *key : keys)
        for (int root : {2, 3})
          if (!found)
            found = KxUtil::getStringFromRegistry(root, key, "Install Directory", buf, sizeof(buf));
      if (found && buf[0] != '\0')
        setInstallDirectory(buf);
      else
        KxLog::log(KxLog::Verbose, "NonCritical Error: KESTRIX could not find where it is "
                                   "located.");
    }
  }

  ourExitOnSignal = exitOnSignal;

  deviceConnectionAddCreator("serial", &ourSerialCreator);
  deviceConnectionAddCreator("serial422", &ourSerial422Creator);
  deviceConnectionAddCreator("tcp", &ourTcpCreator);

  // Read once at start; nothing uses the value yet.
  (void)KxSystemStatus::getUptime();

  ourInitialised = true;
  ourInitCallbacks.invoke();

  KxArgumentParser::registerArgumentFile("/etc/Kestrix.args");
  KxArgumentParser::registerArgumentVariable("KESTRIXARGS");
}

bool Kestrix::deviceConnectionAddCreator(const char *name, DeviceConnectionCreator *creator)
{
  std::string key = name != nullptr ? name : "";
  auto it = ourCreators.find(key);
  if (it != ourCreators.end())
  {
    KxLog::log(KxLog::Normal,
               "Kestrix::deviceConnectionAddCreator: There is already a "
               "deviceConnection creator for %s, replacing it",
               key.c_str());
    ourCreators.erase(it);
  }
  ourCreators.insert(std::make_pair(key, creator));
  return true;
}

KxDeviceConnection *Kestrix::deviceConnectionCreate(const char *type, const char *port,
                                                    const char *second, const char *logPrefix)
{
  auto it = ourCreators.find(type != nullptr ? type : "");
  if (it == ourCreators.end() || it->second == nullptr)
  {
    KxLog::log(KxLog::Normal,
               "Kestrix::deviceConnectionCreate: No deviceConnection creator "
               "for %s",
               type != nullptr ? type : "");
    return nullptr;
  }
  return it->second->invokeWithResult(port, second, logPrefix);
}

void Kestrix::setInstallDirectory(const char *directory)
{
  if (directory == nullptr)
    return;
  ourInstallDirectory = directory;
  if (ourInstallDirectory.empty() ||
      (ourInstallDirectory.back() != '/' && ourInstallDirectory.back() != '\\'))
    ourInstallDirectory += "/";
}

const char *Kestrix::getInstallDirectory()
{
  return ourInstallDirectory.c_str();
}

const char *Kestrix::identifier()
{
  return KxUtil::getLibraryIdentifier();
}

void Kestrix::exit()
{
  {
    std::lock_guard<KxMutex> guard(ourShuttingDownMutex);
    ourRunning = false;
    ourExiting = true;
  }

  // Held for the whole round: exits on two threads run one after the other.
  std::lock_guard<KxMutex> guard(ourExitCallbacksMutex);
  const KxLog::LogLevel level = static_cast<KxLog::LogLevel>(ourExitLogLevel);
  KxLog::log(level, "Kestrix::exit: Starting exit callbacks");
  for (auto it = ourExitCallbacks.rbegin(); it != ourExitCallbacks.rend(); ++it)
  {
    const int position = it->first;
    it->second.forEach(
        [level, position](KxFunctor *functor)
        {
          KxLog::log(level, "Kestrix::exit: Calling callback at position %d with name '%s'",
                     position, functor->getName());
          functor->invoke();
          KxLog::log(level, "Kestrix::exit: Called callback at position %d with name '%s'",
                     position, functor->getName());
        });
  }
  KxLog::log(level, "Kestrix::exit: Finished exit callbacks");
}

void Kestrix::shutdown()
{
  {
    std::lock_guard<KxMutex> guard(ourShuttingDownMutex);
    ourRunning = false;
    if (ourShuttingDown)
      return;
    ourShuttingDown = true;
  }

  KxThread::stopAll();
  KxThread::joinAll();
  ourUninitCallbacks.invoke();
  KxSocket::shutdown();
  // Shutdown may run on a library thread (the signal-handling thread): its
  // own object must outlive this call, so only the others are deleted.
  KxThread *self = KxThread::self();
  if (self != nullptr && self != ourMainThread)
    KxThread::removeThreadFromMap(self->getThreadId());
  KxThread::shutdown();
}

void Kestrix::onSignal(int sig)
{
  if (ourExitOnSignal)
  {
    KxLog::log(KxLog::Normal, "Kestrix: Received signal '%s'. Exiting.",
               KxSignalHandler::signalName(sig));
    bool wasExiting;
    {
      std::lock_guard<KxMutex> guard(ourShuttingDownMutex);
      ourRunning = false;
      wasExiting = ourExiting;
      ourExiting = true;
    }
    if (!wasExiting)
      Kestrix::exit();
    fflush(stdout);
    fflush(stderr);
    // Other library threads may still run: end the process without
    // running static destructors under them.
    _exit(0);
  }
  if (!getRunning())
    return;
  KxLog::log(KxLog::Normal, "Kestrix: Received signal '%s'. Shutting down.",
             KxSignalHandler::signalName(sig));
  Kestrix::shutdown();
}

void Kestrix::addExitCallback(KxFunctor *functor, int position)
{
  std::lock_guard<KxMutex> guard(ourExitCallbacksMutex);
  // The latest of one position runs first.
  ourExitCallbacks[position].add(functor, KxFunctorList<KxFunctor>::FIRST);
}

void Kestrix::remExitCallback(KxFunctor *functor)
{
  std::lock_guard<KxMutex> guard(ourExitCallbacksMutex);
  for (auto &entry : ourExitCallbacks)
    entry.second.remove(functor);
}

void Kestrix::addInitCallback(KxFunctor *functor)
{
  ourInitCallbacks.add(functor);
}

void Kestrix::addUninitCallback(KxFunctor *functor)
{
  ourUninitCallbacks.add(functor);
}

void Kestrix::remUninitCallback(KxFunctor *functor)
{
  ourUninitCallbacks.remove(functor);
}

bool Kestrix::isInitialised()
{
  return ourInitialised;
}

bool Kestrix::getRunning()
{
  std::lock_guard<KxMutex> guard(ourShuttingDownMutex);
  return ourRunning;
}

bool Kestrix::isShuttingDown()
{
  std::lock_guard<KxMutex> guard(ourShuttingDownMutex);
  return ourShuttingDown;
}

bool Kestrix::isExiting()
{
  std::lock_guard<KxMutex> guard(ourShuttingDownMutex);
  return ourExiting;
}

bool Kestrix::getExitOnSignal()
{
  return ourExitOnSignal;
}

Kestrix::SignalHandlingMethod Kestrix::getSignalHandlingMethod()
{
  return ourMethod;
}
