#include "KxVideoEx/KxImageFilterShowAxis.h"

#include <cstdio>
#include <cstring>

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
  auto put = [&](int row, int col, int color)
  {
    if (row >= 0 && row < height && col >= 0 && col < width)
      kxPutColor(image + (static_cast<size_t>(row) * width + col) * 3, color);
  };
  auto columns = [&](int first, int last)
  {
    for (int row = 0; row < height; ++row)
      for (int col = first; col <= last; ++col)
        put(row, col, myVerticalColor);
  };
  auto rows = [&](int first, int last)
  {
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
