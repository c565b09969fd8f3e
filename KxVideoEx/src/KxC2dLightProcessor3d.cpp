#include "KxVideoEx/KxC2dLightProcessor3d.h"

#include "KxVideoEx/KxCameraPosition.h"
#include "KxVideoEx/KxCluster3d.h"
#include "KxVideoEx/KxGeometry3d.h"
#include "base/KxLog.h"
#include "base/KxPriority.h"
#include "base/KxUtil.h"
#include "config/KxConfig.h"
#include "config/KxConfigArg.h"

#include <climits>
#include <cmath>
#include <cstring>

using namespace KxGeometry3d;

KxC2dLightProcessor3d::KxC2dLightProcessor3d(KxCameraCalibration *calibration,
                                             KxCameraPosition *position, const char *sectionName,
                                             KxConfig *config, bool isAnalyzeSnapshots,
                                             bool isUseImageLibrary)
    : KxC2dLightProcessor(calibration, position, sectionName, config, isAnalyzeSnapshots,
                          isUseImageLibrary),
      myProcessFileCB(this, &KxC2dLightProcessor3d::processFile)
{
  myViewThStateTags[0] = '\0';
  if (config != nullptr && !KxUtil::isStrEmpty(sectionName))
  {
    declareParams(sectionName, config);
    addLoggableParams("3d", config);
    addToConfig(sectionName, config);
    myProcessFileCB.setName("KxC2dLightProcessor3d");
    config->addProcessFileCB(&myProcessFileCB, 0);
    myProcessFileCBAdded = true;
  }
  processFile(nullptr, 0);
}

KxC2dLightProcessor3d::~KxC2dLightProcessor3d()
{
  // The run uses the records and the grid: it ends first.
  stopAndJoin("~KxC2dLightProcessor3d");
  if (myProcessFileCBAdded && myConfig != nullptr)
    myConfig->remProcessFileCB(&myProcessFileCB);
  freeRecords();
}

void KxC2dLightProcessor3d::freeRecords()
{
  for (KxLightPoseRecord *record : myPoseRecords)
    delete record;
  myPoseRecords.clear();
  myGrid.clear();
  myGridColumns = 0;
  myGridRows = 0;
}

void KxC2dLightProcessor3d::resetRun()
{
  freeRecords();
  KxC2dLightProcessor::resetRun();
}

int KxC2dLightProcessor3d::processCorrected2d(const char *c2dFile, const char *mapFile,
                                              const char *outputFile)
{
  return KxC2dLightProcessor::processCorrected2d(c2dFile, mapFile, outputFile);
}

