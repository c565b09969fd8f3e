#ifndef KXQROBOTFILEEDITBOX_H
#define KXQROBOTFILEEDITBOX_H

#include "KxQGui/KxQDirDialog.h"
#include "KxQGui/KxQFileEditBox.h"

#include <QPointer>

/// A file-name field for a file on a robot: its button opens the file
/// dialog over the robot's directory, which ends as cancelled when the
/// robot disconnects. Robot id 0 browses the local disk.
class KxQRobotFileEditBox : public KxQFileEditBox
{
  Q_OBJECT

public:
  KxQRobotFileEditBox(int robotId, const QString &filePathName, const QString &defaultPath,
                      const QString &filters, const QString &strippedFilters, int dialogType,
                      const QString &caption, QWidget *parent = nullptr, const char *name = nullptr,
                      int charWidth = 0);
  ~KxQRobotFileEditBox() override;

  /// The robot's file dialog once made, else null.
  KxQDirDialog *fileDialog() const { return myFileDialog.data(); }

public slots:
  void handleChooseButtonClicked() override;
  virtual void onRobotConnectionChanged(int robotId, bool isConnected);

private:
  int myRobotId;
  QString myStrippedFilters;
  QPointer<KxQDirDialog> myFileDialog;
};

#endif // KXQROBOTFILEEDITBOX_H
