#include "KxVideoEx/KxC2dLightProcessor.h"

#include "KxVideoEx/KxVideoAnalyzer.h"
#include "KxVideoEx/KxVideoJpegSource.h"
#include "base/KxLog.h"
#include "base/KxMath.h"
#include "base/KxUtil.h"
#include "config/KxArgumentBuilder.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <sstream>
#include <strings.h>

namespace
{
/// One whole line without its line end; false at the end of the file.
bool readWholeLine(FILE *file, std::string *line)
{
  line->clear();
  char chunk[4096];
  bool any = false;
  while (fgets(chunk, sizeof(chunk), file) != nullptr)
  {
    any = true;
    const size_t n = strlen(chunk);
    line->append(chunk, n);
    if (n > 0 && chunk[n - 1] == '\n')
      break;
  }
  while (!line->empty() && (line->back() == '\n' || line->back() == '\r'))
    line->pop_back();
  return any;
}

bool startsWithKey(const std::string &line, const char *key)
{
  const size_t n = strlen(key);
  return line.size() >= n && strncasecmp(line.c_str(), key, n) == 0;
}

std::string trimmed(const std::string &text)
{
  const char *blanks = " \t\r\n";
  const size_t begin = text.find_first_not_of(blanks);
  if (begin == std::string::npos)
    return std::string();
  return text.substr(begin, text.find_last_not_of(blanks) - begin + 1);
}

/// Whether a relative path stays below its base: not absolute, no "..".
bool staysBelow(const std::string &path)
{
  if (!path.empty() && (path[0] == '/' || path[0] == '\\'))
    return false;
  std::string part;
  std::istringstream parts(path);
  while (std::getline(parts, part, '/'))
  {
    std::string piece;
    std::istringstream pieces(part);
    while (std::getline(pieces, piece, '\\'))
      if (piece == "..")
        return false;
  }
  return true;
}
} // namespace

bool KxC2dLightProcessor::resolveSnapshotDir(std::string *directory)
{
  std::string base, set;
  {
    std::lock_guard<KxMutex> lock(myThreadMutex);
    base = myBaseDirectory;
    set = mySnapshotDir;
  }
  if (!set.empty())
  {
    *directory = set;
    return true;
  }
  const std::string value = getSnapshotDirValue();
  if (!staysBelow(value))
  {
    KxLog::log(KxLog::Terse,
               "KxC2dLightProcessor::readC2dFile() refusing snapshot directory %s outside the base "
               "directory",
               value.c_str());
    return false;
  }
  std::string joined = base;
  KxUtil::appendSlash(joined);
  joined += value;
  KxUtil::appendSlash(joined);
  KxUtil::fixSlashes(joined);
  *directory = joined;
  return true;
}