void KxC2dLightProcessor3d::declareParams(const char *section, KxConfig *config)
{
  const int advanced = KxPriority::ADVANCED;
  const int expert = KxPriority::EXPERT;
  const double inf = HUGE_VAL;
  struct DoubleParam
  {
    const char *name;
    double *member;
    double min, max;
    int priority;
    const char *description;
  };
  const DoubleParam first[] = {
      {"3d:MinLightHeight", &myMinLightHeight, -inf, inf, advanced,
       "Minimum height (in mm) of the lights above the floor.  This value is approximate and "
       "should be lower than "
       "the real value.  It is used to establish a valid range and eliminate false positives."},
      {"3d:MaxLightHeight", &myMaxLightHeight, -inf, inf, advanced,
       "Maximum height (in mm) of the lights above the floor.  This value is approximate and "
       "should be higher than "
       "the real value.  It is used to establish a valid range and eliminate false positives."},
      {"3d:DrawingLightHeight", &myDrawingLightHeight, 1000, inf, advanced,
       "Height of lights (in mm) to be used when drawing data. This should be between "
       "MinLightHeight and "
       "MaxLightHeight"},
      {"3d:MinLightLength", &myMinLightLength, -1, inf, advanced,
       "Minimum length (in mm) of the lights.  This value is approximate and should be slightly "
       "lower than the real "
       "value.   If -1, then this value is ignored."},
      {"3d:MaxLightLength", &myMaxLightLength, -1, inf, advanced,
       "Maximum length (in mm) of the lights.  This value is approximate and should be slightly "
       "higher than the "
       "real value.   If -1, then this value is ignored."},
      {"3d:MinPhi", &myMinPhi, -inf, inf, expert,
       "Minimum phi value (in degrees) of the light's center to processed.  A phi of 0 is directly "
       "overhead. "},
      {"3d:MaxPhi", &myMaxPhi, -inf, inf, advanced,
       "Maximum phi value (in degrees) of the light's center to be processed.  A phi of 90 is on "
       "the horizontal xy "
       "plane.  This value should be much lower.  Lights that are low and far away are not "
       "processed very "
       "accurately."},
      {"3d:MaxOverheadPhi", &myMaxOverheadPhi, -inf, inf, expert,
       "Maximum phi value (in degrees) of a light's center to be considered a light that is "
       "directly overhead the "
       "robot.  If the robot is sufficently close (xy) to such a light point cluster, then the "
       "cluster is not "
       "filtered.  (There is a high probability that the cluster really does correspond to a "
       "light.)"},
      {"3d:MaxBoundaryPhi", &myMaxBoundaryPhi, -inf, inf, expert,
       "Maximum phi value (in degrees) of a light's boundary to be processed.  If the light's "
       "center is less than "
       "MaxPhi, but a boundary is greater than MaxBoundaryPhi, then the light is ignored.  This "
       "can be set to try "
       "to ignore windows."},
      {"3d:View1MinTh", &myView1MinTh, -180, 180, expert,
       "Minimum angle (in degrees) of viewport 1 for light processing. This is relative to the "
       "robot heading in a "
       "clockwise direction.   There is no viewport (i.e. all light readings are used) if equal to "
       "myView1MaxTh."},
      {"3d:View1MaxTh", &myView1MaxTh, -180, 180, expert,
       "Maximum angle (in degrees) of viewport 1 for light processing. This is relative to the "
       "robot heading in a "
       "clockwise direction.  There is no viewport (i.e. all light readings are used) if equal to "
       "myView1MinTh."},
      {"3d:View2MinTh", &myView2MinTh, -180, 180, expert,
       "Minimum angle (in degrees) of viewport 2 for light processing. This is relative to the "
       "robot heading in a "
       "clockwise direction. Used only when viewport 1 has been specified.  There is no second "
       "viewport if equal "
       "to myView2MaxTh. "},
      {"3d:View2MaxTh", &myView2MaxTh, -180, 180, expert,
       "Maximum angle (in degrees) of viewport 2 for light processing. This is relative to the "
       "robot heading in a "
       "clockwise direction. Used only when viewport 1 has been specified.  There is no second "
       "viewport if equal "
       "to myView2MinTh. "}};
  for (const DoubleParam &p : first)
    addConfigArg(config, KxConfigArg(p.name, p.member, p.description, p.min, p.max, 5), section,
                 p.priority, nullptr);
  addConfigArg(
      config,
      KxConfigArg(
          "3d:ViewThStateTags", myViewThStateTags,
          "If empty, then viewport angle restrictions always applied; otherwise, specifies state "
          "tag that must be on (1) before restrictions applied.",
          256),
      section, expert, nullptr);
  addConfigArg(config,
               KxConfigArg("3d:DrawingMaxSize", &myDrawingMaxSize,
                           "Maximum size (perimeter, in mm) of the light to draw. ", -inf, inf, 5),
               section, expert, nullptr);
  addConfigArg(config,
               KxConfigArg("3d:DrawingMaxPhi", &myDrawingMaxPhi,
                           "Maximum phi of light center to draw. ", 0, 90, 5),
               section, expert, nullptr);
  addConfigArg(config,
               KxConfigArg("3d:DrawNoTiltRect", &myDrawNoTiltRect,
                           "Whether to draw the light rect as if the camera has no tilt"),
               section, expert, nullptr);
  struct IntParam
  {
    const char *name;
    int *member;
    int min;
    const char *description;
  };
  const IntParam ints[] = {
      {"3d:InitialMinRobotDistance", &myInitialMinRobotDistance, INT_MIN,
       "Minimum distance (in mm) between two robot positions for light readings to be compared.  "
       "If this number is "
       "too small, then the intersection between two light rays cannot be accurately computed."},
      {"3d:InitialMaxRobotDistance", &myInitialMaxRobotDistance, INT_MIN,
       "Maximum distance (in mm) between two robot positions for light readings to be compared.  "
       "-1 for no "
       "maximum."},
      {"3d:InitialMaxShortestSegLength", &myInitialMaxShortestSegLength, INT_MIN,
       "Maximum shortest distance (in mm) between light rays to be considered an intersection"}};
  for (const IntParam &p : ints)
    addConfigArg(config, KxConfigArg(p.name, p.member, p.description, p.min, INT_MAX), section,
                 expert, nullptr);
  addConfigArg(
      config,
      KxConfigArg(
          "3d:InitialMaxClusterRadius", &myInitialMaxClusterRadius,
          "Maximum distance (in mm) of a new intersection point to a light point cluster's center.",
          0, 5000, 5),
      section, expert, nullptr);
  addConfigArg(
      config,
      KxConfigArg(
          "3d:InitialMinClusterPointCount", &myInitialMinClusterPointCount,
          "Minimum number of points in a cluster.  Clusters with fewer points are filtered out "
          "during the initial processing.",
          1, INT_MAX),
      section, expert, nullptr);
  addConfigArg(
      config,
      KxConfigArg(
          "3d:InitialMinClusterDensity", &myInitialMinClusterDensity,
          "Minimum density of a cluster.  Density measures how close points in the cluster are to "
          "eachother.  Clusters with lower density (i.e. scattered points) are filtered out during "
          "the initial processing.",
          -inf, inf, 5),
      section, expert, nullptr);
  addConfigArg(
      config,
      KxConfigArg(
          "3d:MinDistanceFromRobotToLightPoint", &myMinDistanceFromRobotToLightPoint,
          "Minimum distance (in mm) that must exist between the robot's pose and a light ray "
          "intersection point.  Generally useful only if processing is set to 2d.",
          INT_MIN, INT_MAX),
      section, expert, nullptr);
  addConfigArg(
      config,
      KxConfigArg(
          "3d:MaxDistanceFromRobotToLightPoint", &myMaxDistanceFromRobotToLightPoint,
          "Maximum distance (in mm) between the robot's pose and a light ray intersection point.  "
          "Intersections that are too far away from the robot tend to be false (i.e. not really a "
          "light).",
          INT_MIN, INT_MAX),
      section, expert, nullptr);
  const DoubleParam last[] = {
      {"3d:MatchingMaxClusterDistance", &myMatchingMaxClusterDistance, -inf, inf, expert,
       "Maximum distance (in mm) between a light ray and a matching cluster during the matching "
       "stage.  Generally "
       "higher than the value used during refinement.  If a light ray is close to only one "
       "cluster, then it will "
       "later be verified to be within the refinement range."},
      {"3d:MinDistanceFromLightToShapeWithShift", &myMinDistanceFromLightToShapeWithShift, -inf,
       inf, expert,
       "Minimum xy distance (in mm) from the robot to the light to shift the rays so that the "
       "centers align when "
       "shaping lights.  This can be helpful when shaping small lights that are far away.  "
       "(Otherwise, the lights "
       "can wind up looking larger than they are.)  -1 means never shift, 0 means always shift"},
      {"3d:MinPhiToShape", &myMinPhiToShape, -inf, inf, expert,
       "Minimum phi (in degrees) of light center rays used to shape the lights.  -1 means use all "
       "light readings"},
      {"3d:MaxPhiToShape", &myMaxPhiToShape, -inf, inf, expert,
       "Maximum phi (in degrees) of light center rays used to shape the lights.  A high phi value "
       "generally "
       "indicates that the light is far away and can't be accurately shaped.  -1 means use all "
       "light readings"},
      {"3d:MinBoundaryPhiToShape", &myMinBoundaryPhiToShape, -inf, inf, expert,
       "Minimum phi (in degrees) of the boundary rays used to shape the lights.  -1 means use all "
       "light readings"},
      {"3d:MaxBoundaryPhiToShape", &myMaxBoundaryPhiToShape, -inf, inf, expert,
       "Maximum phi (in degrees) of boundary rays used to shape the lights.  A high phi value "
       "generally indicates "
       "that the light is far away and can't be accurately shaped.  -1 means use all light "
       "readings"},
      {"3d:MinAreaRatioChangeForRotation", &myMinAreaRatioChangeForRotation, -inf, inf, expert,
       "Minimum amount (as a ratio) by which a light area must change in order for it to be "
       "rotated.  Set this to "
       "avoid erroneously rotating lights by a very small amount."},
      {"3d:MinAngleChangeForRotation", &myMinAngleChangeForRotation, -inf, inf, expert,
       "Minimum angle (in degrees) by which a light must be rotated.  Set this to avoid "
       "erroneously rotating lights "
       "by a very small amount."}};
  for (const DoubleParam &p : last)
    addConfigArg(config, KxConfigArg(p.name, p.member, p.description, p.min, p.max, 5), section,
                 p.priority, nullptr);
  addConfigArg(config,
               KxConfigArg("3d:CacheInfo", &myCacheInfo,
                           "True to use cache info, reducing computations but using more memory"),
               section, expert, nullptr);
}

