// The scan log corrected with the registered poses, and written back.

#include "scanengine/DataLog.h"

#include "SgInternal.h"

#include <cmath>
#include <cstring>

namespace
{

using sg::RAD2DEG;

DataLogEntry *entryOf(SgNode *node)
{
  return reinterpret_cast<DataLogEntry *>(node);
}

Pose poseOf(const DataLogEntry *e)
{
  return Pose{e->robot.x, e->robot.y, e->robot.th};
}

void setPose(DataLogEntry *e, const Pose &p)
{
  e->robot.x = p.x;
  e->robot.y = p.y;
  e->robot.th = p.th;
}

bool robotLineReadsBack(const DataLogEntry *e)
{
  if (e->kind != DataLogRobot)
    return true;
  const DataLogRobotPose &r = e->robot;
  return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.th * RAD2DEG) &&
         (!r.hasSpeeds || (std::isfinite(r.speed) && std::isfinite(r.turnRate * RAD2DEG)));
}

// What followed the readings on the line read.
void writeRest(FILE *f, const DataLogValues &v)
{
  if (v.rest != nullptr)
    fwrite(v.rest, 1, v.restLength, f);
}

// The entry before e, or null at the head of the list (whose marker node has
// no predecessor).
DataLogEntry *previous(DataLogEntry *e)
{
  SgNode *p = e->node.pred;
  return p == nullptr || p->pred == nullptr ? nullptr : entryOf(p);
}

// Calls f on every robot entry from R's predecessor back to A (A included).
template <class F>
void walkBack(DataLogEntry *A, DataLogEntry *R, F f)
{
  if (A == R)
    return;
  for (DataLogEntry *e = previous(R); e != nullptr; e = previous(e))
  {
    if (e->kind == DataLogRobot)
      f(e);
    if (e == A)
      break;
  }
}

} // namespace

void DataLogCorrectSegment(DataLogEntry *A, DataLogEntry *R, const Pose *Cprev, const Pose *Cnew)
{
  if (A == nullptr || R == nullptr || Cnew == nullptr)
    return;
  const Pose r = poseOf(R), a = poseOf(A);
  Pose Dold, Dnew;
  PoseDiff(&r, &a, &Dold);
  if (Cprev != nullptr)
    PoseDiff(Cnew, Cprev, &Dnew);
  else
    Dnew = Dold;

  double L = 1e-8;
  Pose last = r;
  walkBack(A, R,
           [&](DataLogEntry *e)
           {
             Pose p = poseOf(e);
             L += hypot(p.x - last.x, p.y - last.y);
             last = p;
           });
  double s = 0;
  last = r;
  walkBack(A, R,
           [&](DataLogEntry *e)
           {
             Pose logged = poseOf(e);
             s += hypot(logged.x - last.x, logged.y - last.y);
             last = logged;
             Pose rel;
             PoseDiff(&r, &logged, &rel);
             double f = s / L;
             Pose bent = {rel.x + f * (Dnew.x - Dold.x), rel.y + f * (Dnew.y - Dold.y),
                          NormAngle(rel.th + f * (Dnew.th - Dold.th))};
             Pose out;
             PoseAdd(Cnew, &bent, &out);
             setPose(e, out);
           });
}

