#ifndef FWEMAPSCANMAPPREFSBOX_H
#define FWEMAPSCANMAPPREFSBOX_H

#include "FWEScan/FWEMapScanPrefsBox.h"

class KxQSpinBox;

/// The scan settings page "&Map" (a working copy of the scan settings,
/// saved into the scan controller's settings).
class FWEMapScanMapPrefsBox : public FWEMapScanPrefsBox
{
  Q_OBJECT

public:
  FWEMapScanMapPrefsBox(FWEMapScannerUserPrefs *prefs, QWidget *parent = nullptr,
                        const char *name = nullptr);
  ~FWEMapScanMapPrefsBox() override;

  QString title() override;

public slots:
  void handlePrefsChanged() override;
  virtual void handleResolutionValueChanged(int value);

protected:
  void connectPrefs(FWEMapScannerUserPrefs *prefs) override;
  bool restartValuesDiffer(FWEMapScannerUserPrefs *working,
                           FWEMapScannerUserPrefs *active) override;

private:
  KxQSpinBox *myResolutionSpinBox;
};

#endif // FWEMAPSCANMAPPREFSBOX_H
