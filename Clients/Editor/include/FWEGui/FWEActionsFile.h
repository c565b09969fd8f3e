#ifndef FWEACTIONSFILE_H
#define FWEACTIONSFILE_H

#include "KxQGui/KxQActionSet.h"

#include <QIcon>
#include <QPointer>
#include <QStringList>

class FWEEditWindow;
class KxQAction;
class QWidget;

/// The File actions of the main window: open, close, save, save as, import
/// configuration and exit. It also holds the two save routines every other
/// part of the application calls to save an edit window.
class FWEActionsFile : public KxQActionSet
{
  Q_OBJECT

public:
  enum
  {
    ROBOT_CONNECTION_EVENT_CODE = 32354
  };

  explicit FWEActionsFile(QObject *parent);
  ~FWEActionsFile() override;

  KxQAction *openAction();
  KxQAction *closeAction();
  KxQAction *saveAction();
  KxQAction *saveAsAction();
  KxQAction *importConfigAction();
  KxQAction *exitAction();

  /// Saves the window to its own target (Save As when it has none); false
  /// when nothing was saved.
  Q_INVOKABLE virtual bool saveEditWindow(FWEEditWindow *editWindow);
  /// Asks for a name and saves the window under it; false when nothing was
  /// written (cancelled, refused or failed). A file that exists under the
  /// name it will write is replaced only on the user's word; No comes back
  /// to the dialog, as does a name too long for one of the files the save
  /// writes. Blocking, the answer comes once the file is written.
  /// savedFileName receives the name written, null after an error.
  virtual bool handleSaveAs(FWEEditWindow *editWindow, QString *savedFileName, bool isBlocking,
                            bool isCopy);
  /// True when nothing exists at the path or the user agrees to replace it.
  virtual bool confirmReplaceFile(const QString &filePathName);

public slots:
  virtual void handleNew();
  virtual void handleOpen();
  virtual void handleClose();
  virtual void handleSave();
  virtual void handleSaveAs();
  virtual void handleImportConfig();
  virtual void handleExit();
  virtual void handleEditWindowActivated(QWidget *window);
  virtual void handleCanSaveChanged(bool isEnabled);
  virtual void handleRobotConnectionChanged(int robotId, bool isConnected);

public:
  virtual FWEEditWindow *activeEditWindow();
  /// Opens chosen paths: other files first, then scans, each list from its
  /// last path to its first, so the first file ends up active.
  virtual void openFiles(QStringList paths);

protected:
  void customEvent(QEvent *event) override;

private:
  /// What came of a name chosen in the Save As.
  enum SaveAsStep
  {
    SAVE_AS_WRITTEN,
    SAVE_AS_NOT_WRITTEN,
    /// The user keeps the file that is there, or the name was refused.
    SAVE_AS_CHOOSE_AGAIN
  };

  /// Enables the actions for the current edit window.
  void updateActions();
  /// Saves the window under the name chosen (which becomes the name
  /// written) once the user agrees to what it replaces.
  SaveAsStep saveAsChosen(QPointer<FWEEditWindow> &window, QString *fileName,
                          const QString &selectedFilter, bool isBlocking, bool isCopy);
  /// Why a Save As to filePathName is refused before it writes anything (a
  /// file it writes whose name is longer than its folder takes), or null.
  QString refusedSaveName(FWEEditWindow *window, const QString &filePathName,
                          const QString &selectedFilter);

  KxQAction *myOpenAction = nullptr;
  KxQAction *myCloseAction = nullptr;
  KxQAction *mySaveAction = nullptr;
  KxQAction *mySaveAsAction = nullptr;
  KxQAction *myImportConfigAction = nullptr;
  KxQAction *myExitAction = nullptr;
  QIcon mySaveIcon;
  QIcon myRemoteSaveIcon;
  QPointer<FWEEditWindow> myEditWindow;
};

#endif // FWEACTIONSFILE_H
