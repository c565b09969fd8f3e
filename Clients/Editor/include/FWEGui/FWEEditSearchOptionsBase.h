#ifndef FWEEDITSEARCHOPTIONSBASE_H
#define FWEEDITSEARCHOPTIONSBASE_H

#include <QPointer>
#include <QWidget>

#include "FWEGui/FWEEditSearchDialogUserPrefs.h"

/// The options pane an edit window gives the find dialog: its choices are
/// one integer of flags kept in the dialog's preferences.
class FWEEditSearchOptionsBase : public QWidget
{
  Q_OBJECT

public:
  explicit FWEEditSearchOptionsBase(QWidget* parent = nullptr);
  ~FWEEditSearchOptionsBase() override;

  virtual int optionsFlags() = 0;
  /// Takes the preferences and shows their flags.
  virtual void setUserPrefs(FWEEditSearchDialogUserPrefs* prefs);
  FWEEditSearchDialogUserPrefs* userPrefs() const { return myUserPrefsPtr.data(); }

signals:
  void optionsChanged();
  void setSearchText(const QString& text);
  void resetNavButtons();

public slots:
  virtual void handleSearchTextChanged(const QString& text);

protected slots:
  /// Stores the flags and tells the dialog.
  virtual void handleOptionsChanged();

protected:
  virtual void loadFromPrefs() = 0;
  virtual void saveToPrefs() = 0;
  virtual void setOptionsFlags(int flags) = 0;

  QPointer<FWEEditSearchDialogUserPrefs> myUserPrefsPtr;
};

#endif // FWEEDITSEARCHOPTIONSBASE_H
