#include "KxVideoEx/KxImageFilter.h"

const char *KxImageFilter::getFilterName(int index)
{
  static const char *const names[FILTER_COUNT] = {"ShowAxis", "ShowRejects", "Grayscale",
                                                  "BlobsCC"};
  return (index >= 0 && index < FILTER_COUNT) ? names[index] : nullptr;
}

KxImageFilter::KxImageFilter(const char *configSectionName, KxConfig *config)
    : myConfigSectionName(configSectionName), myConfig(config)
{
}

KxImageFilter::~KxImageFilter()
{
  delete myParams;
}

void KxImageFilter::log(KxLog::LogLevel level) const
{
  KxLog::log(level, "KxImageFilter %s", getName());
}

bool KxImageFilter::setParams(int *params)
{
  if (params != myParams)
    delete myParams;
  myParams = params;
  return true;
}
