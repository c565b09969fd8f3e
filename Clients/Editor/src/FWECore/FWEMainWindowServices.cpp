#include "FWECore/FWEMainWindowServices.h"

#include "KxQCore/KxQGlobal.h"

namespace
{
const char *UNIT = "FWECore/FWEMainWindowServices";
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

bool FWEMainWindowServices::connectTo(const char *signal, const QObject *receiver,
                                      const char *method, Qt::ConnectionType type)
{
  const bool isConnected =
      static_cast<bool>(QObject::connect(mainWindow(), signal, receiver, method, type));
  return KXQ_ASSERT_TEXT(isConnected, "isConnected", UNIT);
}
