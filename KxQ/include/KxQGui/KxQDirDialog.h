#ifndef KXQDIRDIALOG_H
#define KXQDIRDIALOG_H

#include <QDialog>
#include <QPointer>

class KxQDirBox;
class KxQDirData;
class KxQLabel;
class KxQLocalDirData;
class KxQPushButton;

/// The client's own file dialog over the local disk (robot id 0) or a
/// robot's files. exec gives 1 once a path passed the check, 0 on Cancel and
/// 101 for the special button.
class KxQDirDialog : public QDialog
{
  Q_OBJECT

public:
  enum
  {
    SPECIAL_RESULT = 101
  };
  /// Modes: any typed name is taken, or only one the shown folder holds.
  enum Mode
  {
    MODE_ANY_NAME = 0,
    MODE_EXISTING_NAME = 1
  };

  KxQDirDialog(const QString &title, int robotId, const QString &okText, const QString &specialText,
               const QString *unused = nullptr, QWidget *parent = nullptr,
               const char *name = nullptr, bool modal = false,
               Qt::WindowFlags flags = Qt::WindowFlags());
  ~KxQDirDialog() override;

  virtual QString selectedFilePathName();
  virtual KxQDirData *dirData();
  virtual void setMode(int mode);
  virtual int mode();
  virtual void setFileName(const QString &fileName);

  static int defaultWidth();
  static int defaultHeight();

  // The parts, for owners and tests.
  KxQDirBox *dirBox() const { return myDirBox; }
  KxQLabel *headerLabel() const { return myHeaderLabel; }
  KxQPushButton *specialButton() const { return mySpecialButton; }
  KxQPushButton *okButton() const { return myOkButton; }
  KxQPushButton *cancelButton() const { return myCancelButton; }

public slots:
  virtual void setFilters(const QString &filters, const QString &strippedFilters);
  virtual void setSelectedFilter(const QString &filter);
  virtual void setHeaderText(const QString &text);

protected slots:
  virtual void handleFileSelected(const QString &filePathName);
  void accept() override;
  void reject() override;
  virtual void handleSpecial();

protected:
  /// Decides the chosen path; false leaves the dialog open.
  virtual bool checkSelection();

private:
  int myMode;
  int myRobotId;
  QString mySelectedFilePathName;
  KxQLabel *myHeaderLabel;
  KxQDirBox *myDirBox;
  KxQPushButton *mySpecialButton;
  KxQPushButton *myOkButton;
  KxQPushButton *myCancelButton;
  QPointer<KxQLocalDirData> myLocalDirData;
};

#endif // KXQDIRDIALOG_H
