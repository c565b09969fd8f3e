#ifndef FWEROBOTDIGITALIODIALOG_H
#define FWEROBOTDIGITALIODIALOG_H

#include "KxQGui/KxQDialogWithRobotId.h"

#include <QPointer>

class FWERobotDigitalIODialogUserPrefs;
class KxQDigitalIOData;
class QDialogButtonBox;
class QLabel;
class QListView;
class QSplitter;

/// A robot's custom digital inputs and outputs as rows of small widgets;
/// outputs switch on a click on their icon or Space.
class FWERobotDigitalIODialog : public KxQDialogWithRobotId
{
  Q_OBJECT

public:
  explicit FWERobotDigitalIODialog(QWidget *parent = nullptr);
  ~FWERobotDigitalIODialog() override;

  /// Makes the robot tools' dialog of this kind (main window as parent).
  static KxQDialogWithRobotId *create(QWidget *parent);

  QListView *inputListView() const { return myListViewInput; }
  QListView *outputListView() const { return myListViewOutput; }
  QWidget *inputContainer() const { return myContainerInput; }
  QWidget *outputContainer() const { return myContainerOutput; }
  QSplitter *splitter() const { return mySplitter; }

public slots:
  void setRobotId(int robotId) override;

protected slots:
  virtual void onInputDataChanged();
  virtual void onOutputDataChanged();

protected:
  virtual void restoreDialogState();
  virtual void saveDialogState();
  virtual void updateForRobot();
  virtual void updateInputWidgets();
  virtual void updateOutputWidgets();

private:
  void buildForm();

  QPointer<FWERobotDigitalIODialogUserPrefs> myUserPrefsPtr;
  QPointer<KxQDigitalIOData> myInputDataPtr;
  QPointer<KxQDigitalIOData> myOutputDataPtr;
  int myInputCount = 0;
  int myOutputCount = 0;
  QSplitter *mySplitter = nullptr;
  QWidget *myContainerInput = nullptr;
  QLabel *myLabelInput = nullptr;
  QListView *myListViewInput = nullptr;
  QWidget *myContainerOutput = nullptr;
  QLabel *myLabelOutput = nullptr;
  QListView *myListViewOutput = nullptr;
  QDialogButtonBox *myButtonBox = nullptr;
  bool myIsRobotSet = false;
};

#endif // FWEROBOTDIGITALIODIALOG_H
