#include "KxVideoEx/KxImageFilterShowRejects.h"

KxImageFilterShowRejects::KxImageFilterShowRejects(const char *configSectionName, KxConfig *config)
    : KxImageFilter(configSectionName, config)
{
}

bool KxImageFilterShowRejects::setParam(int *param)
{
  if (param == nullptr)
    return false;
  myRejectColor = *param;
  return setParams(param);
}

unsigned char *KxImageFilterShowRejects::filter(int width, int height, unsigned char *image)
{
  if (badInput(width, height, image))
    return nullptr;
  const size_t pixels = static_cast<size_t>(width) * height;
  for (size_t i = 0; i < pixels; ++i)
  {
    unsigned char *p = image + i * 3;
    if (p[0] == 1 && p[1] == 1 && p[2] == 1)
      kxPutColor(p, myRejectColor);
    else if (myClearOthers)
      p[0] = p[1] = p[2] = 0;
  }
  return image;
}
