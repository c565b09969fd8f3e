#ifndef FWESNAPSHOTDIALOG_H
#define FWESNAPSHOTDIALOG_H

#include <QDialog>
#include <QPointer>
#include <QSize>

class FWEEditScanWindow;
class KxQmPruvRobotReadingsData;
class QLabel;
class QTimer;
class QToolButton;

/// The camera snapshot of a robot reading of a processed scan beside its
/// analysed version; the arrows step to the previous or next reading on
/// the map (repeating while held).
class FWESnapshotDialog : public QDialog
{
  Q_OBJECT

public:
  FWESnapshotDialog(const QString &title, FWEEditScanWindow *scanWindow);
  ~FWESnapshotDialog() override;

  virtual void setText(const QString &text);
  virtual void setRobotReadings(KxQmPruvRobotReadingsData *robotReadings);
  KxQmPruvRobotReadingsData *robotReadings() const;
  QLabel *captionLabel() const { return myLabel; }
  QLabel *pixmapLabel(int kind) const;
  QToolButton *prevButton() const { return myPrevButton; }
  QToolButton *nextButton() const { return myNextButton; }
  /// The path an image was read from (empty when none).
  QString imagePath(int kind) const;

public slots:
  virtual void handlePrevButtonClicked();
  virtual void handleNextButtonClicked();
  virtual void handleRepeatTimeout();
  virtual void handleRobotReadingsDestroyed(QObject *object);

protected:
  virtual void stepReadings(bool isNext);

private:
  QPointer<FWEEditScanWindow> myScanWindow;
  QLabel *myLabel;
  QLabel *myPixmapLabels[2];
  QSize myImageSizes[2];
  QString myImagePaths[2];
  QToolButton *myPrevButton;
  QToolButton *myNextButton;
  QTimer *myRepeatTimer;
  QPointer<KxQmPruvRobotReadingsData> myCurrentRobotReadings;
  QString myText;
  bool myIsStepping;
};

#endif // FWESNAPSHOTDIALOG_H