bool KxC2dLightProcessor3d::processFile(char *errorBuffer, size_t errorBufferLength)
{
  KxLog::log(KxLog::Verbose, "KxC2dLightProcessor3d::processFile() Processing config....");
  bool result = true;
  if (KxUtil::compareNoCase(myClusterDistanceText.c_str(), "2d") == 0)
  {
    myClusterDistanceType = TO_CENTROID_XY;
    KxLog::log(KxLog::Normal, "    Setting cluster distance type to TO_CENTROID_XY");
  }
  else if (KxUtil::compareNoCase(myClusterDistanceText.c_str(), "3d") == 0)
  {
    myClusterDistanceType = TO_CENTROID;
    KxLog::log(KxLog::Normal, "    Setting cluster distance type to TO_CENTROID");
  }
  else
  {
    if (errorBuffer != nullptr && errorBufferLength > 0)
      snprintf(errorBuffer, errorBufferLength,
               "3d:ClusterDistanceType invalid value %s (valid values are: 2d; 3d)",
               myClusterDistanceText.c_str());
    result = false;
  }
  myStateTags.clear();
  myViewThStateTags[sizeof(myViewThStateTags) - 1] = '\0';
  std::string tag = myViewThStateTags;
  if (!tag.empty())
  {
    const char last = tag.back();
    if (last == ':')
      tag += " ";
    else if (last != ' ')
      tag += ": ";
    else if (tag.size() >= 2 && tag[tag.size() - 2] != ':')
      tag += ": ";
    myStateTags.push_back(tag);
  }
  const double margin = myMaxLightHeight / std::tan((90 - myMaxPhi) * PI / 180);
  myEnlargedMinX = myMinX - margin;
  myEnlargedMinY = myMinY - margin;
  myEnlargedMaxX = myMaxX + margin;
  myEnlargedMaxY = myMaxY + margin;
  return result;
}

