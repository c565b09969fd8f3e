#include "fwtesting/CeilingLightScene.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <jpeglib.h>

namespace fwtesting
{

namespace
{
const double PI = 3.14159265358979323846;

struct V3
{
  double x, y, z;
};

V3 rotZ(const V3 &v, double deg)
{
  const double a = deg * PI / 180, c = std::cos(a), s = std::sin(a);
  return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

/// Rodrigues rotation of v about the unit axis u by a radians.
V3 rotAxis(const V3 &v, const V3 &u, double a)
{
  const double c = std::cos(a), s = std::sin(a);
  const V3 uxv = {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
  const double d = u.x * v.x + u.y * v.y + u.z * v.z;
  return {v.x * c + uxv.x * s + u.x * d * (1 - c), v.y * c + uxv.y * s + u.y * d * (1 - c),
          v.z * c + uxv.z * s + u.z * d * (1 - c)};
}

double polynomial(const SceneCamera &cam, double rho)
{
  double sum = 0, p = 1;
  for (int i = 0; i <= cam.order && i < 5; ++i, p *= rho)
    sum += cam.poly[i] * p;
  return sum;
}
} // namespace

std::vector<SceneLight> CeilingLightScene::grid(int rows, int cols, double spacing, double cx,
                                                double cy, double z)
{
  std::vector<SceneLight> out;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c)
    {
      SceneLight l;
      l.x = cx + (c - (cols - 1) / 2.0) * spacing;
      l.y = cy + (r - (rows - 1) / 2.0) * spacing;
      l.z = z;
      out.push_back(l);
    }
  return out;
}

std::vector<ScenePose> CeilingLightScene::straightPath(double x0, double y0, double x1, double y1,
                                                       int n)
{
  std::vector<ScenePose> out;
  const double th = std::atan2(y1 - y0, x1 - x0) * 180 / PI;
  for (int i = 0; i < n; ++i)
  {
    const double f = (n > 1) ? static_cast<double>(i) / (n - 1) : 0;
    out.push_back({x0 + f * (x1 - x0), y0 + f * (y1 - y0), th});
  }
  return out;
}

bool CeilingLightScene::project(const ScenePose &pose, const SceneLight &light,
                                ProjectedLight *out) const
{
  // The camera in the map, and the light seen from it.
  const V3 offset = rotZ({double(camera.offsetX), double(camera.offsetY), 0}, pose.th);
  const V3 cam = {pose.x + offset.x, pose.y + offset.y, double(camera.offsetZ)};
  V3 v = {light.x - cam.x, light.y - cam.y, light.z - cam.z};
  // Into the camera's frame: undo the heading, then the tilt.
  v = rotZ(v, -(pose.th + camera.headingOffset));
  if (camera.tiltMagnitude != 0)
  {
    const double m = camera.tiltMagnitude * PI / 180, d = camera.tiltDirection * PI / 180;
    const V3 up = {std::sin(m) * std::cos(d), std::sin(m) * std::sin(d), std::cos(m)};
    // The tilt turns the camera's axis towards up: axis up x z.
    V3 axis = {up.y, -up.x, 0};
    const double n = std::hypot(axis.x, axis.y);
    if (n > 0)
    {
      axis = {axis.x / n, axis.y / n, 0};
      v = rotAxis(v, axis, m);
    }
  }
  const double r = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (r == 0 || v.z <= 0)
    return false;
  const double phi = std::acos(v.z / r);
  const double th = std::atan2(v.y, v.x);
  // Solve atan2(rho, -P(rho)) = phi for rho by bisection.
  auto angleOf = [&](double rho) { return std::atan2(rho, -polynomial(camera, rho)); };
  double lo = 0, hi = 1;
  while (angleOf(hi) < phi && hi < 4096)
    hi *= 2;
  if (angleOf(hi) < phi)
    return false;
  for (int i = 0; i < 100; ++i)
  {
    const double mid = 0.5 * (lo + hi);
    (angleOf(mid) < phi ? lo : hi) = mid;
  }
  const double rho = 0.5 * (lo + hi);
  const double xp = rho * std::cos(th), yp = rho * std::sin(th);
  // The affine correction, then y grows downwards like the row.
  const double cx = camera.affineC * xp + camera.affineD * yp;
  const double cy = camera.affineE * xp + yp;
  if (out != nullptr)
  {
    out->col = camera.centerX + cx;
    out->row = camera.centerY + cy;
    out->drawCol = static_cast<int>(std::lround(out->col));
    out->drawRow = static_cast<int>(std::lround(out->row));
    out->th = th * 180 / PI;
    out->phi = phi * 180 / PI;
  }
  return true;
}

void CeilingLightScene::pixelDirection(double col, double row, double *th, double *phi) const
{
  const double cx = col - camera.centerX, cy = row - camera.centerY;
  const double det = camera.affineC - camera.affineD * camera.affineE;
  const double xp = (cx - camera.affineD * cy) / det;
  const double yp = (-camera.affineE * cx + camera.affineC * cy) / det;
  const double rho = std::hypot(xp, yp);
  *th = std::atan2(yp, xp) * 180 / PI;
  *phi = std::atan2(rho, -polynomial(camera, rho)) * 180 / PI;
}

std::vector<ProjectedLight> CeilingLightScene::visibleLights(const ScenePose &pose) const
{
  std::vector<ProjectedLight> out;
  for (size_t i = 0; i < lights.size(); ++i)
  {
    ProjectedLight p;
    if (!project(pose, lights[i], &p))
      continue;
    if (p.drawCol - halfWidth < 0 || p.drawCol + halfWidth >= width || p.drawRow - halfHeight < 0 ||
        p.drawRow + halfHeight >= height)
      continue;
    p.index = static_cast<int>(i);
    const double edges[4][2] = {{double(p.drawCol - halfWidth), double(p.drawRow)},
                                {double(p.drawCol), double(p.drawRow - halfHeight)},
                                {double(p.drawCol + halfWidth), double(p.drawRow)},
                                {double(p.drawCol), double(p.drawRow + halfHeight)}};
    for (int k = 0; k < 4; ++k)
      pixelDirection(edges[k][0], edges[k][1], &p.boundTh[k], &p.boundPhi[k]);
    out.push_back(p);
  }
  return out;
}

std::vector<unsigned char> CeilingLightScene::renderRgb(const ScenePose &pose,
                                                        std::vector<ProjectedLight> *drawn) const
{
  std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3,
                                 static_cast<unsigned char>(background));
  const std::vector<ProjectedLight> seen = visibleLights(pose);
  for (const ProjectedLight &p : seen)
    for (int r = p.drawRow - halfHeight; r <= p.drawRow + halfHeight; ++r)
      for (int c = p.drawCol - halfWidth; c <= p.drawCol + halfWidth; ++c)
      {
        unsigned char *px = &rgb[(static_cast<size_t>(r) * width + c) * 3];
        px[0] = px[1] = px[2] = static_cast<unsigned char>(brightness);
      }
  if (drawn != nullptr)
    *drawn = seen;
  return rgb;
}

std::string CeilingLightScene::encodeJpeg(const unsigned char *rgb, int width, int height,
                                          int components, int quality)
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
  info.input_components = components;
  info.in_color_space = (components == 1) ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height)
  {
    JSAMPROW row =
        const_cast<JSAMPROW>(rgb + static_cast<size_t>(info.next_scanline) * width * components);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  std::string bytes(reinterpret_cast<const char *>(out), size);
  jpeg_destroy_compress(&info);
  free(out);
  return bytes;
}

