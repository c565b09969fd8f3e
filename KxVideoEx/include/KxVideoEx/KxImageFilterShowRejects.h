#ifndef KXIMAGEFILTERSHOWREJECTS_H
#define KXIMAGEFILTERSHOWREJECTS_H

#include "KxVideoEx/KxImageFilter.h"

/// Recolours the pixels (1, 1, 1) that the blob filter painted for rejected
/// regions; with clear others every other pixel turns black.
class KxImageFilterShowRejects : public KxImageFilter
{
public:
  KxImageFilterShowRejects(const char *configSectionName, KxConfig *config);
  const char *getName() const override { return getFilterName(SHOW_REJECTS); }
  unsigned char *filter(int width, int height, unsigned char *image) override;
  bool setParam(int *param) override;
  int getRejectColor() const { return myRejectColor; }
  void setClearOthers(bool clear) { myClearOthers = clear; }

protected:
  int myRejectColor = 0xFF0000;
  bool myClearOthers = false;
};

#endif // KXIMAGEFILTERSHOWREJECTS_H
