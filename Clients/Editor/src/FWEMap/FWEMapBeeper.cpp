#include "FWEMap/FWEMapBeeper.h"

#include <QApplication>

#include <atomic>

namespace
{
std::atomic<int> ourMapBeepCount{0};
} // namespace

void FWEMapBeeper::beep()
{
  ++ourMapBeepCount;
  QApplication::beep();
}

int FWEMapBeeper::count()
{
  return ourMapBeepCount;
}
