#ifndef KXQUSERPREFSBOX_H
#define KXQUSERPREFSBOX_H

#include <QWidget>

class KxQUserPrefs;
class QLineEdit;

/// A preference page: edits a working copy of one kind of preferences; the
/// application-wide object (the target) changes only when the page saves.
class KxQUserPrefsBox : public QWidget
{
  Q_OBJECT

public:
  KxQUserPrefsBox(KxQUserPrefs *prefs, QWidget *parent = nullptr, const char *name = nullptr);
  ~KxQUserPrefsBox() override;

  /// The tab text, with a mnemonic.
  virtual QString title() = 0;
  virtual KxQUserPrefs *userPrefs();
  virtual void setUserPrefs(KxQUserPrefs *prefs);
  /// Called just before the page's dialog becomes visible.
  virtual void prepareToShow();
  /// The application-wide object the page saves into.
  virtual KxQUserPrefs *targetPrefs() = 0;

  virtual void setLineEditInt(QLineEdit *lineEdit, int value);
  virtual int lineEditInt(QLineEdit *lineEdit);
  virtual void setLineEditDouble(QLineEdit *lineEdit, double value);
  virtual double lineEditDouble(QLineEdit *lineEdit);

public slots:
  virtual void savePrefs();
  virtual void resetPrefs();
  virtual bool verifyInput(bool isShowError);
  bool verifyInput();

private:
  KxQUserPrefs *myUserPrefs;
};

#endif // KXQUSERPREFSBOX_H
