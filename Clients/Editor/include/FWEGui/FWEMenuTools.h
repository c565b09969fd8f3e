#ifndef FWEMENUTOOLS_H
#define FWEMENUTOOLS_H

#include "FWEGui/FWEMainPopupMenu.h"

#include "KxQGui/KxQUserPrefsDialog.h"

#include <QPointer>

class KxQUserPrefsDialog;
class QAction;

/// The Tools menu: updating a map to the latest map features, updating
/// the scan extras of a map package, and the preferences dialog.
class FWEMenuTools : public FWEMainPopupMenu
{
  Q_OBJECT

public:
  FWEMenuTools(int robotId, QWidget *parent, const char *name);
  ~FWEMenuTools() override;

  QAction *updateMapFeaturesAction() const { return myUpdateMapFeaturesAction; }
  /// Null unless scan packages and map packages are both supported.
  QAction *updateScanExtrasAction() const { return myUpdateScanExtrasAction; }
  KxQUserPrefsDialog *prefsDialog() const { return myPrefsDialog.data(); }

public slots:
  void updateMapFeaturesSelected();
  virtual void updateScanSelected();
  virtual void customizeSelected();
  virtual void handleEditWindowActivated(QWidget *window);
  virtual void handleMapViewCreated();
  virtual void handleMapDataInit();

private:
  QAction *myUpdateMapFeaturesAction = nullptr;
  QAction *myUpdateScanExtrasAction = nullptr;
  QPointer<KxQUserPrefsDialog> myPrefsDialog;
};

#endif // FWEMENUTOOLS_H
