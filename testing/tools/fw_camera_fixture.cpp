// A robot with cameras in a process of its own, for benchmarks.
//
//   fw_camera_fixture <cameras> <command> <width> <height> <udp|tcp>
//
// Cameras "cam1" ... serve JPEG pictures of a moving pattern for the
// picture command ("getPicture", "getPictureOptim" or "getVideo") under the
// request names "cam1Picture" ...; with "tcp" the server gives no UDP port,
// so the client speaks TCP only. Prints "PORT <port>" once listening; on a
// line "STOP" (or the end of its input) it stops and prints
// "SENT <request> <answered> <bytes>" per camera, then "END".

#include "fwtesting/RobotServer.h"
#include "fwtesting/SimulatedCameras.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <string>
#include <vector>

int main(int argc, char **argv)
{
  if (argc != 6)
  {
    std::fprintf(stderr, "usage: %s <cameras> <command> <width> <height> <udp|tcp>\n", argv[0]);
    return 2;
  }
  const int count = std::atoi(argv[1]);
  const std::string command = argv[2];
  const int width = std::atoi(argv[3]);
  const int height = std::atoi(argv[4]);
  const bool isTcpOnly = std::string(argv[5]) == "tcp";
  if (count <= 0 || width <= 0 || height <= 0)
    return 2;

  fwtest::RobotServer server;
  if (isTcpOnly)
    server.setUdpMode(fwtest::RobotServer::UdpMode::None);
  fwtest::SimulatedCameras cameras(server);
  std::vector<fwtest::SimulatedCameras::Camera> list;
  for (int i = 1; i <= count; ++i)
  {
    fwtest::SimulatedCameras::Camera camera;
    camera.name = "cam" + std::to_string(i);
    camera.commands = {{command, camera.name + "Picture", 100}};
    camera.width = width;
    camera.height = height;
    list.push_back(camera);
  }
  cameras.offer(list);
  // Encoded before the clients ask: the first pictures cost no more.
  for (const auto &camera : list)
    cameras.encodePicture(camera.name);
  if (!server.start())
  {
    std::fprintf(stderr, "the server did not start\n");
    return 1;
  }
  std::printf("PORT %d\n", server.port());
  std::fflush(stdout);

  std::string line;
  while (std::getline(std::cin, line) && line != "STOP")
  {
  }
  server.stop();
  std::map<std::string, std::pair<long, long>> answered;
  for (const auto &request : cameras.pictureRequests())
  {
    auto &entry = answered[request.request];
    if (request.answered)
    {
      ++entry.first;
      entry.second += long(request.bytes);
    }
  }
  for (const auto &entry : answered)
    std::printf("SENT %s %ld %ld\n", entry.first.c_str(), entry.second.first, entry.second.second);
  std::printf("END\n");
  std::fflush(stdout);
  return 0;
}
