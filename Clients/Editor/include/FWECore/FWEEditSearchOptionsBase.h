#ifndef FWEEDITSEARCHOPTIONSBASE_H
#define FWEEDITSEARCHOPTIONSBASE_H

#include <QPointer>
#include <QWidget>

#include "FWECore/FWEEditSearchDialogUserPrefs.h"

/// The options pane an edit window gives the find dialog: its choices are
/// one integer of flags kept in the dialog's preferences.
class FWEEditSearchOptionsBase : public QWidget
{
  Q_OBJECT

public:
  explicit FWEEditSearchOptionsBase(QWidget *parent = nullptr);
  ~FWEEditSearchOptionsBase() override;

  /// The flags of the pane's controls.
  virtual int searchFlags() = 0;
  /// Takes the dialog's preferences and shows their flags.
  virtual void setUserPrefs(QObject *prefs);
  FWEEditSearchDialogUserPrefs *userPrefs() const { return myUserPrefsPtr.data(); }

  static QString sectionText();
  static QString parameterText();
  static QString valueText();
  static QString descriptionText();

signals:
  void optionsChanged();
  void setSearchText(const QString &text);
  void resetNavButtons();

public slots:
  virtual void handleSearchTextChanged(const QString &text);

protected slots:
  /// Stores the flags and tells the dialog.
  virtual void handleOptionsChanged();

protected:
  virtual void loadOptions() = 0;
  virtual void saveOptions() = 0;
  virtual void setSearchFlags(int flags) = 0;

  QPointer<FWEEditSearchDialogUserPrefs> myUserPrefsPtr;
};

#endif // FWEEDITSEARCHOPTIONSBASE_H
