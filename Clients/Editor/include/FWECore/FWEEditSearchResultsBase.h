#ifndef FWEEDITSEARCHRESULTSBASE_H
#define FWEEDITSEARCHRESULTSBASE_H

#include <QPointer>
#include <QWidget>

#include "FWECore/FWEEditSearchDialogUserPrefs.h"

class FWEEditWindow;

/// The results pane an edit window gives the find dialog: runs a search,
/// lists what it found and steps through it.
class FWEEditSearchResultsBase : public QWidget
{
  Q_OBJECT

public:
  explicit FWEEditSearchResultsBase(QWidget *parent = nullptr);
  ~FWEEditSearchResultsBase() override;

  /// Takes the search dialog's preferences, then applies them.
  virtual void setUserPrefs(QObject *prefs);
  FWEEditSearchDialogUserPrefs *userPrefs() const;
  virtual void setEditWindow(FWEEditWindow *window);
  FWEEditWindow *editWindow() const;

signals:
  void searchResultsChanged();
  void selectedResultChanged();

public slots:
  virtual void handleBeginSearch() {}
  virtual void handleFindText(const QString &subString, int flags, bool isExpertParamsChecked) = 0;
  void handleFindText(const QString &subString, int flags)
  {
    handleFindText(subString, flags, false);
  }
  virtual bool canGoToPrevious(int flags) = 0;
  virtual void handleGoToPrevious(int flags) = 0;
  virtual bool canGoToNext(int flags) = 0;
  virtual void handleGoToNext(int flags) = 0;
  virtual void handleGoToNextInSelection(int flags) = 0;

protected:
  /// Shows what the preferences hold (column widths); nothing by default.
  virtual void applyUserPrefs() {}
  virtual void handleSearchHook2() {}

private:
  QPointer<FWEEditSearchDialogUserPrefs> myUserPrefsPtr;
  QPointer<FWEEditWindow> myEditWindowPtr;
};

#endif // FWEEDITSEARCHRESULTSBASE_H
