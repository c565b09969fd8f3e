#include "base/KxSignalHandler.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "base/KxLog.h"

namespace
{
typedef std::vector<KxFunctor1<int> *> HandlerList;

// Made on first use and never destroyed: a signal may come during exit.
struct SignalState
{
  std::mutex listMutex;
  std::list<KxFunctor1<int> *> handlers;
  // What delivery walks: an unchanging copy of the list, swapped on every
  // change, so a signal handler can read it without a lock. Old copies are
  // kept, since a delivery may still be reading one.
  std::atomic<const HandlerList *> current{nullptr};
  std::vector<std::unique_ptr<HandlerList>> copies;

  std::mutex nameMutex;
  std::map<int, std::string> names;

  std::mutex setMutex;
  sigset_t handled;

  std::mutex taskMutex;
  KxSignalHandler *task = nullptr;

  // While the handler thread runs, the signal handler only writes the
  // signal number into this pipe and the thread calls the list.
  int pipeRead = -1;
  int pipeWrite = -1;
  std::atomic<bool> threadActive{false};

  SignalState()
  {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0)
    {
      pipeRead = fds[0];
      pipeWrite = fds[1];
    }
    sigemptyset(&handled);
    const std::pair<int, const char *> table[] = {
        {1, "SIGHUP"},   {2, "SIGINT"},    {3, "SIGQUIT"},  {4, "SIGILL"},   {5, "SIGTRAP"},
        {6, "SIGABRT"},  {7, "SIGBUS"},    {8, "SIGFPE"},   {9, "SIGKILL"},  {10, "SIGUSR1"},
        {11, "SIGSEGV"}, {12, "SIGUSR2"},  {13, "SIGPIPE"}, {14, "SIGALRM"}, {15, "SIGTERM"},
        {17, "SIGCHLD"}, {18, "SIGCONT"},  {19, "SIGSTOP"}, {20, "SIGTSTP"}, {21, "SIGTTIN"},
        {22, "SIGTTOU"}, {23, "SIGURG"},   {24, "SIGXCPU"}, {25, "SIGXFSZ"}, {26, "SIGVTALRM"},
        {27, "SIGPROF"}, {28, "SIGWINCH"}, {29, "SIGIO"},   {30, "SIGPWR"}};
    for (const auto &entry : table)
      names[entry.first] = entry.second;
  }

  // Caller holds listMutex.
  void publish()
  {
    copies.emplace_back(new HandlerList(handlers.begin(), handlers.end()));
    current.store(copies.back().get());
  }
};

SignalState &signalState()
{
  static SignalState *s = new SignalState;
  return *s;
}

// Sets what the process does on sig; what sigaction returns.
int setDisposition(int sig, void (*handler)(int), int flags = 0)
{
  struct sigaction action;
  std::memset(&action, 0, sizeof(action));
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  return sigaction(sig, &action, nullptr);
}

void ignoreSigPipe()
{
  setDisposition(SIGPIPE, SIG_IGN);
}
void ignoreSigXfsz()
{
  setDisposition(SIGXFSZ, SIG_IGN);
}

extern "C" void kxSignalCallback(int sig)
{
  int savedErrno = errno;
  SignalState &s = signalState();
  unsigned char byte = static_cast<unsigned char>(sig);
  if (s.threadActive.load() && byte != 0 && s.pipeWrite >= 0)
  {
    ssize_t written = write(s.pipeWrite, &byte, 1);
    (void)written; // a full pipe drops the signal rather than block here
  }
  else
  {
    KxSignalHandler::deliver(sig);
  }
  errno = savedErrno;
}

const int WAIT_MSEC = 500;
} // namespace

KxSignalHandler::KxSignalHandler() : KxASyncTask() {}

KxSignalHandler::~KxSignalHandler()
{
  stopAndJoin("~KxSignalHandler");
  SignalState &s = signalState();
  std::lock_guard<std::mutex> lock(s.taskMutex);
  if (s.task == this)
    s.task = nullptr;
}

void KxSignalHandler::addHandler(KxFunctor1<int> *functor, int position)
{
  SignalState &s = signalState();
  if (position != 1 && position != 2)
  {
    KxLog::log(KxLog::Terse, "KxSignalHandler::addHandler: Invalid position.");
    return;
  }
  std::lock_guard<std::mutex> lock(s.listMutex);
  if (position == 1)
    s.handlers.push_front(functor);
  else
    s.handlers.push_back(functor);
  s.publish();
}

