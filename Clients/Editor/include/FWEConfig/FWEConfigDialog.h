#ifndef FWECONFIGDIALOG_H
#define FWECONFIGDIALOG_H

#include <QDialog>
#include <QPointer>

class FWEUndoProxyModel;
class FWEUndoStack;
class KxQCheckBox;
class KxQConfigBox2;
class KxQConfigData;
class KxQConfigUserPrefs;
class KxQPushButton;
class QAction;

/// Edits one configuration outside a configuration window, with an undo
/// stack of its own: Apply and OK announce the edits, Cancel undoes them.
class FWEConfigDialog : public QDialog
{
  Q_OBJECT

public:
  FWEConfigDialog(KxQConfigData *configData, QWidget *parent = nullptr,
                  Qt::WindowFlags flags = Qt::WindowFlags());
  ~FWEConfigDialog() override;

  virtual void setConfigData(KxQConfigData *configData);
  virtual bool isModified();

  KxQConfigData *configData() const;
  FWEUndoStack *undoStack() const { return myUndoStack; }
  KxQConfigBox2 *configBox() const { return myConfigBox; }
  KxQPushButton *okButton() const { return myOkButton; }
  KxQPushButton *applyButton() const { return myApplyButton; }
  KxQPushButton *cancelButton() const { return myCancelButton; }
  KxQPushButton *fileButton() const { return myFileButton; }
  bool isShowingWaitMessage() const { return myIsShowingWaitMessage; }

signals:
  void applied();

public slots:
  virtual void show();
  virtual void handleOk();
  virtual void handleApply();
  virtual void handleExpertCheckBoxToggled(bool isOn);
  virtual void handleFileTriggered(QAction *action);
  virtual void handleAboutToSave();
  virtual void handleSaveSuccess();
  virtual void handleSaveFailure(const QString &paramName, const QString &extraInfo);
  virtual void handleAboutToSaveToFile(const QString &fileName);
  virtual void handleSaveToFileComplete(bool isSuccess, const QString &extraInfo);
  virtual void handleAboutToLoadFromFile(const QString &fileName);
  virtual void handleLoadFromFileComplete(bool isSuccess, const QString &extraInfo);
  virtual void handleConfigChanged();
  virtual void handleLocalConfigFileNameChanged(const QString &newName, const QString &oldName);
  virtual void updateButtonsEnabled();
  void done(int result) override;
  void accept() override;
  void reject() override;

protected:
  virtual void updateTitle(bool isFresh);
  virtual void showStatusMessage(const QString &text);
  virtual void fileActionCompleted();
  virtual void loadFromFile();
  virtual void saveToFile();
  virtual QString chooseSaveFileName();
  virtual void setWidgetsEnabled(bool isEnabled);
  virtual void rememberGeometry();

  void closeEvent(QCloseEvent *event) override;
  void hideEvent(QHideEvent *event) override;
  void showEvent(QShowEvent *event) override;

private:
  QString myLocalFileName;
  QPointer<KxQConfigData> myConfigDataPtr;
  FWEUndoProxyModel *myUndoProxyModel;
  FWEUndoStack *myUndoStack;
  KxQConfigUserPrefs *myPrefs;
  KxQCheckBox *myExpertCheckBox;
  KxQConfigBox2 *myConfigBox;
  KxQPushButton *myOkButton;
  KxQPushButton *myCancelButton;
  KxQPushButton *myApplyButton;
  KxQPushButton *myFileButton;
  QAction *myLoadAction;
  QAction *mySaveAction;
  bool myIsSaving = false;
  bool myIsShowingWaitMessage = false;
};

#endif // FWECONFIGDIALOG_H
