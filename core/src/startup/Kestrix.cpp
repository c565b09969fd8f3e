#include "startup/Kestrix.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>
#include <map>
#include <strings.h>
#include <unistd.h>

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
std::multimap<int, KxFunctor *> ourExitCallbacks;
KxMutex ourExitCallbacksMutex;
std::list<KxFunctor *> ourInitCallbacks;
KxMutex ourShuttingDownMutex;
KxGlobalFunctor1<int> ourSignalCB(&Kestrix::onSignal, 0);
std::list<KxFunctor *> ourUninitCallbacks;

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

  ourShuttingDownMutex.lock();
  ourRunning = true;
  ourShuttingDownMutex.unlock();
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
  for (KxFunctor *functor : ourInitCallbacks)
    if (functor != nullptr)
      functor->invoke();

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
  ourShuttingDownMutex.lock();
  ourRunning = false;
  ourExiting = true;
  ourShuttingDownMutex.unlock();

  ourExitCallbacksMutex.lock();
  KxLog::log((KxLog::LogLevel)ourExitLogLevel, "Kestrix::exit: Starting exit callbacks");
  for (auto it = ourExitCallbacks.rbegin(); it != ourExitCallbacks.rend(); ++it)
  {
    KxFunctor *functor = it->second;
    if (functor == nullptr)
      continue;
    KxLog::log((KxLog::LogLevel)ourExitLogLevel,
               "Kestrix::exit: Calling callback at position %d with name '%s'", it->first,
               functor->getName());
    functor->invoke();
    KxLog::log((KxLog::LogLevel)ourExitLogLevel,
               "Kestrix::exit: Called callback at position %d with name '%s'", it->first,
               functor->getName());
  }
  KxLog::log((KxLog::LogLevel)ourExitLogLevel, "Kestrix::exit: Finished exit callbacks");
  ourExitCallbacksMutex.unlock();
}

void Kestrix::shutdown()
{
  ourShuttingDownMutex.lock();
  ourRunning = false;
  if (ourShuttingDown)
  {
    ourShuttingDownMutex.unlock();
    return;
  }
  ourShuttingDown = true;
  ourShuttingDownMutex.unlock();

  KxThread::stopAll();
  KxThread::joinAll();
  for (KxFunctor *functor : ourUninitCallbacks)
    if (functor != nullptr)
      functor->invoke();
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
    ourShuttingDownMutex.lock();
    ourRunning = false;
    bool wasExiting = ourExiting;
    ourExiting = true;
    ourShuttingDownMutex.unlock();
    if (!wasExiting)
      Kestrix::exit();
    fflush(stdout);
    fflush(stderr);
    // Other library threads may still run: end the process without
    // running static destructors under them.
    _exit(0);
  }
  ourShuttingDownMutex.lock();
  bool running = ourRunning;
  ourShuttingDownMutex.unlock();
  if (!running)
    return;
  KxLog::log(KxLog::Normal, "Kestrix: Received signal '%s'. Shutting down.",
             KxSignalHandler::signalName(sig));
  Kestrix::shutdown();
}

void Kestrix::addExitCallback(KxFunctor *functor, int position)
{
  ourExitCallbacksMutex.lock();
  ourExitCallbacks.insert(std::make_pair(position, functor));
  ourExitCallbacksMutex.unlock();
}

void Kestrix::remExitCallback(KxFunctor *functor)
{
  ourExitCallbacksMutex.lock();
  for (auto it = ourExitCallbacks.begin(); it != ourExitCallbacks.end();)
    it = it->second == functor ? ourExitCallbacks.erase(it) : std::next(it);
  ourExitCallbacksMutex.unlock();
}

void Kestrix::addInitCallback(KxFunctor *functor)
{
  ourInitCallbacks.push_back(functor);
}

void Kestrix::addUninitCallback(KxFunctor *functor)
{
  ourUninitCallbacks.push_back(functor);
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
  ourShuttingDownMutex.lock();
  bool running = ourRunning;
  ourShuttingDownMutex.unlock();
  return running;
}

bool Kestrix::isShuttingDown()
{
  ourShuttingDownMutex.lock();
  bool value = ourShuttingDown;
  ourShuttingDownMutex.unlock();
  return value;
}

bool Kestrix::isExiting()
{
  ourShuttingDownMutex.lock();
  bool value = ourExiting;
  ourShuttingDownMutex.unlock();
  return value;
}

bool Kestrix::getExitOnSignal()
{
  return ourExitOnSignal;
}

Kestrix::SignalHandlingMethod Kestrix::getSignalHandlingMethod()
{
  return ourMethod;
}
