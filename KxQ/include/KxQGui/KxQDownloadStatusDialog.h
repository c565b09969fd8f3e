#ifndef KXQDOWNLOADSTATUSDIALOG_H
#define KXQDOWNLOADSTATUSDIALOG_H

#include "KxQCore/KxQHasModifiableRobotId.h"

#include <QDialog>
#include <QPointer>

class KxQCheckBox;
class KxQDownloadStatusData;
class KxQLabel;
class KxQPushButton;
class QMainWindow;
class QTextEdit;

/// Tells the user that a robot's configuration changed and new data is
/// being downloaded (wait cursor and status-bar text), keeps the download
/// lines in a details panel and acknowledges the download on OK.
class KxQDownloadStatusDialog : public QDialog, public KxQHasModifiableRobotId
{
  Q_OBJECT

public:
  enum
  {
    MAX_DETAIL_LINES = 100
  };

  KxQDownloadStatusDialog(int robotId, const QString &caption, QMainWindow *mainWindow,
                          const char *name = nullptr, bool isModal = false,
                          Qt::WindowFlags flags = Qt::WindowFlags());
  ~KxQDownloadStatusDialog() override;

  int robotId() const override;

  KxQLabel *statusLabel() const { return myStatusLabel; }
  KxQCheckBox *doNotShowCheckBox() const { return myDoNotShowCheckBox; }
  QTextEdit *details() const { return myDetails; }
  KxQPushButton *okButton() const { return myOkButton; }
  KxQPushButton *detailsButton() const { return myDetailsButton; }
  bool isOverrideCursorSet() const { return myIsOverrideCursorSet; }

  static const char *const SHOW_KEY;

public slots:
  void setRobotId(int robotId) override;
  virtual void handleSubjectChanged();
  virtual void handleDownloadInfoAdded(const QString &info, int type);

protected slots:
  void accept() override;
  virtual void showExtension(bool isShow);

protected:
  virtual void updateDisplay();
  void hideEvent(QHideEvent *event) override;

private:
  void showStatusBarMessage(const QString &text);

  int myRobotId;
  QString myRobotName;
  QMainWindow *myMainWindow;
  QPointer<KxQDownloadStatusData> myDownloadDataPtr;
  KxQLabel *myStatusLabel;
  KxQCheckBox *myDoNotShowCheckBox;
  QTextEdit *myDetails;
  KxQPushButton *myDetailsButton;
  KxQPushButton *myOkButton;
  bool myIsLastInProgress;
  bool myIsOverrideCursorSet;
};

#endif // KXQDOWNLOADSTATUSDIALOG_H