bool KxC2dLightProcessor3d::isInBounds(const KxPose &pose)
{
  return myEnlargedMinX <= pose.getX() && pose.getX() <= myEnlargedMaxX &&
         myEnlargedMinY <= pose.getY() && pose.getY() <= myEnlargedMaxY;
}

bool KxC2dLightProcessor3d::isOverheadLight(const KxLightInfo &light)
{
  return myMaxOverheadPhi >= 0 && light.getCenterPhi() <= myMaxOverheadPhi;
}

bool KxC2dLightProcessor3d::isLightViewThRestricted()
{
  if (std::fabs(myView1MaxTh - myView1MinTh) < 1e-8)
  {
    if (myViewRestricted)
    {
      myViewRestricted = false;
      KxLog::log(KxLog::Normal, "KxC2dLightProcessor3d::isLightViewThRestricted() no restrictions");
    }
    return false;
  }
  if (myStateTags.empty())
  {
    if (!myViewRestricted)
    {
      myViewRestricted = true;
      KxLog::log(KxLog::Normal,
                 "KxC2dLightProcessor3d::isLightViewThRestricted() enabling restriction [(%.0f, "
                 "%.0f), (%.0f, "
                 "%.0f)] no states",
                 myView1MinTh, myView1MaxTh, myView2MinTh, myView2MaxTh);
    }
    return true;
  }
  for (const std::string &tag : myStateTags)
    if (getStateFlag(tag.c_str()) != 0)
    {
      if (!myViewRestricted)
      {
        myViewRestricted = true;
        KxLog::log(KxLog::Normal,
                   "KxC2dLightProcessor3d::isLightViewThRestricted() enabling restriction [(%.0f, "
                   "%.0f), (%.0f, "
                   "%.0f)] state %s",
                   myView1MinTh, myView1MaxTh, myView2MinTh, myView2MaxTh, tag.c_str());
      }
      return true;
    }
  if (myViewRestricted)
  {
    myViewRestricted = false;
    KxLog::log(KxLog::Normal,
               "KxC2dLightProcessor3d::isLightViewThRestricted() disabling restriction [(%.0f, "
               "%.0f), (%.0f, "
               "%.0f)] off state",
               myView1MinTh, myView1MaxTh, myView2MinTh, myView2MaxTh);
  }
  return false;
}

