#ifndef FWEMAPSCANDXFPREFSBOX_H
#define FWEMAPSCANDXFPREFSBOX_H

#include "FWEScan/FWEMapScanPrefsBox.h"

class KxQDoubleSpinBox;

/// The scan settings page "&Dxf" (a working copy of the scan settings,
/// saved into the scan controller's settings).
class FWEMapScanDxfPrefsBox : public FWEMapScanPrefsBox
{
  Q_OBJECT

public:
  FWEMapScanDxfPrefsBox(FWEMapScannerUserPrefs *prefs, QWidget *parent = nullptr,
                        const char *name = nullptr);
  ~FWEMapScanDxfPrefsBox() override;

  QString title() override;
  void savePrefs() override;

public slots:
  void handlePrefsChanged() override;
  virtual void handleDivisorValueChanged(double value, bool isUserEdit);

protected:
  void connectPrefs(FWEMapScannerUserPrefs *prefs) override;
  bool restartValuesDiffer(FWEMapScannerUserPrefs *working,
                           FWEMapScannerUserPrefs *active) override;

private:
  KxQDoubleSpinBox *myDivisorSpinBox;
  bool myIsOwnUpdate;
};

#endif // FWEMAPSCANDXFPREFSBOX_H
