#ifndef FWEEDITWINDOW_H
#define FWEEDITWINDOW_H

#include "KxQCore/KxQCustomEvent.h"

#include <QCursor>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class FWEActionsRobotTools;
class FWEUndoStack;
class KxQActionsRobot;

/// Posted by a closing edit window to the main window.
class FWEEditWindowEvent : public KxQCustomEvent
{
public:
  enum
  {
    EVENT_TYPE = 43513
  };
  enum Kind
  {
    WINDOW_CLOSED = 0
  };

  explicit FWEEditWindowEvent(const QString &filePathName, int kind = WINDOW_CLOSED);
  ~FWEEditWindowEvent() override;

  int kind() const;
  QString filePathName() const;

private:
  int myKind;
  QString myFilePathName;
};

/// Base of every document window in the main window's document area: file
/// path and display name, the robot a local copy of a robot file belongs
/// to, the undo stack, the capability answers and the close protocol.
class FWEEditWindow : public QWidget
{
  Q_OBJECT

public:
  /// Passed through by addEditWindow to the scan windows; no meaning here.
  enum EditWindowAddAction
  {
    ADD_ACTION_NONE = 0,
    ADD_ACTION_BATCH_FIRST = 1,
    ADD_ACTION_BATCH_NEXT = 2
  };

  /// Posted to a window to make it close (after a save the close asked for).
  enum
  {
    CLOSE_REQUEST_EVENT_TYPE = 40983
  };

  FWEEditWindow(const QString &filePathName, QWidget *parent, const char *name, bool isNew);
  ~FWEEditWindow() override;

  virtual QString editWindowName();
  virtual QString storedEditWindowName();
  virtual QString robotName();
  virtual QString fileFormat();
  virtual int remoteTargetType() = 0;
  virtual QString fileName();
  virtual QString dirName();
  virtual QString filePathName();
  virtual bool isNew();
  virtual bool isValid();
  virtual bool isRemoteFile();
  virtual QString remoteRobotName();
  virtual QString remoteFilePathName();
  virtual int remoteRobotId();
  virtual int findRemoteRobotId(bool store);
  virtual void changeRemoteRobotId(int robotId);
  virtual int parentRobotId();
  virtual void setParentRobotId(int robotId);
  virtual bool isForRobot(int robotId);
  virtual QString titleRobotName();
  virtual QString titleFileName();
  virtual void rename(const QString &filePathName);
  virtual bool isEditable();
  virtual void setEditable(bool isEditable);
  virtual QString fileFilter();
  virtual QString defaultSaveAsFilePathName();
  virtual QString saveAsCaption();
  virtual bool doPreSave();
  virtual QString saveAsFilePathName(const QString &filePathName, const QString &filter);
  virtual bool isSaveAsAllowed(const QString &filePathName, const QString &filter);
  virtual bool saveAs(const QString &filePathName, const QString &filter);
  virtual bool blockingSave();
  virtual bool blockingSaveAs(const QString &filePathName, const QString &filter);
  /// Save steps of the File actions, with the robot target of a copy. The
  /// base forwards to the shorter forms; saveAs gives 0 done, 1 ask again,
  /// 2 failed.
  virtual bool doPreSave(const QString &filePathName, const QString &selectedFilter);
  /// The name the window would save under; changed tells whether
  /// characters the format refuses were removed (clean asks for that).
  virtual QString saveAsFilePathName(const QString &filePathName, const QString &selectedFilter,
                                     bool clean, bool *changed);
  /// Whether replacing an existing file needs the user's word.
  virtual bool isOverwriteCheckNeeded(const QString &filePathName, const QString &filter);
  /// The files a Save As to filePathName writes: the file itself, and the
  /// files its format keeps beside it.
  virtual QStringList savedFilePathNames(const QString &filePathName,
                                         const QString &selectedFilter);
  virtual int saveAs(const QString &filePathName, const QString &robotName,
                     const QString &remoteFilePathName, const QString &selectedFilter, bool isCopy);
  virtual bool blockingSaveAs(const QString &filePathName, const QString &robotName,
                              const QString &remoteFilePathName, const QString &selectedFilter,
                              bool isCopy);
  /// Waits for the end of the save a saveAs that gave 0 started; true once
  /// its file is written. A write that failed the window has shown with its
  /// cause. The base writes within saveAs.
  virtual bool waitForSave();
  virtual void setSaveInProgress(bool isInProgress);
  virtual bool isSaveInProgress();
  virtual bool canCut();
  virtual bool canDraw();
  virtual bool canSnap();
  virtual bool canSelect();
  virtual bool canSave();
  virtual bool hasFile();
  virtual bool confirmSave(int robotId);
  virtual bool isModified();
  virtual bool isSearchable() = 0;
  virtual QWidget *searchOptions() = 0;
  virtual QWidget *searchResults() = 0;
  virtual QWidget *topLevelEditWindow();
  virtual void setTopLevelEditWindow(QWidget *window);
  virtual FWEUndoStack *undoStack();
  virtual bool isCloseRequested();
  virtual bool isClosing();
  /// The robot command actions of this window (robot 0 until a menu binds them).
  virtual KxQActionsRobot *robotActions();
  /// The robot tool window actions of this window.
  virtual FWEActionsRobotTools *robotToolsActions();

