#ifndef FWEMENUHELP_H
#define FWEMENUHELP_H

#include "FWEGui/FWEMainPopupMenu.h"

#include "FWEGui/FWEHelpAboutDialog.h"

#include <QPointer>
#include <QString>

class FWEHelpAboutDialog;
class QAction;

/// The Help menu: the user's guide (when installed), the online document
/// library, What's This, the log folder and the about box.
class FWEMenuHelp : public FWEMainPopupMenu
{
  Q_OBJECT

public:
  FWEMenuHelp(QWidget *parent, const char *name);
  ~FWEMenuHelp() override;

  QString manualPath() const { return myManualPath; }
  QString documentLibraryAddress() const { return myDocumentLibraryAddress; }
  FWEHelpAboutDialog *aboutDialog() const { return myAboutDialog.data(); }
  /// The folder the log file is written to; empty without a log file.
  static QString outputLogFolder();

public slots:
  virtual void manualSelected();
  virtual void brennicDocumentLibrarySelected();
  virtual void openOutputLogFolderSelected();
  virtual void aboutAppSelected();
  virtual void handleThrowException();
  virtual void kxqArgTreeSelected();

private:
  bool openUrl(const QString &url, bool isLocal);
  void warn(const QString &text);

  QString myHelpFileName;
  QString myManualPath;
  QString myDocumentLibraryAddress;
  QPointer<FWEHelpAboutDialog> myAboutDialog;
};

#endif // FWEMENUHELP_H
