#ifndef KXQUSERPREFSSINGLEDIALOG_H
#define KXQUSERPREFSSINGLEDIALOG_H

#include <QDialog>

class KxQUserPrefsBox;
class QVBoxLayout;

/// One preference page above "&OK" and "&Cancel".
class KxQUserPrefsSingleDialog : public QDialog
{
  Q_OBJECT

public:
  KxQUserPrefsSingleDialog(const QString &caption, QWidget *parent = nullptr,
                           const char *name = nullptr, bool isModal = false,
                           Qt::WindowFlags flags = Qt::WindowFlags());
  ~KxQUserPrefsSingleDialog() override;

  virtual bool addPrefsBox(KxQUserPrefsBox *box);
  KxQUserPrefsBox *prefsBox() const { return myPrefsBox; }

protected slots:
  void accept() override;
  void reject() override;

private:
  QVBoxLayout *myLayout;
  KxQUserPrefsBox *myPrefsBox;
};

#endif // KXQUSERPREFSSINGLEDIALOG_H
