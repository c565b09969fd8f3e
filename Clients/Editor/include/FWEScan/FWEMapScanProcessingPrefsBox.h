#ifndef FWEMAPSCANPROCESSINGPREFSBOX_H
#define FWEMAPSCANPROCESSINGPREFSBOX_H

#include "FWEScan/FWEMapScanPrefsBox.h"

class KxQCheckBox;
class KxQLabel;
class KxQRadioButton;

/// The scan settings page "&Processing": what happens when a scan file
/// opens, and batch mode.
class FWEMapScanProcessingPrefsBox : public FWEMapScanPrefsBox
{
  Q_OBJECT

public:
  FWEMapScanProcessingPrefsBox(FWEMapScannerUserPrefs *prefs, QWidget *parent = nullptr,
                               const char *name = nullptr);
  ~FWEMapScanProcessingPrefsBox() override;

  QString title() override;

public slots:
  void handlePrefsChanged() override;

protected:
  void connectPrefs(FWEMapScannerUserPrefs *prefs) override;

private:
  KxQCheckBox *myAutoStartCheckBox;
  KxQCheckBox *myAutoCleanCheckBox;
  KxQCheckBox *myAutoSaveCheckBox;
  KxQCheckBox *myBatchModeCheckBox;
  KxQLabel *myBatchNameLabel;
  KxQRadioButton *myOverwriteRadioButton;
  KxQRadioButton *myAppendDateTimeRadioButton;
};

#endif // FWEMAPSCANPROCESSINGPREFSBOX_H