  /// The path lies in the file transfer folder, where robot files are
  /// copied for editing.
  bool isInTransferTempPath(const QString &path);
  /// Closes the window without its close question, its changes dropped:
  /// the caller has asked about them. A save under way is still waited for.
  bool closeDiscarding();
  /// Closes the window as its robot ends (a restart, its connection lost):
  /// a modified window asks whether to keep a local copy of the changes,
  /// which the robot will not have, and goes once a copy is written or the
  /// user said No. Its question has no Cancel.
  bool closeAsRobotEnds(const QString &robotName);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

public slots:
  virtual void save();
  virtual void handleCut();
  virtual void updateContents();
  virtual void handleUndoStackCleanChanged(bool isClean);
  /// Searches the window's contents; windows that offer no search keep
  /// this, which does nothing.
  virtual void handleFindText(const QString &subString, int flags);
  virtual void setInitialFocus();
  virtual void releaseFocus();
  virtual void showMinimized();
  virtual void showMaximized();
  virtual void showNormal();
  void overrideAppCursor(const QCursor &cursor);
  void restoreAppCursor();

protected slots:
  virtual void handleMapChangeInProgressChanged(bool isInProgress);

signals:
  void filePathNameChanged(const QString &newFilePathName, const QString &oldFilePathName);
  void remoteRobotIdChanged(int oldRemoteId, int newRemoteId);
  void aboutToClose();
  void cancellingClose(QWidget *w);
  void canCutChanged(bool isEnabled);
  void canDrawChanged(bool isEnabled);
  void canSelectChanged(bool isEnabled);
  void canSaveChanged(bool isEnabled);
  void editWindowDestroyed(const QString &fileName);
  void selectedRobotChanged(const QString &robotName);

protected:
  virtual void polish();
  virtual QString suggestedSaveAsFilePathName();
  virtual void updateWindowTitle();
  virtual void setFilePathName(const QString &filePathName);
  virtual void setRemoteRobotId(int robotId);
  virtual void clearNew();
  /// Asks each time a modified window closes: Save where it can save,
  /// else a copy (Save As), else, while work of its own keeps it from
  /// saving, the close waits for that work's end and asks then.
  virtual bool isCloseable();
  /// What keeps a modified window from saving until it ends (a map's
  /// insert), as the status bar says it while a close waits; empty when
  /// nothing does.
  virtual QString closeWaitText();
  /// Whether a modified window that cannot save now offers a copy at its
  /// close; one that asked in its own way already says no.
  virtual bool isCopyOfferedOnClose();
  /// The work a close waited for has ended: the close goes on and asks.
  void resumeWaitingClose();
  virtual void doCloseEvent(QCloseEvent *event);
  virtual void discardChanges();

  bool event(QEvent *evt) override;
  void customEvent(QEvent *evt) override;
  void closeEvent(QCloseEvent *event) override;
  /// Closes when isCloseable() allows, else ignores the event; false when
  /// the window went while its close question was up.
  bool closeIfCloseable(QCloseEvent *event);

  void setValid(bool isValid);
  void setStoredEditWindowName(const QString &name);
  void setExplicitRobotName(const QString &name);
  /// Marks the window as closing before the close event that follows.
  void setClosing(bool isClosing) { myIsClosing = isClosing; }
  /// A save that was to end in the window's close failed, and the window
  /// has said why: its close question comes back (in a quit too).
  void askAgainAfterFailedSave();

  QPointer<QWidget> mySearchOptionsWidget;
  QPointer<QWidget> mySearchResultsWidget;

private:
  /// A close question's answer when the window went while it was up, and
  /// when the window stopped being modified meanwhile (the question is moot).
  enum
  {
    CLOSE_QUESTION_GONE = -1,
    CLOSE_QUESTION_MOOT = -2
  };

  void setFilePathNameInternal(const QString &filePathName);
  void setMaximizedPref(bool isMaximized);
  /// The close question, Yes, No or Cancel (none as the robot ends): save
  /// the changes, or (isCopy) keep them in a copy. It is kept through a
  /// quit, and withdraws itself once the window is no longer modified.
  int askCloseQuestion(bool isCopy);
  /// The copy a close question's Yes asks for: true once it is written.
  bool saveCopyForClose();
  /// As the robot ends, a configuration may be kept as other types too.
  void offerOtherCopies();

  QString myFilePathName;
  QString myFileName;
  QString myDirName;
  QString myTitleRobotName;
  QString myTitleFileName;
  QString myEditWindowName;
  QString myStoredEditWindowName;
  QString myExplicitRobotName;
  FWEUndoStack *myUndoStack;
  bool myIsCloseRequested;
  bool myIsClosing;
  bool myIsCursorOverridden;
  bool myIsNew;
  bool myIsValid;
  QPointer<QObject> myMapChangeSource;
  KxQActionsRobot *myRobotActions = nullptr;
  FWEActionsRobotTools *myRobotToolsActions = nullptr;
  QWidget *myTopLevelEditWindow;
  int myRemoteRobotId;
  int myParentRobotId;
  bool myIsEditable;
  bool myIsCloseWaiting = false;
  bool myIsDiscardingClose = false;
  /// Set once the window closes as its robot ends: the robot's name.
  QString myEndingRobotName;
};

#endif // FWEEDITWINDOW_H
