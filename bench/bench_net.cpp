// Packets per second through receive -> dispatch for ten robot connections
// on loopback, all serviced in turn by one thread. The peer is a minimal
// server kept in this file: it logs every client in (TCP only) and then
// streams packets of one data name.
//
// And the time a request takes to be answered when it follows a packet the
// robot does not answer, with the client's TCP socket as it is (no delay)
// and with Nagle's delay switched back on, for comparison.
#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <netinet/tcp.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/KxFunctor.h"
#include "base/KxLog.h"
#include "net/KxClientBase.h"
#include "net/KxNetPacket.h"
#include "fwtesting/ClientSession.h"
#include "fwtesting/RobotServer.h"

namespace
{
using Bytes = std::vector<uint8_t>;
const int CONNECTIONS = 10;
const uint16_t DATA_COMMAND = 300;

Bytes frame(uint16_t command, const Bytes &body)
{
  Bytes out;
  out.reserve(body.size() + 8);
  out.push_back(0x0F);
  out.push_back(0x0C);
  out.push_back(0);
  out.push_back(0);
  out.push_back(static_cast<uint8_t>(command & 0xff));
  out.push_back(static_cast<uint8_t>(command >> 8));
  out.insert(out.end(), body.begin(), body.end());
  size_t total = out.size() + 2;
  out[2] = static_cast<uint8_t>(total & 0xff);
  out[3] = static_cast<uint8_t>(total >> 8);
  uint16_t sum = 0;
  long n = static_cast<long>(out.size()) - 2;
  size_t i = 3;
  for (; n > 3; n -= 2, i += 2)
    sum = static_cast<uint16_t>(sum + ((out[i] << 8) | out[i + 1]));
  if (n > 0)
    sum = static_cast<uint16_t>(sum ^ out[i]);
  out.push_back(static_cast<uint8_t>(sum >> 8));
  out.push_back(static_cast<uint8_t>(sum & 0xff));
  return out;
}

void str(Bytes &b, const std::string &s)
{
  b.insert(b.end(), s.begin(), s.end());
  b.push_back(0);
}

void sendAll(int fd, const Bytes &bytes)
{
  size_t sent = 0;
  while (sent < bytes.size())
  {
    ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0)
      return;
    sent += static_cast<size_t>(n);
  }
}

class MiniServer
{
public:
  MiniServer()
  {
    myListen = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sin{};
    sin.sin_family = AF_INET;
    sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(myListen, reinterpret_cast<sockaddr *>(&sin), sizeof(sin));
    ::listen(myListen, CONNECTIONS);
    socklen_t len = sizeof(sin);
    getsockname(myListen, reinterpret_cast<sockaddr *>(&sin), &len);
    myPort = ntohs(sin.sin_port);
    myThread = std::thread(&MiniServer::run, this);
  }
  ~MiniServer()
  {
    myRunning = false;
    myThread.join();
    for (int fd : myFds)
      ::close(fd);
    ::close(myListen);
  }
  int port() const { return myPort; }
  std::vector<int> fds() const { return myFds; }

private:
  void run()
  {
    std::vector<bool> greeted;
    while (myRunning)
    {
      std::vector<pollfd> fds = {{myListen, POLLIN, 0}};
      for (int fd : myFds)
        fds.push_back({fd, POLLIN, 0});
      if (::poll(fds.data(), fds.size(), 20) <= 0)
        continue;
      if (fds[0].revents & POLLIN)
      {
        int fd = ::accept(myListen, nullptr, nullptr);
        Bytes intro;
        str(intro, "bench");
        intro.insert(intro.end(), {0, 0, 1, 0, 0, 0, 2, 0, 0, 0});
        str(intro, "challenge");
        str(intro, "");
        sendAll(fd, frame(2, intro));
        myFds.push_back(fd);
        greeted.push_back(false);
      }
      for (size_t i = 1; i < fds.size(); i++)
      {
        if (!(fds[i].revents & POLLIN))
          continue;
        char sink[4096];
        if (::recv(fds[i].fd, sink, sizeof(sink), 0) > 0 && !greeted[i - 1])
        {
          greeted[i - 1] = true;
          sendAll(fds[i].fd, frame(5, {}));
          Bytes list = {1, 0, static_cast<uint8_t>(DATA_COMMAND & 0xff),
                        static_cast<uint8_t>(DATA_COMMAND >> 8)};
          str(list, "stream");
          str(list, "bench data");
          sendAll(fds[i].fd, frame(129, list));
        }
      }
    }
  }

