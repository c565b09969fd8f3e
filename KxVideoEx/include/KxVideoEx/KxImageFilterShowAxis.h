#ifndef KXIMAGEFILTERSHOWAXIS_H
#define KXIMAGEFILTERSHOWAXIS_H

#include "KxVideoEx/KxImageFilter.h"

/// Draws axis lines into the image by mode ("Center", "Min", "Max"); an
/// empty mode or "None" leaves the image alone.
class KxImageFilterShowAxis : public KxImageFilter
{
public:
  KxImageFilterShowAxis(const char *configSectionName, KxConfig *config);
  const char *getName() const override { return getFilterName(SHOW_AXIS); }
  unsigned char *filter(int width, int height, unsigned char *image) override;
  bool setParam(int *param) override;
  void setMode(const char *mode);
  const char *getMode() const { return myMode; }

protected:
  char myMode[128];
  int myVerticalColor = 0xFFFFFF;
  int myHorizontalColor = 0xFFFFFF;
};

#endif // KXIMAGEFILTERSHOWAXIS_H
