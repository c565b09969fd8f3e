#include "FWECore/FWEScanProcessing.h"

#include <atomic>

namespace
{
std::atomic<FWEScanProcessing *> ourProcessing{nullptr};
}

FWEScanProcessing::~FWEScanProcessing()
{
  clearExisting(this);
}

FWEScanProcessing *FWEScanProcessing::existingIt()
{
  return ourProcessing.load();
}

void FWEScanProcessing::setExisting(FWEScanProcessing *processing)
{
  ourProcessing.store(processing);
}

void FWEScanProcessing::clearExisting(FWEScanProcessing *processing)
{
  ourProcessing.compare_exchange_strong(processing, nullptr);
}
