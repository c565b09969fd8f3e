#ifndef KXQUSERPREFSDIALOG_H
#define KXQUSERPREFSDIALOG_H

#include <QDialog>
#include <QList>

class KxQPushButton;
class KxQUserPrefsBox;
class QTabWidget;

/// The tabbed preferences dialog: one tab per page, OK, "Reset..." and
/// Cancel. OK saves every page once all of them accept their input.
class KxQUserPrefsDialog : public QDialog
{
  Q_OBJECT

public:
  enum PageFlags
  {
    ROBOT_COMMANDER_PAGE = 1,
    JOYSTICK_PAGE = 2,
    COMM_PAGE = 8,
    LOCATION_PAGE = 16
  };

  KxQUserPrefsDialog(const QString &caption, QWidget *parent = nullptr, const char *name = nullptr,
                     bool isModal = false, Qt::WindowFlags flags = Qt::WindowFlags(),
                     int pageFlags = 0, bool isAdjustWidth = true, bool isShowAdvanced = false);
  ~KxQUserPrefsDialog() override;

  virtual int addPrefsBox(KxQUserPrefsBox *box);
  virtual bool isReadOnly();
  virtual void setReadOnly(bool isReadOnly);
  void setVisible(bool visible) override;

  QTabWidget *tabWidget() const { return myTabWidget; }
  QList<KxQUserPrefsBox *> pages() const { return myPages; }
  KxQUserPrefsBox *currentPage() const { return myCurrentPage; }
  KxQPushButton *okButton() const { return myOkButton; }
  KxQPushButton *resetButton() const { return myResetButton; }
  KxQPushButton *cancelButton() const { return myCancelButton; }

protected slots:
  void accept() override;
  void reject() override;
  virtual void handleCurrentChanged(int index);
  virtual void handleReset();
  virtual void resetToDefault();

protected:
  virtual QString resetMessage();
  virtual QString resetCaption();
  /// Resets the preferences that no page shows.
  virtual void resetEnvironmentPrefs();

private:
  bool myHasClientPages;
  bool myIsReadOnly;
  QTabWidget *myTabWidget;
  KxQPushButton *myOkButton;
  KxQPushButton *myResetButton;
  KxQPushButton *myCancelButton;
  QList<KxQUserPrefsBox *> myPages;
  KxQUserPrefsBox *myCurrentPage;
  bool myIsShowAdvanced;
};

#endif // KXQUSERPREFSDIALOG_H
