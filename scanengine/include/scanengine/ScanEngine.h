#ifndef SCANENGINE_SCANENGINE_H
#define SCANENGINE_SCANENGINE_H

// The scan-to-map engine: everything its caller uses.

#include "scanengine/CleanGrid.h"
#include "scanengine/DataLog.h"
#include "scanengine/Guidance.h"
#include "scanengine/LeastSquares.h"
#include "scanengine/LineScan.h"
#include "scanengine/MapFile.h"
#include "scanengine/MappingRun.h"
#include "scanengine/Mapper.h"
#include "scanengine/MatchCache.h"
#include "scanengine/Pose.h"
#include "scanengine/PoseProb.h"
#include "scanengine/Reflector.h"
#include "scanengine/Scan.h"
#include "scanengine/ScanFilter.h"
#include "scanengine/ScanMatch.h"
#include "scanengine/SgRuntime.h"
#include "scanengine/WorldFile.h"

#endif