bool KxC2dLightProcessor3d::isLightValid(KxLightInfo *light, const KxPose &robotPose,
                                         int lineNumber)
{
  if (light == nullptr)
    return false;
  if (myCacheInfo && light->isValidityKnown())
    return light->isLightValid();
  bool valid = true;
  const double phi = light->getCenterPhi();
  if (myMinPhi >= 0 && phi < myMinPhi)
    valid = isOverheadLight(*light);
  if (myMaxPhi >= 0 && phi > myMaxPhi)
    valid = false;
  else if (valid && isLightViewThRestricted())
  {
    const double e =
        light->getCenterTh() + (myPosition != nullptr ? myPosition->getHeadingOffset() : 0);
    if (!isAngleBetween(e, myView1MinTh, myView1MaxTh))
      valid = std::fabs(myView2MaxTh - myView2MinTh) > KxUtil::epsilon() &&
              isAngleBetween(e, myView2MinTh, myView2MaxTh);
  }
  bool minRectOk = false;
  if (valid && myMinLightLength > 0 && myPosition != nullptr)
  {
    std::list<KxLineSegment> sides;
    minRectOk =
        light->convertToRotatedRect(myMinLightHeight, robotPose, *myPosition, &sides, false);
    double longer = -1;
    if (minRectOk && sides.size() >= 2)
    {
      auto it = sides.begin();
      const double a = it->endPoint1().distanceTo(it->endPoint2());
      ++it;
      longer = std::max(a, it->endPoint1().distanceTo(it->endPoint2()));
    }
    if (longer < myMinLightLength)
    {
      valid = false;
      if (isLogged(lineNumber, -1))
        KxLog::log(KxLog::Normal, "Skipping light data %i because rotated rect light min too small",
                   lineNumber);
    }
  }
  if (valid && myMaxLightLength > 0 && myPosition != nullptr)
  {
    std::list<KxLineSegment> sides;
    const bool ok =
        light->convertToRotatedRect(myMaxLightHeight, robotPose, *myPosition, &sides, minRectOk);
    bool pass = false;
    if (ok && sides.size() >= 2)
    {
      auto it = sides.begin();
      const double a = it->endPoint1().distanceTo(it->endPoint2());
      ++it;
      pass = std::max(a, it->endPoint1().distanceTo(it->endPoint2())) <= myMaxLightLength;
    }
    if (!pass)
    {
      valid = false;
      if (isLogged(lineNumber, -1))
        KxLog::log(KxLog::Normal, "Skipping light data %i because rotated rect light max too big",
                   lineNumber);
    }
  }
  light->setLightValidity(valid);
  return valid;
}

