#ifndef KXLIGHTANALYZERCV_H
#define KXLIGHTANALYZERCV_H

#include "KxVideoEx/KxLightAnalyzer.h"

/// The light analyser of the image-library analyser.
class KxLightAnalyzerCv : public KxLightAnalyzer
{
public:
  KxLightAnalyzerCv(KxVideoAnalyzer *videoAnalyzer, KxCameraCalibration *calibration,
                    KxCameraPosition *position, const char *name, void *extra1 = nullptr,
                    void *extra2 = nullptr);
  ~KxLightAnalyzerCv() override;
};

#endif // KXLIGHTANALYZERCV_H
