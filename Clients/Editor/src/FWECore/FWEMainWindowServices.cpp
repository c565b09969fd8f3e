#include "FWECore/FWEMainWindowServices.h"

namespace
{
FWEMainWindowServices *ourServices = nullptr;
FWEMainWindowServices::Builder ourBuilder = nullptr;
} // namespace

FWEMainWindowServices::~FWEMainWindowServices() = default;

FWEMainWindowServices *FWEMainWindowServices::getIt()
{
  if (ourServices == nullptr && ourBuilder != nullptr)
    return ourBuilder();
  return ourServices;
}

FWEMainWindowServices *FWEMainWindowServices::existingIt()
{
  return ourServices;
}

QMainWindow *FWEMainWindowServices::existingWindow()
{
  return ourServices != nullptr ? ourServices->mainWindow() : nullptr;
}

QMainWindow *FWEMainWindowServices::builtWindow()
{
  FWEMainWindowServices *services = getIt();
  return services != nullptr ? services->mainWindow() : nullptr;
}

void FWEMainWindowServices::setExisting(FWEMainWindowServices *services)
{
  ourServices = services;
}

void FWEMainWindowServices::setBuilder(Builder builder)
{
  ourBuilder = builder;
}