bool KxC2dLightProcessor3d::isIntersectionValid(const KxLineSegment3d &segment,
                                                double maxSegmentLength)
{
  if (maxSegmentLength < 0)
    maxSegmentLength = myInitialMaxShortestSegLength;
  if (maxSegmentLength > 0 && segmentLength(segment) > maxSegmentLength)
    return false;
  const double z1 = segment.getStart()[2], z2 = segment.getEnd()[2];
  if (myMinLightHeight >= 0 && (z1 < myMinLightHeight || z2 < myMinLightHeight))
    return false;
  if (myMaxLightHeight >= 0 && (z1 > myMaxLightHeight || z2 > myMaxLightHeight))
    return false;
  return true;
}

KxLineSegment3d KxC2dLightProcessor3d::makeRay(const KxPose &robotPose, double worldTh,
                                               double worldPhi) const
{
  const KxPoint3d start = getCameraPoint(robotPose);
  KxPoint3d end = start + toCartesian(KxPoint3d(RAY_LENGTH, worldPhi, worldTh));
  KxLineSegment3d ray(start, end);
  KxPoint3d cut;
  if (myIsRayCut && intersectAtHeight(ray, myDrawingLightHeight, &cut))
    ray.setEnd(cut);
  return ray;
}

void KxC2dLightProcessor3d::addRectLines(const std::list<KxLineSegment> &sides,
                                         std::list<KxLineSegment> *out)
{
  for (const KxLineSegment &side : sides)
    out->push_back(side);
}

