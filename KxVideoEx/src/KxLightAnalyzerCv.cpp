#include "KxVideoEx/KxLightAnalyzerCv.h"

KxLightAnalyzerCv::KxLightAnalyzerCv(KxVideoAnalyzer *videoAnalyzer,
                                     KxCameraCalibration *calibration, KxCameraPosition *position,
                                     const char *name, void *extra1, void *extra2)
    : KxLightAnalyzer(videoAnalyzer, calibration, position, name, extra1, extra2)
{
  myProcessFileCB.setName("KxLightAnalyzerCv");
}

KxLightAnalyzerCv::~KxLightAnalyzerCv() {}
