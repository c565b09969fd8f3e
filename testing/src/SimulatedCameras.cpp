#include "fwtesting/SimulatedCameras.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace fwtest
{
namespace
{
const char *const LEGACY_NAMES[][2] = {{"cameraUpdate", "getCameraDataInt"},
                                       {"cameraInfo", "getCameraInfoInt"},
                                       {"sendVideo", "getVideo"},
                                       {"cameraAbs", "setCameraAbsInt"},
                                       {"camera", "setCameraRelInt"}};
/// Frames encoded per camera and cycled through.
const int FRAME_RING = 16;

bool isPictureCommand(const std::string &command)
{
  return command == "getPictureOptim" || command == "getPicture" || command == "getVideo";
}

void writeValue(BodyWriter &w, const SimulatedCameras::Param &p)
{
  switch (p.type)
  {
  case 'I':
    w.i32(p.intValue);
    break;
  case 'D':
    w.dbl(p.doubleValue);
    break;
  case 'S':
    w.str(p.text);
    break;
  case 'B':
    w.u8(p.flag ? 1 : 0);
    break;
  default:
    break;
  }
}

/// Name, description, priority, type letter, value and, for numbers, the
/// bounds.
void writeParam(BodyWriter &w, const SimulatedCameras::Param &p)
{
  w.str(p.name).str(p.description).u8(5).u8(static_cast<uint8_t>(p.type));
  writeValue(w, p);
  if (p.type == 'I')
    w.i32(p.intMin).i32(p.intMax);
  else if (p.type == 'D')
    w.dbl(p.doubleMin).dbl(p.doubleMax);
}

/// Reads a value of the parameter's type into it; false when short.
bool readValue(BodyReader &r, SimulatedCameras::Param &p)
{
  switch (p.type)
  {
  case 'I':
    p.intValue = r.i32();
    break;
  case 'D':
    p.doubleValue = std::strtod(r.str().c_str(), nullptr);
    break;
  case 'S':
    p.text = r.str();
    break;
  case 'B':
    p.flag = r.u8() != 0;
    break;
  default:
    return false;
  }
  return r.ok();
}

/// The pattern: a gradient, a diagonal band and fine texture that all move
/// with the frame number.
void fillPattern(std::vector<uint8_t> &rgb, int width, int height, int frame)
{
  uint32_t noise = 2463534242u + static_cast<uint32_t>(frame);
  for (int y = 0; y < height; ++y)
  {
    for (int x = 0; x < width; ++x)
    {
      noise ^= noise << 13;
      noise ^= noise >> 17;
      noise ^= noise << 5;
      const int band = ((x + y + frame * 8) / 24) % 2 == 0 ? 60 : 0;
      const int grain = static_cast<int>(noise & 7);
      uint8_t *px = &rgb[(static_cast<size_t>(y) * width + x) * 3];
      px[0] =
          static_cast<uint8_t>(std::min(255, (x * 255) / std::max(1, width) / 2 + band + grain));
      px[1] = static_cast<uint8_t>(std::min(255, (y * 255) / std::max(1, height) / 2 + grain));
      px[2] = static_cast<uint8_t>(std::min(255, ((x ^ y) + frame * 4) % 128 + band));
    }
  }
}
} // namespace

SimulatedCameras::SimulatedCameras(RobotServer &server) : myServer(server) {}

SimulatedCameras::~SimulatedCameras()
{
  myServer.stop();
}

Bytes SimulatedCameras::encodeJpeg(int width, int height, int frame, int quality, size_t maxBytes)
{
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  fillPattern(rgb, width, height, frame);
  for (int q = quality; q > 0; q -= 5)
  {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char *out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, q, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height)
    {
      JSAMPROW row = &rgb[static_cast<size_t>(info.next_scanline) * width * 3];
      jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    Bytes jpeg(out, out + size);
    std::free(out);
    if (maxBytes == 0 || jpeg.size() <= maxBytes)
      return jpeg;
  }
  return Bytes();
}

void SimulatedCameras::offerName(const std::string &name)
{
  {
    std::lock_guard<std::mutex> lock(myMutex);
    if (std::find(myOffered.begin(), myOffered.end(), name) != myOffered.end())
      return;
    myOffered.push_back(name);
  }
  myServer.addData(name, "simulated camera " + name);
  myServer.onRequest(name, [this](const RobotServer::Request &request, Bytes &reply)
                     { return handle(request, reply); });
}

void SimulatedCameras::offer(const std::vector<Camera> &cameras)
{
  setCameras(cameras);
  for (const char *name :
       {"getCameraList", "cameraListUpdated", "cameraParamUpdated", "setCameraParams"})
    offerName(name);
  for (const Camera &camera : cameras)
    for (const Command &command : camera.commands)
      offerName(command.request);
}

void SimulatedCameras::offerNames(const std::vector<std::string> &names)
{
  for (const std::string &name : names)
    offerName(name);
}

void SimulatedCameras::offerLegacy(const std::vector<std::string> &names, const Camera &camera)
{
  {
    std::lock_guard<std::mutex> lock(myMutex);
    myLegacy = camera;
    myLegacy.name = "Camera";
    for (const std::string &name : names)
      for (const auto &entry : LEGACY_NAMES)
        if (name == entry[0])
          myLegacyNames[name] = {"Camera", entry[1]};
  }
  offerNames(names);
}

void SimulatedCameras::offerLegacy(const std::vector<std::string> &names)
{
  offerLegacy(names, Camera());
}

void SimulatedCameras::setCameras(const std::vector<Camera> &cameras)
{
  std::lock_guard<std::mutex> lock(myMutex);
  myCameras = cameras;
}

SimulatedCameras::Camera *SimulatedCameras::findLocked(const std::string &name)
{
  for (Camera &camera : myCameras)
    if (camera.name == name)
      return &camera;
  return name == myLegacy.name ? &myLegacy : nullptr;
}

SimulatedCameras::Param *SimulatedCameras::findParam(Camera &camera, const std::string &name)
{
  for (Param &param : camera.params)
    if (param.name == name)
      return &param;
  return nullptr;
}

SimulatedCameras::Camera SimulatedCameras::camera(const std::string &name)
{
  std::lock_guard<std::mutex> lock(myMutex);
  Camera *found = findLocked(name);
  return found != nullptr ? *found : Camera();
}

Bytes SimulatedCameras::encodeList()
{
  std::lock_guard<std::mutex> lock(myMutex);
  BodyWriter w;
  w.i16(static_cast<int16_t>(myCameras.size()));
  for (const Camera &camera : myCameras)
  {
    w.str(camera.name).str(camera.type).str(camera.displayName).str(camera.displayType);
    w.i16(static_cast<int16_t>(camera.commands.size()));
    for (const Command &command : camera.commands)
      w.str(command.command).str(command.request).i32(command.interval);
    w.i16(static_cast<int16_t>(camera.params.size()));
    for (const Param &param : camera.params)
      writeParam(w, param);
  }
  return w.data();
}

Bytes SimulatedCameras::encodeData(const Camera &camera, const std::string &command)
{
  BodyWriter w;
  if (command == "getCameraData" || command == "getCameraDataInt")
    w.i16(camera.pan).i16(camera.tilt).i16(camera.zoom);
  else if (command == "getCameraInfo" || command == "getCameraInfoInt")
  {
    for (int16_t limit : camera.limits)
      w.i16(limit);
    w.i8(camera.zoomFlag);
  }
  else if (command == "getCameraModeList")
  {
    w.u16(static_cast<uint16_t>(camera.modes.size()));
    for (const std::string &mode : camera.modes)
      w.str(mode);
  }
  else if (command == "cameraModeUpdated")
  {
    w.str(camera.mode);
    if (camera.mode == "LookAtPoint")
      w.i32(camera.pointX).i32(camera.pointY);
  }
  return w.data();
}

Bytes SimulatedCameras::encodePicture(const std::string &name)
{
  int width = 0;
  int height = 0;
  int quality = 0;
  long frame = 0;
  std::string key;
  {
    std::lock_guard<std::mutex> lock(myMutex);
    Camera *camera = findLocked(name);
    if (camera == nullptr)
      return Bytes();
    width = camera->width;
    height = camera->height;
    quality = camera->quality;
    frame = myFrames[name]++;
    key = name + ":" + std::to_string(width) + "x" + std::to_string(height) + "q" +
          std::to_string(quality);
    auto it = myJpegs.find(key);
    if (it != myJpegs.end() && it->second.size() == FRAME_RING)
      return BodyWriter()
          .i16(static_cast<int16_t>(width))
          .i16(static_cast<int16_t>(height))
          .bytes(it->second[frame % FRAME_RING]);
  }
  // Encoded once per frame of the ring, outside the lock.
  std::vector<Bytes> ring;
  for (int i = 0; i < FRAME_RING; ++i)
    ring.push_back(encodeJpeg(width, height, i, quality, MAX_PICTURE_BYTES));
  const Bytes jpeg = ring[frame % FRAME_RING];
  {
    std::lock_guard<std::mutex> lock(myMutex);
    myJpegs[key] = ring;
  }
  return BodyWriter()
      .i16(static_cast<int16_t>(width))
      .i16(static_cast<int16_t>(height))
      .bytes(jpeg);
}

bool SimulatedCameras::handle(const RobotServer::Request &request, Bytes &reply)
{
  const std::string &name = request.name;
  if (name == "getCameraList")
  {
    {
      std::lock_guard<std::mutex> lock(myMutex);
      ++myListRequests;
    }
    reply = encodeList();
    return true;
  }
  // Broadcasts: sent when something changes, never as an answer.
  if (name == "cameraListUpdated" || name == "cameraParamUpdated")
    return false;
  if (name == "setCameraParams")
    return answerSetParams(request, reply);
  std::unique_lock<std::mutex> lock(myMutex);
  Camera *camera = nullptr;
  std::string command;
  auto legacy = myLegacyNames.find(name);
  if (legacy != myLegacyNames.end())
  {
    camera = &myLegacy;
    command = legacy->second.command;
  }
  for (size_t i = 0; camera == nullptr && i < myCameras.size(); ++i)
    for (const Command &entry : myCameras[i].commands)
      if (entry.request == name)
      {
        camera = &myCameras[i];
        command = entry.command;
        break;
      }
  if (camera == nullptr)
    return false;
  if (isPictureCommand(command))
  {
    const std::string cameraName = camera->name;
    PictureRequest record;
    record.connection = request.connection;
    record.request = name;
    record.udp = request.udp;
    record.answered = camera->isAnswering;
    record.at = std::chrono::steady_clock::now();
    if (record.answered)
    {
      lock.unlock();
      reply = encodePicture(cameraName);
      lock.lock();
      record.bytes = reply.size();
    }
    myPictureRequests.push_back(record);
    return record.answered;
  }
  if (command.compare(0, 9, "setCamera") == 0 || command == "resetCamera")
  {
    myReceived[name].push_back(request.body);
    return false;
  }
  reply = encodeData(*camera, command);
  return true;
}

bool SimulatedCameras::answerSetParams(const RobotServer::Request &request, Bytes &reply)
{
  std::lock_guard<std::mutex> lock(myMutex);
  myReceived[request.name].push_back(request.body);
  BodyReader r(request.body);
  const std::string cameraName = r.str();
  const std::string paramName = r.str();
  Camera *camera = findLocked(cameraName);
  Param *param = camera != nullptr ? findParam(*camera, paramName) : nullptr;
  if (param == nullptr || !readValue(r, *param))
    return false;
  BodyWriter w;
  w.str(cameraName).str(paramName);
  writeValue(w, *param);
  w.str("");
  reply = w.data();
  return true;
}

void SimulatedCameras::change(const std::string &name, const std::function<void(Camera &)> &edit)
{
  std::string modeRequest;
  Bytes modeBody;
  {
    std::lock_guard<std::mutex> lock(myMutex);
    Camera *camera = findLocked(name);
    if (camera == nullptr)
      return;
    const Bytes oldMode = encodeData(*camera, "cameraModeUpdated");
    edit(*camera);
    const Bytes newMode = encodeData(*camera, "cameraModeUpdated");
    if (oldMode != newMode)
      for (const Command &command : camera->commands)
        if (command.command == "cameraModeUpdated")
        {
          modeRequest = command.request;
          modeBody = newMode;
        }
  }
  if (!modeRequest.empty())
    pushTo(modeRequest, modeBody);
}

void SimulatedCameras::pushTo(const std::string &name, const Bytes &body)
{
  for (const auto &sub : myServer.subscribers(name))
    if (sub.second == -1)
      myServer.push(sub.first, name, body);
}

void SimulatedCameras::pushListUpdated()
{
  pushTo("cameraListUpdated", Bytes());
}

void SimulatedCameras::pushParams(const std::string &name, const std::vector<std::string> &params)
{
  BodyWriter w;
  {
    std::lock_guard<std::mutex> lock(myMutex);
    Camera *camera = findLocked(name);
    if (camera == nullptr)
      return;
    w.str(name);
    for (const std::string &paramName : params)
    {
      Param *param = findParam(*camera, paramName);
      if (param == nullptr)
        continue;
      w.str(paramName);
      writeValue(w, *param);
    }
    w.str("");
  }
  pushTo("cameraParamUpdated", w.data());
}

bool SimulatedCameras::pushRaw(int connection, const std::string &name, const Bytes &body)
{
  return myServer.push(connection, name, body);
}

std::vector<SimulatedCameras::PictureRequest> SimulatedCameras::pictureRequests()
{
  std::lock_guard<std::mutex> lock(myMutex);
  return myPictureRequests;
}

size_t SimulatedCameras::pictureRequestCount(const std::string &request)
{
  std::lock_guard<std::mutex> lock(myMutex);
  return static_cast<size_t>(std::count_if(myPictureRequests.begin(), myPictureRequests.end(),
                                           [&](const PictureRequest &r)
                                           { return r.request == request; }));
}

std::vector<Bytes> SimulatedCameras::received(const std::string &request)
{
  std::lock_guard<std::mutex> lock(myMutex);
  return myReceived[request];
}

size_t SimulatedCameras::listRequests()
{
  std::lock_guard<std::mutex> lock(myMutex);
  return myListRequests;
}
} // namespace fwtest
