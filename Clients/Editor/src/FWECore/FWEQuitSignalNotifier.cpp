#include "FWECore/FWEQuitSignalNotifier.h"

#include "base/KxSignalHandler.h"

#include <QSocketNotifier>
#include <QtDebug>

#include <atomic>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace
{
const int QUIT_SIGNALS[2] = {SIGTERM, SIGINT};

// The pipe the handler writes to; -1 while no notifier listens.
std::atomic<int> ourWriteFd{-1};

extern "C" void quitSignalHandler(int sig)
{
  const int savedErrno = errno;
  const int fd = ourWriteFd.load();
  if (fd >= 0)
  {
    const unsigned char byte = static_cast<unsigned char>(sig);
    // A full pipe already holds a request to quit.
    const ssize_t written = ::write(fd, &byte, 1);
    (void)written;
  }
  errno = savedErrno;
}
} // namespace

FWEQuitSignalNotifier::FWEQuitSignalNotifier(QObject *parent)
    : QObject(parent), myReadFd(-1), myWriteFd(-1), myNotifier(nullptr), myInstalledCount(0)
{
  std::memset(myPrevious, 0, sizeof(myPrevious));
  if (ourWriteFd.load() >= 0)
  {
    qDebug("FWEQuitSignalNotifier: another notifier has the quit signals");
    return;
  }
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
  {
    qDebug("FWEQuitSignalNotifier: no pipe for the quit signals: %s", std::strerror(errno));
    return;
  }
  myReadFd = fds[0];
  myWriteFd = fds[1];
  ourWriteFd.store(myWriteFd);
  for (int sig : QUIT_SIGNALS)
  {
    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_handler = quitSignalHandler;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls go on; the request waits in the pipe.
    action.sa_flags = SA_RESTART;
    if (::sigaction(sig, &action, &myPrevious[myInstalledCount]) != 0)
    {
      qDebug("FWEQuitSignalNotifier: cannot handle %s: %s", KxSignalHandler::signalName(sig),
             std::strerror(errno));
      restoreHandlers();
      return;
    }
    ++myInstalledCount;
  }
}

FWEQuitSignalNotifier::~FWEQuitSignalNotifier()
{
  restoreHandlers();
}

void FWEQuitSignalNotifier::restoreHandlers()
{
  for (int i = myInstalledCount - 1; i >= 0; --i)
    ::sigaction(QUIT_SIGNALS[i], &myPrevious[i], nullptr);
  myInstalledCount = 0;
  if (myWriteFd >= 0 && ourWriteFd.load() == myWriteFd)
    ourWriteFd.store(-1);
  delete myNotifier;
  myNotifier = nullptr;
  for (int *fd : {&myReadFd, &myWriteFd})
  {
    if (*fd >= 0)
      ::close(*fd);
    *fd = -1;
  }
}

bool FWEQuitSignalNotifier::isActive() const
{
  return myInstalledCount == int(sizeof(QUIT_SIGNALS) / sizeof(QUIT_SIGNALS[0]));
}

void FWEQuitSignalNotifier::listen()
{
  if (!isActive() || myNotifier != nullptr)
    return;
  myNotifier = new QSocketNotifier(myReadFd, QSocketNotifier::Read, this);
  connect(myNotifier, &QSocketNotifier::activated, this, &FWEQuitSignalNotifier::readSignals);
}

void FWEQuitSignalNotifier::readSignals()
{
  unsigned char bytes[16];
  ssize_t count;
  while ((count = ::read(myReadFd, bytes, sizeof(bytes))) > 0)
  {
    for (ssize_t i = 0; i < count; ++i)
    {
      qDebug("FWEQuitSignalNotifier received %s, quitting", KxSignalHandler::signalName(bytes[i]));
      emit quitRequested(bytes[i]);
    }
  }
}
