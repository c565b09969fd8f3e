#ifndef FWEFILETRANSFERCONFIRMDIALOG_H
#define FWEFILETRANSFERCONFIRMDIALOG_H

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVector>

class KxQDirData;
class KxQFileData;
class KxQListBox;
class QLabel;
class QPushButton;

/// Asks before files are overwritten or deleted: one marked entry with a
/// sentence, several with a list. Hands back the entries to go on with:
/// all of them after "Yes", none after "Cancel". The entries stay the
/// caller's.
class FWEFileTransferConfirmDialog : public QDialog
{
  Q_OBJECT

public:
  enum Mode
  {
    OVERWRITE_MODE = 0,
    DELETE_MODE = 1
  };

  FWEFileTransferConfirmDialog(const QString &title, KxQDirData *dirData,
                               const QList<KxQFileData *> &fileList, const QVector<bool> &marks,
                               int mode, QWidget *parent = nullptr, const char *name = nullptr,
                               bool modal = false, Qt::WindowFlags flags = Qt::WindowFlags());
  ~FWEFileTransferConfirmDialog() override;

  virtual QList<KxQFileData *> fileList();
  virtual QString folderText();

  QLabel *messageLabel() const { return myMessageLabel; }
  KxQListBox *listBox() const { return myListBox; }
  QPushButton *yesButton() const { return myYesButton; }
  QPushButton *cancelButton() const { return myCancelButton; }

public slots:
  void accept() override;
  void reject() override;

private:
  QPointer<KxQDirData> myDirData;
  QList<KxQFileData *> myAllList;
  QList<KxQFileData *> myResultList;
  QList<KxQFileData *> myMarkedList;
  QLabel *myMessageLabel = nullptr;
  KxQListBox *myListBox = nullptr;
  QPushButton *myYesButton = nullptr;
  QPushButton *myCancelButton = nullptr;
};

#endif // FWEFILETRANSFERCONFIRMDIALOG_H
