#ifndef FWEMAPRELOADDIALOG_H
#define FWEMAPRELOADDIALOG_H

#include <QMessageBox>
#include <QPointer>

class FWEEditMapWindow;
class QAbstractButton;

/// Tells the user that the map on the robot changed under an open map
/// window and asks how to reload it: plainly, discarding the window's
/// changes, or after saving a copy of them.
class FWEMapReloadDialog : public QMessageBox
{
  Q_OBJECT

public:
  enum ReloadChoice
  {
    NO_CHOICE = 1,
    RELOAD = 2,
    DISCARD_AND_RELOAD = 3,
    SAVE_COPY_AND_RELOAD = 4,
    CHOICE_SLOTS = 5
  };

  FWEMapReloadDialog(FWEEditMapWindow *mapWindow, bool isModified, bool isMapNameChanged,
                     bool isConfigChange);
  ~FWEMapReloadDialog() override;

  /// The choice of the clicked button; NO_CHOICE without one.
  int clickedReloadChoice();
  QAbstractButton *choiceButton(int choice) const;

private:
  QPointer<FWEEditMapWindow> myMapWindowPtr;
  bool myIsModified;
  bool myIsMapNameChanged;
  bool myIsConfigChange;
  QAbstractButton *myButtons[CHOICE_SLOTS] = {};
};

#endif // FWEMAPRELOADDIALOG_H
