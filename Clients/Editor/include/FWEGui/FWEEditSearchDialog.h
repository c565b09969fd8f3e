#ifndef FWEEDITSEARCHDIALOG_H
#define FWEEDITSEARCHDIALOG_H

#include <QDialog>
#include <QPointer>

#include "FWECore/FWEEditSearchDialogUserPrefs.h"
#include "FWECore/FWEEditSearchOptionsBase.h"
#include "FWECore/FWEEditSearchResultsBase.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTimer;

/// The Find window of the edit windows: a find field with previous and next
/// buttons, and the options and results panels the active edit window
/// supplies. It searches as the user types, after a short delay.
class FWEEditSearchDialog : public QDialog
{
  Q_OBJECT

public:
  explicit FWEEditSearchDialog(QWidget *parent);
  ~FWEEditSearchDialog() override;

  QLineEdit *findEdit() const { return myFindEdit; }
  QPushButton *previousButton() const { return myPreviousButton; }
  QPushButton *nextButton() const { return myNextButton; }
  bool isAdvancedShown() const { return myIsAdvancedShown; }
  bool isExpertParamsChecked() const { return myIsExpertParamsChecked; }
  QTimer *delayTimer() const { return myTimer; }

signals:
  void beginSearch();
  void findText(const QString &subString, int flags, bool isExpertParamsChecked);
  void findText(const QString &subString, int flags);
  void goToPrevious(int flags);
  void goToNext(int flags);
  void goToNextInSelection(int flags);

public slots:
  virtual void setSearchText(const QString &text);
  virtual void resetNavButtons();

protected slots:
  virtual void handleEditWindowActivated(QWidget *w);
  virtual void handleSearchTextChanged();
  virtual void handleOptionsChanged();
  virtual void handlePreviousClicked();
  virtual void handleNextClicked();
  virtual void handleBasicAdvancedClicked();
  virtual void handleConfigChanged();
  virtual void handleSaveSuccess();
  virtual void handleConfigAboutToRestart(int restartType);
  virtual void loadDialogState();
  virtual void saveDialogState();
  virtual void handleEditTimeout();
  virtual void handleSearchResultsChanged();
  virtual void handleSelectedResultChanged();
  virtual void handlePriorityChanged(bool isOn);

protected:
  virtual void connectEditWindow();
  virtual void updateAdvancedShown();
  virtual int searchOptionsFlags();
  virtual void disableSearch();
  virtual void enableSearch();
  virtual void scheduleSearch();
  virtual void startSearch();

  void closeEvent(QCloseEvent *event) override;
  void hideEvent(QHideEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void showEvent(QShowEvent *event) override;

private:
  QPointer<FWEEditSearchDialogUserPrefs> myUserPrefsPtr;
  QPointer<FWEEditSearchOptionsBase> myOptionsPanePtr;
  QPointer<FWEEditSearchResultsBase> myResultsPanePtr;
  QWidget *myBasicContainer = nullptr;
  QWidget *myAdvancedContainer = nullptr;
  QWidget *myResultsContainer = nullptr;
  QLineEdit *myFindEdit = nullptr;
  QPushButton *myPreviousButton = nullptr;
  QPushButton *myNextButton = nullptr;
  QPushButton *myBasicAdvancedButton = nullptr;
  QStackedWidget *myOptionsStack = nullptr;
  QStackedWidget *myResultsStack = nullptr;
  QTimer *myTimer = nullptr;
  int myDelay = 500;
  bool myIsAdvancedShown = false;
  bool myIsExpertParamsChecked = false;
  bool myIsClosing = false;
};

#endif // FWEEDITSEARCHDIALOG_H
