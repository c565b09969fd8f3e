#include "FWEMap/FWEMapBeeper.h"

#include "FWEGui/FWEGui.h"

// One counted beep for the whole application.
void FWEMapBeeper::beep()
{
  FWEGui::beep();
}

int FWEMapBeeper::count()
{
  return FWEGui::beepCount();
}
