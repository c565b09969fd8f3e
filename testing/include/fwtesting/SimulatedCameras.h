#ifndef FWTESTING_SIMULATEDCAMERAS_H
#define FWTESTING_SIMULATEDCAMERAS_H

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "fwtesting/RobotServer.h"
#include "fwtesting/WireCodec.h"

namespace fwtest
{
/// The cameras of a simulated robot on a RobotServer: the camera list with
/// its commands and parameters ("getCameraList", "cameraListUpdated",
/// "cameraParamUpdated", "setCameraParams"), each camera's pan, tilt and
/// zoom, limits and modes under the request names its commands give, and
/// pictures: a JPEG of a moving pattern (encoded with libjpeg) with its
/// width and height, answered over UDP when asked over UDP. The older
/// single-camera requests ("cameraUpdate", "cameraInfo", "sendVideo",
/// "cameraAbs", "camera") are served too.
class SimulatedCameras
{
public:
  /// A camera command and the request that serves it.
  struct Command
  {
    std::string command;
    std::string request;
    int32_t interval = -1;
  };

  /// A parameter of a camera, in the full layout of version 1.
  struct Param
  {
    std::string name;
    std::string description;
    char type = 'I'; ///< 'I', 'D', 'S' or 'B'
    int32_t intValue = 0;
    int32_t intMin = 0;
    int32_t intMax = 100;
    double doubleValue = 0;
    double doubleMin = 0;
    double doubleMax = 1;
    std::string text;
    bool flag = false;
  };

  struct Camera
  {
    std::string name;
    std::string type = "PTZ4";
    std::string displayName;
    std::string displayType;
    std::vector<Command> commands;
    std::vector<Param> params;
    /// As sent: hundredths for the plain requests, whole for "...Int".
    int16_t pan = 0;
    int16_t tilt = 0;
    int16_t zoom = 0;
    int16_t limits[6] = {-17000, 17000, -3000, 9000, 0, 1000};
    int8_t zoomFlag = 1;
    std::vector<std::string> modes;
    std::string mode;
    int32_t pointX = 0;
    int32_t pointY = 0;
    int width = 320;
    int height = 240;
    int quality = 60;
    /// Picture requests are answered while this holds.
    bool isAnswering = true;
  };

  /// A picture request that reached the robot, and the reply it got.
  struct PictureRequest
  {
    int connection = 0;
    std::string request;
    bool udp = false;
    bool answered = false;
    size_t bytes = 0;
    std::chrono::steady_clock::time_point at;
  };

  /// The most picture bytes one packet carries beside width and height.
  static constexpr size_t MAX_PICTURE_BYTES = 31988 - 4;

  explicit SimulatedCameras(RobotServer &server);
  /// Stops the server: its handlers use these cameras.
  ~SimulatedCameras();
  SimulatedCameras(const SimulatedCameras &) = delete;
  SimulatedCameras &operator=(const SimulatedCameras &) = delete;

  /// The camera list and every request its cameras name (before start).
  void offer(const std::vector<Camera> &cameras);
  /// Further request names, for cameras of a later list (before start).
  void offerNames(const std::vector<std::string> &names);
  /// The older single camera "Camera": these of its requests.
  void offerLegacy(const std::vector<std::string> &names, const Camera &camera);
  void offerLegacy(const std::vector<std::string> &names);

  /// Replaces the list; nothing is pushed.
  void setCameras(const std::vector<Camera> &cameras);
  /// Changes a camera; a changed mode is pushed to who asked with -1.
  void change(const std::string &camera, const std::function<void(Camera &)> &edit);
  /// Broadcasts "cameraListUpdated" to who asked for it.
  void pushListUpdated();
  /// Broadcasts "cameraParamUpdated" with the given parameters' values.
  void pushParams(const std::string &camera, const std::vector<std::string> &params);
  /// Sends a body under a listed name to one connection (odd packets).
  bool pushRaw(int connection, const std::string &name, const Bytes &body);

  /// The "getCameraList" reply for the current list.
  Bytes encodeList();
  /// A picture body (width, height, JPEG) of a camera's next frame.
  Bytes encodePicture(const std::string &camera);
  /// A JPEG of the pattern at a frame number; the quality drops until it
  /// fits maxBytes (0: no bound).
  static Bytes encodeJpeg(int width, int height, int frame, int quality, size_t maxBytes);

  std::vector<PictureRequest> pictureRequests();
  size_t pictureRequestCount(const std::string &request);
  /// "setCameraParams" and camera command bodies, by request name.
  std::vector<Bytes> received(const std::string &request);
  Camera camera(const std::string &name);
  size_t listRequests();

private:
  struct Served
  {
    std::string camera;
    std::string command;
  };
  bool handle(const RobotServer::Request &request, Bytes &reply);
  bool answerPicture(const RobotServer::Request &request, Camera &camera, Bytes &reply);
  bool answerSetParams(const RobotServer::Request &request, Bytes &reply);
  Bytes encodeData(const Camera &camera, const std::string &command);
  Camera *findLocked(const std::string &name);
  Param *findParam(Camera &camera, const std::string &name);
  void offerName(const std::string &name);
  void pushTo(const std::string &name, const Bytes &body);

  RobotServer &myServer;
  std::mutex myMutex;
  std::vector<Camera> myCameras;
  Camera myLegacy;
  std::map<std::string, Served> myLegacyNames;
  std::vector<std::string> myOffered;
  std::vector<PictureRequest> myPictureRequests;
  std::map<std::string, std::vector<Bytes>> myReceived;
  std::map<std::string, long> myFrames;
  std::map<std::string, std::vector<Bytes>> myJpegs;
  size_t myListRequests = 0;
};
} // namespace fwtest

#endif
