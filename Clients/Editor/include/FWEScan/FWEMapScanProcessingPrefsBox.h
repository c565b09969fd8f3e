#ifndef FWEMAPSCANPROCESSINGPREFSBOX_H
#define FWEMAPSCANPROCESSINGPREFSBOX_H

#include "KxQGui/KxQUserPrefsBox.h"

class FWEMapScannerUserPrefs;
class KxQCheckBox;
class KxQLabel;
class KxQRadioButton;

/// The scan settings page "&Processing": what happens when a scan file
/// opens, and batch mode.
class FWEMapScanProcessingPrefsBox : public KxQUserPrefsBox
{
  Q_OBJECT

public:
  FWEMapScanProcessingPrefsBox(FWEMapScannerUserPrefs* prefs, QWidget* parent = nullptr,
                               const char* name = nullptr);
  ~FWEMapScanProcessingPrefsBox() override;

  QString title() override;
  void setUserPrefs(KxQUserPrefs* prefs) override;
  KxQUserPrefs* targetPrefs() override;
  virtual void setScanPrefs(FWEMapScannerUserPrefs* prefs);
  FWEMapScannerUserPrefs* scanPrefs();

public slots:
  virtual void handlePrefsChanged();

private:
  KxQCheckBox* myAutoStartCheckBox;
  KxQCheckBox* myAutoCleanCheckBox;
  KxQCheckBox* myAutoSaveCheckBox;
  KxQCheckBox* myBatchModeCheckBox;
  KxQLabel* myBatchNameLabel;
  KxQRadioButton* myOverwriteRadioButton;
  KxQRadioButton* myAppendDateTimeRadioButton;
};

#endif // FWEMAPSCANPROCESSINGPREFSBOX_H