void KxSignalHandler::remHandler(KxFunctor1<int> *functor)
{
  SignalState &s = signalState();
  std::lock_guard<std::mutex> lock(s.listMutex);
  s.handlers.remove(functor);
  s.publish();
}

KxSignalHandler *KxSignalHandler::instance()
{
  SignalState &s = signalState();
  std::lock_guard<std::mutex> lock(s.taskMutex);
  if (s.task == nullptr)
  {
    ignoreWriteSignals();
    s.task = new KxSignalHandler;
    s.task->setThreadName("KxSignalHandler");
  }
  return s.task;
}

void KxSignalHandler::startThread()
{
  KxSignalHandler *handler = instance();
  SignalState &s = signalState();
  if (s.pipeRead < 0)
  {
    handler->create(false, true);
    return;
  }
  // Hand signals to the thread from now on; they wait in the pipe until it
  // reads them.
  bool wasActive = s.threadActive.exchange(true);
  if (handler->create(false, true) != 0)
    s.threadActive = wasActive;
}

void KxSignalHandler::ignoreWriteSignals()
{
  ignoreSigPipe();
  ignoreSigXfsz();
}

const char *KxSignalHandler::signalName(int sig)
{
  SignalState &s = signalState();
  std::lock_guard<std::mutex> lock(s.nameMutex);
  // Unknown numbers gain an empty entry; the texts of a map stay put.
  return s.names[sig].c_str();
}

void KxSignalHandler::handle(int sig)
{
  if (sig == SIGPIPE)
  {
    ignoreSigPipe();
    return;
  }
  SignalState &s = signalState();
  {
    std::lock_guard<std::mutex> lock(s.setMutex);
    sigaddset(&s.handled, sig);
  }
  if (setDisposition(sig, kxSignalCallback, SA_RESTART) != 0)
    KxLog::logWithOsError(KxLog::Terse, "KxSignalHandler::handle: Could not handle signal %d", sig);
}

void KxSignalHandler::unhandle(int sig)
{
  if (sig == SIGPIPE)
    return;
  SignalState &s = signalState();
  {
    std::lock_guard<std::mutex> lock(s.setMutex);
    sigdelset(&s.handled, sig);
  }
  setDisposition(sig, SIG_DFL);
}

void KxSignalHandler::block(int sig)
{
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void KxSignalHandler::unblock(int sig)
{
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

void KxSignalHandler::blockCommonThreaded()
{
  SignalState &s = signalState();
  sigset_t set;
  {
    std::lock_guard<std::mutex> lock(s.setMutex);
    set = s.handled;
  }
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void KxSignalHandler::createHandlerNonThreaded() {}

void KxSignalHandler::createHandlerThreaded()
{
  startThread();
}

void KxSignalHandler::deliver(int sig)
{
  const HandlerList *handlers = signalState().current.load();
  if (handlers == nullptr)
    return;
  for (KxFunctor1<int> *functor : *handlers)
    if (functor != nullptr)
      functor->invoke(sig);
}

void KxSignalHandler::stopRunning()
{
  KxASyncTask::stopRunning();
  // Wake the thread; a zero byte is no signal.
  SignalState &s = signalState();
  if (s.pipeWrite >= 0)
  {
    unsigned char zero = 0;
    ssize_t written = write(s.pipeWrite, &zero, 1);
    (void)written;
  }
}

void *KxSignalHandler::runThread(void * /*arg*/)
{
  threadStarted();
  SignalState &s = signalState();
  if (s.pipeRead < 0)
    KxLog::log(KxLog::Terse, "KxSignalHandler::runThread: No signal pipe, signals are handled "
                             "where they arrive");
  while (getRunning() && s.pipeRead >= 0)
  {
    pollfd pfd;
    pfd.fd = s.pipeRead;
    pfd.events = POLLIN;
    pfd.revents = 0;
    if (poll(&pfd, 1, WAIT_MSEC) <= 0)
      continue;
    unsigned char buf[64];
    ssize_t n = read(s.pipeRead, buf, sizeof(buf));
    for (ssize_t i = 0; i < n; ++i)
      if (buf[i] != 0)
        deliver(buf[i]);
  }
  s.threadActive = false;
  threadFinished();
  return nullptr;
}
