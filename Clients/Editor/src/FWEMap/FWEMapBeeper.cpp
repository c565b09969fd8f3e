#include "FWEMap/FWEMapBeeper.h"

#include "FWEWidgets/FWEGui.h"

// One counted beep for the whole application.
void FWEMapBeeper::beep()
{
  FWEGui::beep();
}

int FWEMapBeeper::count()
{
  return FWEGui::beepCount();
}
