#ifndef FWEMAPSCANSINGLEPREFSDIALOG_H
#define FWEMAPSCANSINGLEPREFSDIALOG_H

#include <QDialog>

class FWEMapScannerUserPrefs;
class KxQUserPrefsBox;

/// One scan settings page in a dialog of its own: kind 0 Processing,
/// 1 Clean, 2 DXF.
class FWEMapScanSinglePrefsDialog : public QDialog
{
  Q_OBJECT

public:
  FWEMapScanSinglePrefsDialog(int kind, const QString &title, FWEMapScannerUserPrefs *prefs,
                              QWidget *parent = nullptr, const char *name = nullptr,
                              bool isModal = false, Qt::WindowFlags flags = Qt::WindowFlags());
  ~FWEMapScanSinglePrefsDialog() override;

  int kind() const { return myKind; }
  KxQUserPrefsBox *page() const { return myPage; }

public slots:
  void accept() override;
  void reject() override;

private:
  int myKind;
  KxQUserPrefsBox *myPage;
};

#endif // FWEMAPSCANSINGLEPREFSDIALOG_H
