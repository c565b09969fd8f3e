#ifndef FWEMAPSCANNER_H
#define FWEMAPSCANNER_H

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

class FWEMapScannerProcessUserPrefs;
class FWEMapScannerUserPrefs;

/// The one controller through which a scan window turns a scan log into a
/// map. This holds its settings, its scanning state and the restart it
/// offers; the engine worker and the requests it serves come with the scan
/// window.
class FWEMapScanner : public QObject
{
  Q_OBJECT

public:
  enum ScanMode
  {
    SCAN_MODE_NORMAL = 0,
    SCAN_MODE_RAW = 1
  };
  enum RequestKind
  {
    NULL_REQUEST = 0,
    MAKE_MAP_REQUEST = 1
  };
  enum SignalCode
  {
    SCANNING_CHANGED = 37201
  };

  /// The controller, made on first use; deleted with the application.
  static FWEMapScanner* getIt();

  ~FWEMapScanner() override;

  /// Attaches a scan window (any widget until the scan window exists) and
  /// its scan file; refused while scanning.
  virtual bool initScan(const QString& scanFileName, QWidget* scanWindow);
  virtual bool isScanning();
  /// The scan settings, made on first use.
  virtual FWEMapScannerUserPrefs* userPrefs();
  virtual FWEMapScannerProcessUserPrefs* processUserPrefs();
  virtual QWidget* scanWindow();
  virtual QString scanFileName();
  /// "/scanMode" of the settings; 0 before they exist.
  virtual int scanMode();
  virtual void setScanning(bool isScanning);

signals:
  void scanningChanged(bool isScanning);
  void requestComplete(int request, bool isSuccess, const QString& extraInfo);

public slots:
  /// Detaches the scan window; always true.
  virtual bool closeScan();
  virtual void makeMap();

protected:
  FWEMapScanner();
  void customEvent(QEvent* event) override;

private slots:
  void handlePrefsChanged();

private:
  FWEMapScannerUserPrefs* myUserPrefs;
  FWEMapScannerProcessUserPrefs* myProcessUserPrefs;
  QPointer<QWidget> myScanWindowPtr;
  QString myScanFileName;
  bool myIsScanning;
};

#endif // FWEMAPSCANNER_H