void DataLogCorrect(DataLog *log, Scan *const *scans, int n)
{
  if (log == nullptr || n <= 0 || scans == nullptr)
    return;
  DataLogEntry *A = nullptr, *R = nullptr;
  Pose C = PoseZero;
  bool haveC = false;
  int j = 0;
  long missing = 0;
  for (SgNode *node = SgListFirst(&log->entries); node->succ != nullptr; node = node->succ)
  {
    DataLogEntry *e = entryOf(node);
    if (e->kind == DataLogRobot)
    {
      R = e;
      if (A == nullptr)
        A = e;
      continue;
    }
    if ((e->kind != DataLogRanges && e->kind != DataLogPoints) || j >= n)
      continue;
    int k = j;
    while (k < n && (scans[k] == nullptr || scans[k]->id != e->values.scanId))
      ++k;
    if (k == n)
    {
      // A scan the mapper did not keep: its pose follows its neighbours, and
      // the scans after it are still matched.
      if (missing++ < 10)
        fprintf(stderr, "DataLogCorrect: scan %lu is not among the registered scans\n",
                static_cast<unsigned long>(e->values.scanId));
      continue;
    }
    j = k;
    const Pose S = scans[k]->pose.pose;
    DataLogCorrectSegment(A, R, haveC ? &C : nullptr, &S);
    C = S;
    haveC = true;
    A = R;
  }
  if (missing > 10)
    fprintf(stderr, "DataLogCorrect: %ld scans in all are not among the registered scans\n",
            missing);
  if (A != nullptr && R != nullptr && haveC)
  {
    const Pose a = poseOf(A);
    for (DataLogEntry *e = R; e != nullptr; e = previous(e))
    {
      if (e->kind == DataLogRobot)
      {
        Pose rel, out;
        Pose p = poseOf(e);
        PoseDiff(&a, &p, &rel);
        PoseAdd(&C, &rel, &out);
        setPose(e, out);
      }
      if (e == A)
        break;
    }
  }
  log->corrected = 1;
}

bool DataLogSave(DataLog *log, Scan *const *scans, int n, const char *path)
{
  if (path == nullptr)
    return false;
  if (log != nullptr && log->format == 1)
  {
    // The log reader skips a robot line that is not numbers, and the scans
    // after it would be read at the pose before: such a log is not saved.
    for (SgNode *node = SgListFirst(&log->entries); node->succ != nullptr; node = node->succ)
      if (!robotLineReadsBack(entryOf(node)))
      {
        fprintf(stderr, "DataLogSave: a robot pose is not a number; '%s' not saved\n", path);
        return false;
      }
    sg::SaveFile file;
    if (!sg::saveOpen(file, path))
      return false;
    FILE *f = file.stream;
    fprintf(f, "%s\n", "LaserOdometryLog");
    fprintf(f, "# Created by Scanforge. Robot poses %s, Scans %s.\n",
            log->corrected ? "corrected" : "unchanged", "unchanged");
    for (SgNode *node = SgListFirst(&log->entries); node->succ != nullptr; node = node->succ)
    {
      const DataLogEntry *e = entryOf(node);
      switch (e->kind)
      {
      case DataLogText:
        fwrite(e->text.line, 1, e->text.length, f);
        break;
      case DataLogRobot:
        fprintf(f, "robot: %.0f %.0f %.2f", e->robot.x, e->robot.y, e->robot.th * RAD2DEG);
        if (e->robot.hasSpeeds)
          fprintf(f, " %.0f %.2f", e->robot.speed, e->robot.turnRate * RAD2DEG);
        fputc('\n', f);
        break;
      case DataLogReflector:
      case DataLogRanges:
        fprintf(f, e->kind == DataLogRanges ? "lidar%d:" : "reflector%d:",
                static_cast<int>(e->values.sensor));
        for (int i = 0; i < e->values.count; ++i)
          fprintf(f, " %hu", e->values.values[i]);
        writeRest(f, e->values);
        fputc('\n', f);
        break;
      case DataLogPoints:
        fprintf(f, "scan%d:", static_cast<int>(e->values.sensor));
        for (int i = 0; i < e->values.count; ++i)
          fprintf(f, " %hd %hd", e->values.points[2 * i], e->values.points[2 * i + 1]);
        writeRest(f, e->values);
        fputc('\n', f);
        break;
      case DataLogLoop:
        fprintf(f, "loop: %s %s\n", e->loop.start ? "start" : "stop", e->loop.name);
        break;
      default:
        break;
      }
    }
    return sg::saveClose(file);
  }
  if (log != nullptr && log->format != 0 && log->format != 1)
  {
    fprintf(stderr, "DataLogSave: not in right format!\n");
    return false;
  }
  return ScanArraySave(scans, n, path);
}
