#ifndef FWTESTING_CEILINGLIGHTSCENE_H
#define FWTESTING_CEILINGLIGHTSCENE_H

// Generated ceiling-camera data: lights at known positions and heights, a
// robot path and an upward camera (polynomial lens model, mounting, tilt)
// give RGB frames and JPEG snapshots with the lights drawn as bright
// rectangles, and the matching corrected scan. The projection is this
// file's own forward model (it solves the lens polynomial for the pixel
// radius); it shares no code with the library's pixel-to-ray code.

#include <string>
#include <vector>

namespace fwtesting
{

struct SceneLight
{
  double x = 0, y = 0; // mm
  double z = 3000;     // height above the floor, mm
};

struct ScenePose
{
  double x = 0, y = 0; // mm
  double th = 0;       // degrees
};

/// The camera: image centre, lens polynomial (coefficient i of rho^i; for
/// a pixel radius rho the ray leaves at atan2(rho, -P(rho)) from the axis),
/// affine correction (C, D; E, 1) and mounting.
struct SceneCamera
{
  double centerX = 160, centerY = 120;
  int order = 4;
  double poly[5] = {-150, 0, 0.002, 0, 0};
  double affineC = 1, affineD = 0, affineE = 0;
  int offsetX = 0, offsetY = 0, offsetZ = 500;
  double headingOffset = 90;
  double tiltMagnitude = 0, tiltDirection = 0; // degrees
};

/// Where a light falls in a frame.
struct ProjectedLight
{
  int index = -1;               // in the scene's light list
  double col = 0, row = 0;      // exact image position of the light's centre
  int drawCol = 0, drawRow = 0; // centre pixel of the drawn rectangle
  double th = 0, phi = 0;       // camera direction of the centre, degrees
  /// Directions of the rectangle's left, top, right and bottom edge midpoints.
  double boundTh[4] = {0, 0, 0, 0}, boundPhi[4] = {0, 0, 0, 0};
};

class CeilingLightScene
{
public:
  int width = 320;
  int height = 240;
  int background = 40;
  int brightness = 255;
  int halfWidth = 5; // drawn rectangle: (2 halfWidth + 1) x (2 halfHeight + 1) pixels
  int halfHeight = 3;
  std::vector<SceneLight> lights;
  SceneCamera camera;

  /// A grid of rows x cols lights spaced apart, centred on (cx, cy).
  static std::vector<SceneLight> grid(int rows, int cols, double spacing, double cx, double cy,
                                      double z);
  /// n poses from (x0, y0) to (x1, y1) heading along the way.
  static std::vector<ScenePose> straightPath(double x0, double y0, double x1, double y1, int n);

  /// The light's image position from a pose; false when it lies behind the
  /// camera or outside the lens model.
  bool project(const ScenePose &pose, const SceneLight &light, ProjectedLight *out) const;
  /// The lights whose whole rectangle lies inside the frame.
  std::vector<ProjectedLight> visibleLights(const ScenePose &pose) const;
  /// An RGB frame (width x height x 3) with the visible lights drawn.
  std::vector<unsigned char> renderRgb(const ScenePose &pose,
                                       std::vector<ProjectedLight> *drawn = nullptr) const;
  /// The frame as JPEG bytes.
  std::string renderJpeg(const ScenePose &pose, std::vector<ProjectedLight> *drawn = nullptr,
                         int quality = 95) const;
  /// Camera direction (th, phi in degrees) of an image position.
  void pixelDirection(double col, double row, double *th, double *phi) const;

  /// Writes <dir>/<snapshotDir>/snapshot_<s>.<ms>.jpg for every pose (one
  /// second apart from 1000 s) and <dir>/scan.c2d with "snapshotDir: ",
  /// then per pose "robot: x y th", "lights1: n" with ten numbers per
  /// light (th, phi, then the four edge directions as th phi pairs) and
  /// "snapshot: <name>". Gives the corrected scan's path; empty on failure.
  std::string writeCorrectedScan(const std::string &dir, const std::vector<ScenePose> &path,
                                 const std::string &snapshotDir = "snaps") const;

  /// Its own JPEG encoder (libjpeg), for tests that need other data than a scene.
  static std::string encodeJpeg(const unsigned char *rgb, int width, int height, int components,
                                int quality);
};

} // namespace fwtesting

#endif // FWTESTING_CEILINGLIGHTSCENE_H
