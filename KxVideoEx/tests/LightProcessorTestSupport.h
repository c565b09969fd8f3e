#ifndef KXVIDEOEX_TESTS_LIGHTPROCESSORTESTSUPPORT_H
#define KXVIDEOEX_TESTS_LIGHTPROCESSORTESTSUPPORT_H

// Camera objects matching a generated ceiling scene, small map files and a
// recorder of the processor's result lists.

#include "KxVideoEx/KxCameraCalibration.h"
#include "KxVideoEx/KxCameraPosition.h"
#include "base/KxFunctor.h"
#include "config/KxArgumentBuilder.h"
#include "fwtesting/CeilingLightScene.h"
#include "map/KxMapObject.h"
#include "map/KxMapSimple.h"

#include <atomic>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace lighttest
{

/// Calibration and mounting of the scene's camera, owned by the test.
struct Camera
{
  std::unique_ptr<KxCameraCalibration> cal;
  std::unique_ptr<KxCameraPosition> pos;
  explicit Camera(const fwtesting::SceneCamera &c = fwtesting::SceneCamera(),
                  const char *name = "LightTestCam")
      : cal(new KxCameraCalibration(name, nullptr, nullptr, nullptr)),
        pos(new KxCameraPosition(name, nullptr, nullptr, nullptr))
  {
    cal->setCenter(c.centerX, c.centerY);
    cal->setPolynomial(c.order, c.poly);
    cal->setAffine(c.affineC, c.affineD, c.affineE);
    pos->setPosition(c.offsetX, c.offsetY, c.offsetZ, c.headingOffset, c.tiltMagnitude,
                     c.tiltDirection);
  }
};

/// A map file: category, scan extent, then the given lines.
inline std::string mapText(const std::string &lines, int minX = -5000, int minY = -5000,
                           int maxX = 20000, int maxY = 20000)
{
  return "2D-Map\nMinPos: " + std::to_string(minX) + " " + std::to_string(minY) +
         "\nMaxPos: " + std::to_string(maxX) + " " + std::to_string(maxY) + "\nNumPoints: 0\n" +
         lines + "DATA\n";
}

/// The objects of a map file, as the map reader reads it back.
struct ReadMap
{
  KxMapSimple map{"./"};
  bool ok = false;
  explicit ReadMap(const std::string &path) { ok = map.readFile(path.c_str()); }
  std::list<KxMapObject *> ofType(const char *type)
  {
    return map.findMapObjectsOfType(type, false);
  }
  std::vector<std::string> info(const char *name)
  {
    std::vector<std::string> out;
    if (const std::list<KxArgumentBuilder *> *lines = map.getInfo(name))
      for (const KxArgumentBuilder *line : *lines)
        out.push_back(line->getFullString());
    return out;
  }
};

/// Counts the calls of the completed, failed and terminated lists.
struct Outcome
{
  std::atomic<int> completed{0}, failed{0}, terminated{0};
  void onCompleted() { ++completed; }
  void onFailed() { ++failed; }
  void onTerminated() { ++terminated; }
  int total() const { return completed + failed + terminated; }
  KxFunctorC<Outcome> completedCB{this, &Outcome::onCompleted};
  KxFunctorC<Outcome> failedCB{this, &Outcome::onFailed};
  KxFunctorC<Outcome> terminatedCB{this, &Outcome::onTerminated};
};

} // namespace lighttest

#endif // KXVIDEOEX_TESTS_LIGHTPROCESSORTESTSUPPORT_H