  int myListen = -1;
  int myPort = 0;
  std::atomic<bool> myRunning{true};
  std::vector<int> myFds;
  std::thread myThread;
};

struct Counter
{
  Counter() : functor(this, &Counter::handle) {}
  void handle(KxNetPacket *packet)
  {
    sum += packet->bufToUByte4();
    count++;
  }
  long count = 0;
  uint64_t sum = 0;
  KxFunctor1C<Counter, KxNetPacket *> functor;
};

void BM_ReceiveDispatch(benchmark::State &state)
{
  KxLog::init(KxLog::None, KxLog::Terse, "", false, false, false);
  const int perConnection = static_cast<int>(state.range(0));
  const int bodyBytes = static_cast<int>(state.range(1));
  MiniServer server;
  std::vector<std::unique_ptr<KxClientBase>> clients;
  Counter counter;
  for (int i = 0; i < CONNECTIONS; i++)
  {
    clients.emplace_back(new KxClientBase);
    if (!clients.back()->blockingConnect("127.0.0.1", server.port(), false, "", ""))
    {
      state.SkipWithError("connect failed");
      return;
    }
    clients.back()->addHandler("stream", &counter.functor);
  }
  std::vector<int> fds = server.fds();

  Bytes body(static_cast<size_t>(bodyBytes), 0x5A);
  body[0] = 1;
  Bytes one = frame(DATA_COMMAND, body);
  Bytes burst;
  for (int i = 0; i < perConnection; i++)
    burst.insert(burst.end(), one.begin(), one.end());

  for (auto _ : state)
  {
    long target = counter.count + static_cast<long>(perConnection) * CONNECTIONS;
    std::thread writer(
        [&]
        {
          for (int fd : fds)
            sendAll(fd, burst);
        });
    while (counter.count < target)
      for (auto &client : clients)
        client->loopOnce();
    writer.join();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * perConnection * CONNECTIONS);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * perConnection * CONNECTIONS *
                          static_cast<int64_t>(one.size()));
  benchmark::DoNotOptimize(counter.sum);
}
BENCHMARK(BM_ReceiveDispatch)->Args({1000, 16})->Args({200, 1024})->UseRealTime();

// Exposes the TCP socket, to switch Nagle's delay back on.
class ClientWithSocket : public KxClientBase
{
public:
  int tcpFd() { return myTcpSocket.getFD(); }
};

void BM_RequestAfterUnansweredPacket(benchmark::State &state)
{
  KxLog::init(KxLog::None, KxLog::Terse, "", false, false, false);
  fwtest::RobotServer server;
  server.addData("silent");
  server.addData("ping");
  server.onRequest("silent",
                   [](const fwtest::RobotServer::Request &, fwtest::Bytes &) { return false; });
  server.onRequest("ping",
                   [](const fwtest::RobotServer::Request &, fwtest::Bytes &reply)
                   {
                     reply = fwtest::BodyWriter().u8(1);
                     return true;
                   });
  ClientWithSocket client;
  if (!fwtest::startSession(server, client))
  {
    state.SkipWithError("connect failed");
    return;
  }
  int noDelay = static_cast<int>(state.range(0));
  ::setsockopt(client.tcpFd(), IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof(noDelay));
  std::atomic<long> answers{0};
  struct Answers
  {
    std::atomic<long> *count;
    void handle(KxNetPacket *) { ++*count; }
  } handler{&answers};
  KxFunctor1C<Answers, KxNetPacket *> functor(&handler, &Answers::handle);
  client.addHandler("ping", &functor);
  for (auto _ : state)
  {
    long before = answers;
    client.requestOnce("silent", nullptr, true);
    client.requestOnce("ping", nullptr, true);
    while (answers == before)
      std::this_thread::yield();
  }
  client.remHandler("ping", &functor);
  fwtest::endSession(server, client);
}
BENCHMARK(BM_RequestAfterUnansweredPacket)
    ->ArgName("noDelay")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
} // namespace

int main(int argc, char **argv)
{
  return fwbench::runBenchmarks(argc, argv);
}
