#ifndef SCANENGINE_SCANENGINE_H
#define SCANENGINE_SCANENGINE_H

// The scan-to-map engine: everything its caller uses.

#include "scanengine/DataLog.h"
#include "scanengine/LineScan.h"
#include "scanengine/Pose.h"
#include "scanengine/Scan.h"
#include "scanengine/ScanFilter.h"
#include "scanengine/SgRuntime.h"

#endif
