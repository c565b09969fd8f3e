#include "KxVideoEx/KxImageFilterToBWFromRGBByGray.h"

#include "base/KxPriority.h"
#include "base/KxUtil.h"
#include "config/KxConfig.h"
#include "config/KxConfigArg.h"

KxImageFilterToBWFromRGBByGray::KxImageFilterToBWFromRGBByGray(const char *configSectionName,
                                                               KxConfig *config)
    : KxImageFilter(configSectionName, config)
{
  if (!KxUtil::isStrEmpty(configSectionName) && config != nullptr)
    config->addParam(KxConfigArg("Grayscale:GrayThreshold", &myGrayThreshold,
                                 "Minimum gray to consider foreground, or white. (0 - 255)", 0,
                                 255),
                     configSectionName, KxPriority::ADVANCED);
}

void KxImageFilterToBWFromRGBByGray::log(KxLog::LogLevel level) const
{
  KxLog::log(level, "KxImageFilter %s [RGB = %f, %f, %f, convert = %s, gray = %i]", getName(),
             myWeights[0], myWeights[1], myWeights[2], myConvertToBW ? "true" : "false",
             myGrayThreshold);
}

bool KxImageFilterToBWFromRGBByGray::setParam(int *param)
{
  if (param == nullptr)
    return false;
  myGrayThreshold = *param < 0 ? 0 : (*param > 255 ? 255 : *param);
  return setParams(param);
}

unsigned char *KxImageFilterToBWFromRGBByGray::filter(int width, int height, unsigned char *image)
{
  if (badInput(width, height, image))
    return nullptr;
  const size_t pixels = static_cast<size_t>(width) * height;
  for (size_t i = 0; i < pixels; ++i)
  {
    unsigned char *p = image + i * 3;
    const int t = static_cast<int>(p[0] * myWeights[0]);
    const unsigned char g =
        static_cast<unsigned char>(static_cast<int>(t + p[1] * myWeights[1] + p[2] * myWeights[2]));
    const unsigned char value = myConvertToBW ? (g > myGrayThreshold ? 255 : 0) : g;
    p[0] = p[1] = p[2] = value;
  }
  return image;
}
