#ifndef FWEMAPSCANPREFSBOX_H
#define FWEMAPSCANPREFSBOX_H

#include "KxQGui/KxQUserPrefsBox.h"

#include <QList>

class FWEMapScannerUserPrefs;
class QFrame;
class QGridLayout;

/// Base of the scan settings pages: a page edits a working copy of the scan
/// settings (its own copy of the scan controller's settings when it is given
/// none), saved into the controller's settings.
class FWEMapScanPrefsBox : public KxQUserPrefsBox
{
  Q_OBJECT

public:
  ~FWEMapScanPrefsBox() override;

  void setUserPrefs(KxQUserPrefs *prefs) override;
  KxQUserPrefs *targetPrefs() override;
  /// Shows prefs and edits them from now on; null disables the page.
  virtual void setScanPrefs(FWEMapScannerUserPrefs *prefs);
  /// Whether the working copy differs from the controller's settings in a
  /// value that acts only when processing starts.
  virtual bool isRestartRequired();
  FWEMapScannerUserPrefs *scanPrefs();

public slots:
  /// Shows the values of the page's preferences.
  virtual void handlePrefsChanged() = 0;

protected:
  FWEMapScanPrefsBox(FWEMapScannerUserPrefs *prefs, QWidget *parent, const char *name);

  /// prefs, or a working copy of the controller's settings owned by the page.
  FWEMapScannerUserPrefs *prefsOrWorkingCopy(FWEMapScannerUserPrefs *prefs);
  /// Margins of 15 and spacing of 20 around the page's parts; the page
  /// grows with the dialog.
  void setPageMargins();
  /// A frame on the page holding a grid for the fields (margins and spacing
  /// 10, the third column stretching).
  QGridLayout *addFieldGrid(QFrame **frame);
  /// Ends a grid of fieldRows rows with two spacer rows, the last stretching.
  static void endFieldGrid(QGridLayout *grid, int fieldRows);
  /// A widget whose signals go to the preferences themselves: it is
  /// disconnected from them when the page gets others.
  void addPrefsSender(QObject *sender);

  /// Connects the page's widgets to prefs.
  virtual void connectPrefs(FWEMapScannerUserPrefs *prefs);
  /// Whether working and active differ in a value that acts only when
  /// processing starts; none by default.
  virtual bool restartValuesDiffer(FWEMapScannerUserPrefs *working, FWEMapScannerUserPrefs *active);

private:
  QList<QObject *> myPrefsSenders;
};

#endif // FWEMAPSCANPREFSBOX_H