std::string CeilingLightScene::renderJpeg(const ScenePose &pose, std::vector<ProjectedLight> *drawn,
                                          int quality) const
{
  const std::vector<unsigned char> rgb = renderRgb(pose, drawn);
  return encodeJpeg(rgb.data(), width, height, 3, quality);
}

std::string CeilingLightScene::writeCorrectedScan(const std::string &dir,
                                                  const std::vector<ScenePose> &path,
                                                  const std::string &snapshotDir) const
{
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(fs::path(dir) / snapshotDir, ec);
  if (ec)
    return std::string();
  const std::string c2d = (fs::path(dir) / "scan.c2d").string();
  std::ofstream scan(c2d);
  if (!scan)
    return std::string();
  scan << "snapshotDir: " << snapshotDir << "\n";
  char buffer[256];
  for (size_t i = 0; i < path.size(); ++i)
  {
    const ScenePose &pose = path[i];
    std::vector<ProjectedLight> drawn;
    const std::string jpeg = renderJpeg(pose, &drawn);
    snprintf(buffer, sizeof(buffer), "snapshot_%lld.%03d.jpg", 1000LL + static_cast<long long>(i),
             0);
    const std::string name = buffer;
    std::ofstream snap(fs::path(dir) / snapshotDir / name, std::ios::binary);
    snap.write(jpeg.data(), static_cast<std::streamsize>(jpeg.size()));
    if (!snap)
      return std::string();
    snprintf(buffer, sizeof(buffer), "robot: %.0f %.0f %.1f", pose.x, pose.y, pose.th);
    scan << buffer << "\n";
    scan << "lights1: " << drawn.size();
    for (const ProjectedLight &p : drawn)
    {
      snprintf(buffer, sizeof(buffer), " %.3f %.3f", p.th, p.phi);
      scan << buffer;
      for (int k = 0; k < 4; ++k)
      {
        snprintf(buffer, sizeof(buffer), " %.3f %.3f", p.boundTh[k], p.boundPhi[k]);
        scan << buffer;
      }
    }
    scan << "\n";
    scan << "snapshot: " << name << "\n";
  }
  scan.close();
  return scan ? c2d : std::string();
}

} // namespace fwtesting