bool KxC2dLightProcessor::readC2dFile(FILE *file)
{
  if (file == nullptr)
    return false;
  // Whether the transform moves poses at all.
  const KxPose origin(0, 0, 0);
  bool transformInUse = !(myTransform.apply(origin) == origin);
  if (!transformInUse)
  {
    const KxPose probe(1000, 1000, 0);
    transformInUse = !(myTransform.apply(probe) == probe);
  }
  const bool analyzeSnapshots =
      isAnalyzeDebugSnapshots() && myLightAnalyzer && myVideoAnalyzer && mySnapshotSource;
  myLineNumber = 0;
  int handled = 0;
  int lastMark = 0;
  bool firstSnapshot = true;
  bool snapshotsRefused = false;
  double lastX = 0, lastY = 0;
  std::string pendingSnapshot;
  bool poseParsed = false, poseSkipped = false, readingsHandled = false;
  KxPose pose;
  KxLightInfoList readings;
  std::string line;

  while (isRunning() && readWholeLine(file, &line))
  {
    ++myLineNumber;
    bool handlePose = false;
    if (startsWithKey(line, "robot:"))
    {
      readingsHandled = false;
      pendingSnapshot.clear();
      KxPose parsed;
      if (line.size() > 6 && parseRobotPose(line.c_str() + 6, line.size() - 6, &parsed))
      {
        poseParsed = true;
        if (std::fabs(parsed.getX() - lastX) < 250 && std::fabs(parsed.getY() - lastY) < 250)
          poseSkipped = true;
        else
        {
          poseSkipped = false;
          lastX = parsed.getX();
          lastY = parsed.getY();
          pose = transformInUse ? myTransform.apply(parsed) : parsed;
        }
      }
      else
      {
        if (!poseSkipped)
          KxLog::log(KxLog::Normal,
                     "KxC2dLightProcessor::readC2dFile() line #%i: error parsing robot pose\n   %s",
                     myLineNumber, line.c_str());
        poseParsed = false;
      }
    }
    else if (startsWithKey(line, "snapshotDir: "))
    {
      {
        std::lock_guard<KxMutex> lock(myThreadMutex);
        mySnapshotDirValue = trimmed(line.substr(13));
      }
      if (!isAnalyzeDebugSnapshots())
        KxLog::log(KxLog::Normal,
                   "KxC2dLightProcessor::readC2d() file contains snapshots, but feature disabled");
    }
    else if (poseParsed && !poseSkipped)
    {
      readings.clear();
      if (startsWithKey(line, "lights1:"))
      {
        if (!readingsHandled && !isAnalyzeDebugSnapshots())
        {
          readingsHandled = true;
          if (parseLights(line.c_str() + 8, line.size() - 8, pose, &readings))
            handlePose = true;
          else
            KxLog::log(KxLog::Normal,
                       "KxC2dLightProcessor::readC2dFile() line #%i: error parsing lights\n   %s",
                       myLineNumber, line.c_str());
        }
      }
      else if (startsWithKey(line, "snapshot: "))
      {
        pendingSnapshot = trimmed(line.substr(10));
        if (analyzeSnapshots)
        {
          if (firstSnapshot)
          {
            firstSnapshot = false;
            std::string directory;
            snapshotsRefused = !resolveSnapshotDir(&directory);
            if (!snapshotsRefused)
            {
              mySnapshotSource->setDirectory(directory.c_str());
              KxLog::log(KxLog::Normal,
                         "KxC2dLightProcessor::readC2dFile() reading snapshots in %s",
                         directory.c_str());
              bool save;
              {
                std::lock_guard<KxMutex> lock(myThreadMutex);
                save = mySaveAnalyzedSnapshots;
              }
              if (save)
              {
                myVideoAnalyzer->setSnapshotDir(directory.c_str(),
                                                KxVideoAnalyzer::ANALYZED_SNAPSHOT);
                myVideoAnalyzer->setSaveSnapshot(true, KxVideoAnalyzer::ANALYZED_SNAPSHOT);
              }
            }
          }
          // A name from the file stays inside the snapshot directory too.
          const bool nameOk = !snapshotsRefused && staysBelow(pendingSnapshot);
          bool loaded = false;
          if (nameOk)
          {
            mySnapshotSource->setFileName(pendingSnapshot.c_str());
            loaded = mySnapshotSource->updateVideoNow();
          }
          if (loaded)
          {
            myVideoAnalyzer->analyze();
            {
              std::lock_guard<KxMutex> lock(mySnapshotLightMutex);
              readings.splice(readings.end(), mySnapshotLights);
            }
            readingsHandled = true;
            handlePose = true;
          }
          else if (!snapshotsRefused)
            KxLog::log(KxLog::Normal,
                       "KxC2dLightProcessor::readC2dFile() line #%i: error parsing lights\n   %s",
                       myLineNumber, line.c_str());
        }
      }
      else if (startsWithKey(line, "guidance: "))
      {
        unsigned char flag = 0;
        if (parseFlag(line.c_str() + 10, line.size() - 10, &flag))
          setStateFlag("guidance: ", flag);
      }
    }
    if (handlePose)
    {
      processLightRow(&readings, pose, myLineNumber, pendingSnapshot.c_str());
      pendingSnapshot.clear();
      if (handled == 0)
        KxLog::log(KxLog::Normal, "Comparing light readings....");
      ++handled;
    }
    const int mark = myStartTime.elapsedMsec() / 10000 * 10;
    if (mark > lastMark && handled > 0)
    {
      lastMark = mark;
      KxLog::log(KxLog::Normal, "    still comparing....");
    }
  }
  if (isRunning())
  {
    KxLog::log(KxLog::Normal, "Finished comparing");
    return true;
  }
  return false;
}

