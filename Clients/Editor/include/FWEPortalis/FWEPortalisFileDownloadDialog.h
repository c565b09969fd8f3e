#ifndef FWEPORTALISFILEDOWNLOADDIALOG_H
#define FWEPORTALISFILEDOWNLOADDIALOG_H

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

/// Progress of one download of the web configuration window.
class FWEPortalisFileDownloadDialog : public QDialog
{
  Q_OBJECT

public:
  FWEPortalisFileDownloadDialog(const QString &serverName, QWidget *parent);
  ~FWEPortalisFileDownloadDialog() override;

  QLabel *statusLabel() const { return myStatusLabel; }
  QLabel *fileLabel() const { return myFileLabel; }
  QProgressBar *progressBar() const { return myProgressBar; }
  QPushButton *openFolderButton() const { return myOpenFolderButton; }
  QPushButton *closeButton() const { return myCloseButton; }
  QString downloadFileName() const { return myDownloadFileName; }

public slots:
  virtual void setDownloadFileName(const QString &fileName);
  virtual void setBytesReceived(qint64 receivedSize, qint64 totalSize);
  virtual void setComplete(bool isComplete);
  virtual void openDownloadFolder();

protected:
  virtual void updateStatusText(qint64 completeSize);
  virtual void updateFileNameLabel();
  void resizeEvent(QResizeEvent *event) override;

private:
  QLabel *myStatusLabel;
  QLabel *myFileLabel;
  QProgressBar *myProgressBar;
  QPushButton *myOpenFolderButton;
  QPushButton *myCloseButton;
  QString myDownloadFileName;
  qint64 myBytesReceived = 0;
  qint64 myTotalBytes = -1;
};

#endif // FWEPORTALISFILEDOWNLOADDIALOG_H
