#include "KxVideoEx/KxImageFilter.h"

#include "base/KxPriority.h"
#include "base/KxUtil.h"
#include "config/KxConfig.h"
#include "config/KxConfigArg.h"

#include <cstring>

const char *KxImageFilter::getFilterName(int index)
{
  static const char *const names[FILTER_COUNT] = {"ShowAxis", "ShowRejects", "Grayscale", "BlobsCC"};
  return (index >= 0 && index < FILTER_COUNT) ? names[index] : nullptr;
}

KxImageFilter::KxImageFilter(const char *configSectionName, KxConfig *config)
    : myConfigSectionName(configSectionName), myConfig(config)
{
}

KxImageFilter::~KxImageFilter() { delete myParams; }

void KxImageFilter::log(KxLog::LogLevel level) const { KxLog::log(level, "KxImageFilter %s", getName()); }

bool KxImageFilter::setParams(int *params)
{
  if (params != myParams)
    delete myParams;
  myParams = params;
  return true;
}

// ---------------------------------------------------------------------------

KxImageFilterShowAxis::KxImageFilterShowAxis(const char *configSectionName, KxConfig *config)
    : KxImageFilter(configSectionName, config)
{
  myMode[0] = '\0';
}

void KxImageFilterShowAxis::setMode(const char *mode)
{
  snprintf(myMode, sizeof(myMode), "%s", mode != nullptr ? mode : "");
}

bool KxImageFilterShowAxis::setParam(int *param)
{
  if (param == nullptr)
    return false;
  return setParams(param);
}

unsigned char *KxImageFilterShowAxis::filter(int width, int height, unsigned char *image)
{
  if (badInput(width, height, image))
    return nullptr;
  if (myMode[0] == '\0' || strcmp(myMode, "None") == 0)
    return image;
  auto put = [&](int row, int col, int color) {
    if (row >= 0 && row < height && col >= 0 && col < width)
      kxPutColor(image + (static_cast<size_t>(row) * width + col) * 3, color);
  };
  auto columns = [&](int first, int last) {
    for (int row = 0; row < height; ++row)
      for (int col = first; col <= last; ++col)
        put(row, col, myVerticalColor);
  };
  auto rows = [&](int first, int last) {
    for (int row = first; row <= last; ++row)
      for (int col = 0; col < width; ++col)
        put(row, col, myHorizontalColor);
  };
  if (strcmp(myMode, "Center") == 0)
  {
    columns(width / 2 - 1, width / 2 + 1);
    rows(height / 2 - 1, height / 2 + 1);
  }
  else if (strcmp(myMode, "Min") == 0)
  {
    columns(0, 2);
    rows(0, 2);
  }
  else if (strcmp(myMode, "Max") == 0)
  {
    columns(width - 3, width - 1);
    rows(height - 2, height - 1);
  }
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col)
      put(row, col, 0x00FF00);
  return image;
}

// ---------------------------------------------------------------------------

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

// ---------------------------------------------------------------------------

KxImageFilterToBWFromRGBByGray::KxImageFilterToBWFromRGBByGray(const char *configSectionName,
                                                               KxConfig *config)
    : KxImageFilter(configSectionName, config)
{
  if (!KxUtil::isStrEmpty(configSectionName) && config != nullptr)
    config->addParam(KxConfigArg("Grayscale:GrayThreshold", &myGrayThreshold,
                                 "Minimum gray to consider foreground, or white. (0 - 255)", 0, 255),
                     configSectionName, KxPriority::ADVANCED);
}

void KxImageFilterToBWFromRGBByGray::log(KxLog::LogLevel level) const
{
  KxLog::log(level, "KxImageFilter %s [RGB = %f, %f, %f, convert = %s, gray = %i]", getName(), myWeights[0],
             myWeights[1], myWeights[2], myConvertToBW ? "true" : "false", myGrayThreshold);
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
    const unsigned char g = static_cast<unsigned char>(static_cast<int>(t + p[1] * myWeights[1] + p[2] * myWeights[2]));
    const unsigned char value = myConvertToBW ? (g > myGrayThreshold ? 255 : 0) : g;
    p[0] = p[1] = p[2] = value;
  }
  return image;
}