KxLineSegment3d KxC2dLightProcessor3d::getLightRay(const KxPose &robotPose, KxLightInfo *light,
                                                   bool addDebugObjects, bool collectLines,
                                                   const char *typeName, int lineNumber)
{
  if (light == nullptr)
    return KxLineSegment3d();
  if (myCacheInfo && light->isRayKnown())
    return light->getRay();
  double th = 0, phi = 0;
  if (myPosition != nullptr)
    light->getCenterWorldDirection(robotPose, *myPosition, &th, &phi);
  const KxLineSegment3d ray = makeRay(robotPose, th, phi);
  light->setRay(ray);
  // The drawing geometry has no other use than the debug objects and lines.
  if (light->getCenterPhi() > myDrawingMaxPhi || (!addDebugObjects && !collectLines) ||
      myPosition == nullptr)
    return ray;
  const KxPoint3d s = ray.getStart(), e = ray.getEnd();
  const KxLineSegment centreLine(s[0], s[1], e[0], e[1]);
  std::list<KxLineSegment> boundaryLines;
  double boundTh[4], boundPhi[4];
  if (myDrawBoundaryRays)
    for (int i = 0; i < 4; ++i)
    {
      double bt = 0, bp = 0;
      light->toWorldDirection(light->getBoundTh(i), light->getBoundPhi(i), robotPose, *myPosition,
                              &bt, &bp);
      const KxLineSegment3d boundary = makeRay(robotPose, bt, bp);
      light->setBoundaryRay(i, boundary);
      boundaryLines.push_back(
          KxLineSegment(e[0], e[1], boundary.getEnd()[0], boundary.getEnd()[1]));
      boundTh[i] = light->getBoundTh(i);
      boundPhi[i] = light->getBoundPhi(i);
    }
  std::list<KxLineSegment> rect, noTiltRect;
  bool tooBig = false;
  if (myDrawLightRect)
  {
    if (light->convertToRotatedRect(myDrawingLightHeight, robotPose, *myPosition, &rect, false))
    {
      double perimeter = 0;
      if (rect.size() >= 2)
      {
        auto it = rect.begin();
        perimeter = 2 * it->endPoint1().distanceTo(it->endPoint2());
        ++it;
        perimeter += 2 * it->endPoint1().distanceTo(it->endPoint2());
      }
      tooBig = myDrawingMaxSize >= 0 && perimeter > myDrawingMaxSize;
    }
    else if (std::isfinite(light->getRectMinTh()) && std::isfinite(light->getRectMinPhi()) &&
             std::isfinite(light->getRectMaxTh()) && std::isfinite(light->getRectMaxPhi()))
      KxLog::log(KxLog::Normal,
                 "KxC2dLightProcessor:: error finding light rect for minTh = %.4f minPhi = %.4f "
                 "maxTh = %.4f maxPhi "
                 "= %.4f",
                 light->getRectMinTh(), light->getRectMinPhi(), light->getRectMaxTh(),
                 light->getRectMaxPhi());
    if (myDrawNoTiltRect && myNoTiltPosition != nullptr)
    {
      KxLightInfo untilted(*light);
      if (!untilted.convertToRotatedRect(myDrawingLightHeight, robotPose, *myNoTiltPosition,
                                         &noTiltRect, false))
        KxLog::log(KxLog::Normal,
                   "KxC2dLightProcessor:: error finding no tilt rect for minTh = %.4f minPhi = "
                   "%.4f maxTh = %.4f "
                   "maxPhi = %.4f",
                   light->getRectMinTh(), light->getRectMinPhi(), light->getRectMaxTh(),
                   light->getRectMaxPhi());
    }
  }
  if (addDebugObjects)
  {
    addLightLineObject(centreLine, lineNumber, -1, nullptr, typeName, light->getCenterTh(),
                       light->getCenterPhi());
    if (!tooBig)
    {
      int i = 0;
      for (const KxLineSegment &line : boundaryLines)
      {
        addLightLineObject(line, lineNumber, -1, nullptr, typeName, boundTh[i], boundPhi[i]);
        ++i;
      }
      for (const KxLineSegment &side : rect)
        addLightLineObject(side, lineNumber, -1, nullptr, typeName, -1, -1);
    }
  }
  if (collectLines)
  {
    myLightLines.push_back(centreLine);
    if (!tooBig)
    {
      addRectLines(boundaryLines, &myLightLines);
      addRectLines(rect, &myLightLines);
      if (!rect.empty() && !noTiltRect.empty())
      {
        auto centre = [](const std::list<KxLineSegment> &sides)
        {
          if (sides.size() < 3)
            return KxPose(0, 0, 0);
          auto it = sides.begin();
          const KxLineSegment &first = *it;
          std::advance(it, 2);
          return KxPose((first.getX1() + it->getX1()) / 2, (first.getY1() + it->getY1()) / 2, 0);
        };
        const KxPose a = centre(rect), b = centre(noTiltRect);
        myUntiltedLines.push_back(KxLineSegment(a.getX(), a.getY(), b.getX(), b.getY()));
        addRectLines(noTiltRect, &myUntiltedLines);
      }
    }
  }
  return ray;
}

void KxC2dLightProcessor3d::addLightLines(const KxPose &robotPose, KxLightInfo *light,
                                          bool addDebugObjects, bool collectLines)
{
  getLightRay(robotPose, light, addDebugObjects, collectLines, "Stage%iLightLine", -1);
}
