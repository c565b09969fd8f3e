#ifndef FWEEDITMAPWINDOW_H
#define FWEEDITMAPWINDOW_H

#include "FWEGui/FWEEditWindow.h"
#include "KxQRobot/KxQConfigData.h"

#include <QPointer>

class KxQMapData;

/// The document window of one map: a map file, a new map or the local copy
/// of a robot's map. Holds the map data its commands and proxies work on.
class FWEEditMapWindow : public FWEEditWindow
{
  Q_OBJECT

public:
  FWEEditMapWindow(const QString& filePathName, QWidget* parent, const char* name, bool isNew,
                   const QString& format);
  ~FWEEditMapWindow() override;

  QString fileFormat() override;
  int remoteTargetType() override;
  bool isSearchable() override;
  QWidget* searchOptions() override;
  QWidget* searchResults() override;

  /// The map data shown in the window, null before a map is bound.
  virtual KxQMapData* mapData();
  /// Binds the window to map data (not owned).
  virtual void setMapData(KxQMapData* mapData);

public slots:
  /// Marks the robot configuration window edited when one of its parameters
  /// refers to the named map object.
  virtual void markConfigWindowEdited(const QString& refObjectName,
                                      KxQConfigData::ReferenceArgType refArgType,
                                      const QString& description);

private:
  QString myFormat;
  QPointer<KxQMapData> myMapData;
};

#endif // FWEEDITMAPWINDOW_H
