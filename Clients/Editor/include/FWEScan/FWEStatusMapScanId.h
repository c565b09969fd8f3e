#ifndef FWESTATUSMAPSCANID_H
#define FWESTATUSMAPSCANID_H

#include <QLabel>

/// Permanent status-bar label with the number of the scan being
/// registered, shown while the scan window is the active edit window.
class FWEStatusMapScanId : public QLabel
{
  Q_OBJECT

public:
  explicit FWEStatusMapScanId(QWidget *parent = nullptr);

  unsigned long scanId() const { return myScanId; }

public slots:
  virtual void handleEditWindowActivated(QWidget *w);
  virtual void handleScanningChanged(bool isScanning);
  virtual void handleCurrentScanChanged(int scanId);

private:
  bool isScanWindowActive();

  unsigned long myScanId = 0;
};

#endif // FWESTATUSMAPSCANID_H
