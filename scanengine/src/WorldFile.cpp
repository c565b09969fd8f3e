#include "scanengine/WorldFile.h"

#include "SgInternal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{

struct WorldBounds
{
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  bool any = false;

  void add(double x, double y)
  {
    if (!any)
    {
      minX = maxX = x;
      minY = maxY = y;
      any = true;
      return;
    }
    minX = std::min(minX, x);
    minY = std::min(minY, y);
    maxX = std::max(maxX, x);
    maxY = std::max(maxY, y);
  }
};

// The bounds of the lines' end points (all 0 without lines).
WorldBounds lineBounds(const LineScan *ls, double scale, double ox, double oy)
{
  WorldBounds b;
  const ScanLine *lines = LineScanLines(ls);
  for (int i = 0; i < ls->count; ++i)
  {
    b.add(lines[i].x1 / scale - ox, lines[i].y1 / scale - oy);
    b.add(lines[i].x2 / scale - ox, lines[i].y2 / scale - oy);
  }
  return b;
}

void dxfLine(FILE *f, double x1, double y1, double x2, double y2)
{
  fprintf(f, "0\nLINE\n8\n1\n10\n%.3f\n20\n%.3f\n11\n%.3f\n21\n%.3f\n", x1, y1, x2, y2);
}

} // namespace

bool WorldFileSave(const LineScan *lineScan, const char *path)
{
  if (lineScan == nullptr)
  {
    fprintf(stderr, "lineScans NULL, file not saved.\n");
    return false;
  }
  sg::SaveFile file;
  if (!sg::saveOpen(file, path, "ifopen world file"))
    return false;
  FILE *f = file.stream;
  WorldBounds b = lineBounds(lineScan, 1, 0, 0);
  fprintf(f, "# Created by Zarvek's Scanforge.\n");
  fprintf(f, "origin %.0f %.0f\n", b.minX, b.minY);
  fprintf(f, "width %.0f\n", b.maxX - b.minX);
  fprintf(f, "height %.0f\n", b.maxY - b.minY);
  const ScanLine *lines = LineScanLines(lineScan);
  for (int i = 0; i < lineScan->count; ++i)
    fprintf(f, "%.0f %.0f %.0f %.0f\n", lines[i].x1, lines[i].y1, lines[i].x2, lines[i].y2);
  return sg::saveClose(file);
}

bool DxfFileSave(Scan *const *scans, int n, const LineScan *lineScan, const char *path,
                 double scale)
{
  if (lineScan == nullptr)
  {
    fprintf(stderr, "lineScans NULL, file not saved.\n");
    return false;
  }
  // A scale of 0 (an unset setting) would divide every coordinate by it.
  if (!(scale > 0) || !std::isfinite(scale))
  {
    fprintf(stderr, "DXF scale %g is not positive, file not saved.\n", scale);
    return false;
  }
  // The lowest, leftmost scan point goes to the origin.
  WorldBounds points;
  for (int i = 0; scans != nullptr && i < n; ++i)
  {
    if (scans[i] == nullptr)
      continue;
    const ScanPoint *p = ScanPoints(scans[i]);
    for (int j = 0; j < scans[i]->count; ++j)
      points.add(p[j].x / scale, p[j].y / scale);
  }
  const double ox = points.minX, oy = points.minY;

  sg::SaveFile file;
  if (!sg::saveOpen(file, path, "ifopen world file"))
    return false;
  FILE *f = file.stream;
  WorldBounds ext = lineBounds(lineScan, scale, ox, oy);
  fprintf(f, "999\n DXF by Plotvane\n");
  fprintf(f, "0\nSECTION\n2\nHEADER\n");
  fprintf(f, "9\n$EXTMIN\n10\n%.3f\n20\n%.3f\n", ext.minX, ext.minY);
  fprintf(f, "9\n$EXTMAX\n10\n%.3f\n20\n%.3f\n", ext.maxX, ext.maxY);
  fprintf(f, "0\nENDSEC\n");
  fprintf(f, "0\nSECTION\n2\nTABLES\n");
  fprintf(f, "0\nTABLE\n2\nLTYPE\n70\n1\n0\nLTYPE\n2\nCONTINUOUS\n70\n64\n3\nSolid line\n"
             "72\n65\n73\n0\n40\n0.000000\n0\nENDTAB\n");
  fprintf(f, "0\nTABLE\n2\nLAYER\n70\n1\n0\nLAYER\n2\n1\n70\n64\n62\n7\n6\nCONTINUOUS\n"
             "0\nENDTAB\n");
  fprintf(f, "0\nTABLE\n2\nSTYLE\n70\n0\n0\nENDTAB\n");
  fprintf(f, "0\nENDSEC\n");
  fprintf(f, "0\nSECTION\n2\nBLOCKS\n0\nENDSEC\n");
  fprintf(f, "0\nSECTION\n2\nENTITIES\n");
  const ScanLine *lines = LineScanLines(lineScan);
  for (int i = 0; i < lineScan->count; ++i)
  {
    const ScanLine &l = lines[i];
    double x1 = l.x1 / scale - ox, y1 = l.y1 / scale - oy;
    double x2 = l.x2 / scale - ox, y2 = l.y2 / scale - oy;
    dxfLine(f, x1, y1, x2, y2);
    // The connector to a joined line long enough to matter.
    if (l.link >= 0 && l.link < lineScan->count && lines[l.link].length >= 500)
    {
      const ScanLine &k = lines[l.link];
      dxfLine(f, x2, y2, k.x1 / scale - ox, k.y1 / scale - oy);
    }
  }
  fprintf(f, "0\nENDSEC\n");
  fprintf(f, "0\nEOF\n");
  return sg::saveClose(file);
}
