#include "FWECore/FWEQuitWatch.h"

#include "FWECore/FWEMainWindowServices.h"

FWEQuitWatch::FWEQuitWatch()
{
  FWEMainWindowServices *services = FWEMainWindowServices::existingIt();
  if (services == nullptr)
    return;
  myIsQuitting = services->isQuitRequested();
  services->connectTo(SIGNAL(quitting()), this, SLOT(handleQuitting()));
}

FWEQuitWatch::~FWEQuitWatch() = default;

void FWEQuitWatch::handleQuitting()
{
  myIsQuitting = true;
  emit quitting();
}
