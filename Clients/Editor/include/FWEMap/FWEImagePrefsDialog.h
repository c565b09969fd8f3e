#ifndef FWEIMAGEPREFSDIALOG_H
#define FWEIMAGEPREFSDIALOG_H

#include <QDialog>

class FWEImagePrefsBox;
class FWEImageUserPrefs;

/// The image export settings box with OK and Cancel.
class FWEImagePrefsDialog : public QDialog
{
  Q_OBJECT

public:
  FWEImagePrefsDialog(const QString &title, FWEImageUserPrefs *prefs, QWidget *parent = nullptr,
                      const char *name = nullptr, bool modal = true,
                      Qt::WindowFlags flags = Qt::WindowFlags());
  ~FWEImagePrefsDialog() override;

  FWEImagePrefsBox *box() const { return myBox; }

protected slots:
  void accept() override;
  void reject() override;

private:
  FWEImagePrefsBox *myBox = nullptr;
};

#endif // FWEIMAGEPREFSDIALOG_H
