#include "FWEMap/FWEEditMapWindow.h"

#include "FWECore/FWEFileFormats.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQMapData.h"

namespace
{
const char* UNIT = "FWEMap/FWEEditMapWindow";
}

FWEEditMapWindow::FWEEditMapWindow(const QString& filePathName, QWidget* parent, const char* name,
                                   bool isNew, const QString& format)
  : FWEEditWindow(filePathName, parent, name, isNew), myFormat(format)
{
}

FWEEditMapWindow::~FWEEditMapWindow() = default;

QString FWEEditMapWindow::fileFormat()
{
  return myFormat;
}

int FWEEditMapWindow::remoteTargetType()
{
  return FWEFileFormats::MAP_TARGET;
}

bool FWEEditMapWindow::isSearchable()
{
  return false;
}

QWidget* FWEEditMapWindow::searchOptions()
{
  return mySearchOptionsWidget;
}

QWidget* FWEEditMapWindow::searchResults()
{
  return mySearchResultsWidget;
}

KxQMapData* FWEEditMapWindow::mapData()
{
  return myMapData;
}

void FWEEditMapWindow::setMapData(KxQMapData* mapData)
{
  myMapData = mapData;
}

void FWEEditMapWindow::markConfigWindowEdited(const QString& refObjectName,
                                              KxQConfigData::ReferenceArgType refArgType,
                                              const QString& description)
{
  Q_UNUSED(refArgType);
  Q_UNUSED(description);
  if (!KXQ_ASSERT(!refObjectName.isEmpty(), UNIT))
    return;
  // The robot's configuration window, once it exists, takes the update here.
}
