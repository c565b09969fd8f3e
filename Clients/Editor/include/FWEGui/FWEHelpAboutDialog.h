#ifndef FWEHELPABOUTDIALOG_H
#define FWEHELPABOUTDIALOG_H

#include <QDialog>
#include <QMap>
#include <QPointer>

class QDialogButtonBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTextEdit;

/// The list of the other libraries the application uses, with the licence
/// text of the chosen one (the resources under ":/deploy/Licenses/").
class FWEHelpAboutOtherLibrariesDialog : public QDialog
{
  Q_OBJECT

public:
  FWEHelpAboutOtherLibrariesDialog(const QString &title, QWidget *parent = nullptr,
                                   const char *name = nullptr);
  ~FWEHelpAboutOtherLibrariesDialog() override;

  QListWidget *licenseList() const { return myLicenseList; }
  QTextEdit *licenseTextEdit() const { return myLicenseTextEdit; }

public slots:
  virtual void onLibraryNameSelectionChanged();

private:
  QListWidget *myLicenseList = nullptr;
  QTextEdit *myLicenseTextEdit = nullptr;
  QMap<QString, QString> myLibraryNameToLicenseTypeMap;
};

/// The application's about box: version, notice, and the ways to Qt's
/// about box and to the other libraries' licences.
class FWEHelpAboutDialog : public QDialog
{
  Q_OBJECT

public:
  FWEHelpAboutDialog(const QString &title, QWidget *parent = nullptr, const char *name = nullptr);
  ~FWEHelpAboutDialog() override;

  QLabel *versionLabel() const { return myVersionLabel; }
  QLabel *copyrightLabel() const { return myCopyrightLabel; }
  QPushButton *aboutQtButton() const { return myAboutQtButton; }
  QPushButton *aboutLibrariesButton() const { return myAboutLibrariesButton; }
  FWEHelpAboutOtherLibrariesDialog *librariesDialog() const { return myLibrariesDialogPtr; }

public slots:
  virtual void onAboutQtClicked();
  virtual void onAboutLibrariesClicked();

private:
  QLabel *myVersionLabel = nullptr;
  QLabel *myCopyrightLabel = nullptr;
  QPushButton *myAboutQtButton = nullptr;
  QPushButton *myAboutLibrariesButton = nullptr;
  QPointer<FWEHelpAboutOtherLibrariesDialog> myLibrariesDialogPtr;
};

#endif // FWEHELPABOUTDIALOG_H