bool KxC2dLightProcessor::parseRobotPose(const char *text, size_t length, KxPose *pose)
{
  if (text == nullptr || pose == nullptr)
    return false;
  KxArgumentBuilder args(512);
  args.addPlain(std::string(text, length).c_str());
  if (args.getArgc() < 3)
    return false;
  bool okX = false, okY = false, okTh = false;
  const double x = args.getArgDouble(0, &okX);
  const double y = args.getArgDouble(1, &okY);
  const double th = args.getArgDouble(2, &okTh);
  if (!okX || !okY || !okTh)
    return false;
  pose->set(x, y, KxMath::wrapDegrees(th));
  return true;
}

bool KxC2dLightProcessor::parseLights(const char *text, size_t length, const KxPose &,
                                      KxLightInfoList *lights)
{
  if (text == nullptr || lights == nullptr)
    return false;
  KxArgumentBuilder args(2048);
  args.addPlain(std::string(text, length).c_str());
  if (args.getArgc() == 0)
    return false;
  bool ok = false;
  const int n = args.getArgInt(0, &ok);
  // The count must agree with the numbers that are there.
  if (!ok || n < 0 || static_cast<long long>(args.getArgc()) < 10LL * n + 1)
    return false;
  for (int i = 0; i < n; ++i)
  {
    const size_t at = 1 + 10 * static_cast<size_t>(i);
    const double th = args.getArgDouble(at);
    const double phi = args.getArgDouble(at + 1);
    if (std::isnan(th) || std::isnan(phi))
      continue;
    KxLightInfo light(myCalibration, th, phi);
    // The corners follow the centre as th, phi pairs.
    for (int k = 0; k < 4; ++k)
      light.setBound(k, args.getArgDouble(at + 2 + 2 * k), args.getArgDouble(at + 3 + 2 * k));
    lights->push_back(light);
  }
  KxLog::log(KxLog::Normal, "KxC2dLightProcessor::parseLights() parsed %i lights",
             static_cast<int>(lights->size()));
  return true;
}

bool KxC2dLightProcessor::parseFlag(const char *text, size_t length, unsigned char *flag)
{
  if (text == nullptr || flag == nullptr)
    return false;
  KxArgumentBuilder args(512);
  args.addPlain(std::string(text, length).c_str());
  if (args.getArgc() < 1)
    return false;
  bool ok = false;
  const bool value = args.getArgBool(0, &ok);
  if (!ok)
    return false;
  *flag = value ? 1 : 0;
  return true;
}

void KxC2dLightProcessor::handleSnapshotLights(KxImageBlobSphList blobs, int, int, KxTime)
{
  std::lock_guard<KxMutex> lock(mySnapshotLightMutex);
  if (!mySnapshotLights.empty())
  {
    KxLog::log(KxLog::Normal,
               "KxC2dLightProcessor::handleSnapshotLights() line #%i snapshot into already exists "
               "(%i blobs)",
               myLineNumber, static_cast<int>(mySnapshotLights.size()));
    mySnapshotLights.clear();
  }
  for (KxImageBlobSph *blob : blobs)
    if (blob != nullptr)
      mySnapshotLights.push_back(KxLightInfo(*blob));
  blobs.clear();
}
