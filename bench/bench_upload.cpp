// Plain uploads to a fast robot on loopback: the robot-server fixture in
// this process, its file service keeping what comes and storing it in a
// temporary folder at the end. Each iteration is one upload, from the call
// to the robot's final code; right after it the floor sends the same bytes
// through a loopback socket to a thread that reads and drops them, and
// x_wire is the median ratio of the two.
#include "BenchSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "base/KxLog.h"
#include "net/KxClientBase.h"
#include "net/KxClientFileFromClient.h"
#include "fwtesting/ClientSession.h"
#include "fwtesting/RobotFileService.h"
#include "fwtesting/RobotServer.h"
#include "fwtesting/TestUtil.h"

namespace
{
namespace fs = std::filesystem;

/// Seconds to send size bytes, in pieces of a put's chunk, through a
/// loopback connection whose other end a thread reads as fast as it can;
/// 0 when the connection could not be made.
double wireSeconds(size_t size)
{
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in sin{};
  sin.sin_family = AF_INET;
  sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(sin);
  if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr *>(&sin), sizeof(sin)) != 0 ||
      ::listen(listener, 1) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr *>(&sin), &length) != 0)
  {
    if (listener >= 0)
      ::close(listener);
    return 0;
  }
  const int sender = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (sender < 0 || ::connect(sender, reinterpret_cast<sockaddr *>(&sin), sizeof(sin)) != 0)
  {
    ::close(listener);
    if (sender >= 0)
      ::close(sender);
    return 0;
  }
  const int receiver = ::accept(listener, nullptr, nullptr);
  ::close(listener);
  const std::vector<char> chunk(KxClientFileFromClient::CHUNK_SIZE, 'w');
  const double seconds = fwbench::secondsOf(
      [&]
      {
        std::thread reader(
            [&]
            {
              std::vector<char> sink(65536);
              for (size_t got = 0; got < size;)
              {
                const ssize_t n = ::recv(receiver, sink.data(), sink.size(), 0);
                if (n <= 0)
                  return;
                got += size_t(n);
              }
            });
        for (size_t sent = 0; sent < size;)
        {
          const ssize_t n =
              ::send(sender, chunk.data(), std::min(chunk.size(), size - sent), MSG_NOSIGNAL);
          if (n <= 0)
            break;
          sent += size_t(n);
        }
        reader.join();
      });
  ::close(sender);
  ::close(receiver);
  return seconds;
}

void BM_PlainUpload(benchmark::State &state)
{
  KxLog::init(KxLog::None, KxLog::Terse, "", false, false, false);
  const size_t size = size_t(state.range(0)) << 20;
  fwtest::TempDir dir("fw-bench-upload");
  const fs::path robotDir = dir.path() / "robot";
  fs::create_directories(robotDir);
  const fs::path local = dir.path() / "up.bin";
  fwtest::writeAll(local, fwtest::randomBytes(size, 5));
  fwtest::RobotServer server;
  fwtest::RobotFileService service(server, robotDir.string(), {"putFile"});
  KxClientBase client;
  if (!fwtest::startSession(server, client))
  {
    state.SkipWithError("connect failed");
    return;
  }
  fwtest::Codes codes;
  {
    KxClientFileFromClient putter(&client);
    putter.addUpdateCallback(&codes.functor, 2);
    size_t done = 0;
    fwbench::runAgainstFloor(
        state,
        [&]
        {
          const double seconds = fwbench::secondsOf(
              [&]
              {
                if (putter.putFileToDirectory("", "up.bin", local.c_str(),
                                              KxClientFileFromClient::SPEED_FAST))
                  codes.waitCount(done + 1, 120000);
              });
          ++done;
          if (codes.get().size() != done || codes.get().back() != 0)
            state.SkipWithError("the upload failed");
          // The fixture keeps every frame it reads: not from one upload to
          // the next.
          server.clearReceived();
          return seconds;
        },
        [&] { return wireSeconds(size); }, "wire");
    putter.remUpdateCallback(&codes.functor);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
  fwtest::endSession(server, client);
}
BENCHMARK(BM_PlainUpload)
    ->ArgName("MB")
    ->Arg(64)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(9);
} // namespace

int main(int argc, char **argv)
{
  return fwbench::runBenchmarks(argc, argv);
}
