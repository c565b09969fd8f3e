#ifndef FWETASKSDIALOG_H
#define FWETASKSDIALOG_H

#include "FWECore/FWEDialogUserPrefs.h"
#include "FWETasks/FWETasksGoalsBox.h"
#include "KxQGui/KxQDialogWithRobotId.h"

#include <QPointer>

class FWETasksGoalsBox;
class QDialogButtonBox;
class QLabel;
class QVBoxLayout;

/// Geometry of a macros, routes or trace dialog under "/Dialog/"<sub group>.
class FWETasksDialogUserPrefs : public FWEDialogUserPrefs
{
  Q_OBJECT

public:
  FWETasksDialogUserPrefs(const QString &subGroup, int width, int height, bool isRead,
                          QObject *parent = nullptr, const char *name = nullptr);
  ~FWETasksDialogUserPrefs() override;

  bool setPrefs(const KxQUserPrefs *other) override;
  KxQUserPrefs *clone() override;
  KxQUserPrefs *createDefault() override;
};

class FWEMacrosDialogUserPrefs : public FWETasksDialogUserPrefs
{
  Q_OBJECT

public:
  explicit FWEMacrosDialogUserPrefs(const QString &subGroup = QStringLiteral("Macros"),
                                    bool isRead = true, QObject *parent = nullptr);
  bool setPrefs(const KxQUserPrefs *other) override;
  KxQUserPrefs *clone() override;
  KxQUserPrefs *createDefault() override;
};

class FWERoutesDialogUserPrefs : public FWETasksDialogUserPrefs
{
  Q_OBJECT

public:
  explicit FWERoutesDialogUserPrefs(const QString &subGroup = QStringLiteral("Routes"),
                                    bool isRead = true, QObject *parent = nullptr);
  bool setPrefs(const KxQUserPrefs *other) override;
  KxQUserPrefs *clone() override;
  KxQUserPrefs *createDefault() override;
};

/// A robot's macros or routes in a dialog of their own: a frame around a
/// goals box that is rebuilt whenever the robot changes.
class FWETasksDialog : public KxQDialogWithRobotId
{
  Q_OBJECT

public:
  FWETasksDialog(int prefsKind, QWidget *parent);
  ~FWETasksDialog() override;

  FWETasksGoalsBox *goalsBox() const { return myGoalsBox.data(); }
  QWidget *containerWidget() const { return myContainer; }
  FWETasksDialogUserPrefs *userPrefs() const { return myUserPrefsPtr.data(); }

public slots:
  void setRobotId(int robotId) override;
  virtual void loadDialogState();
  virtual void saveDialogState();

protected:
  virtual void rebuildContents() = 0;
  /// Builds the form: label text, spacing of the layout (-1: none set).
  void setupForm(const char *objectName, const QString &labelText, int spacing);
  /// Puts a new goals box into the container.
  void placeGoalsBox(FWETasksGoalsBox *box);
  void clearGoalsBox();

  QPointer<FWETasksDialogUserPrefs> myUserPrefsPtr;
  QPointer<FWETasksGoalsBox> myGoalsBox;
  QVBoxLayout *myLayout = nullptr;
  QLabel *myLabel = nullptr;
  QWidget *myContainer = nullptr;
  QDialogButtonBox *myButtonBox = nullptr;
};

class FWEMacrosDialog : public FWETasksDialog
{
  Q_OBJECT

public:
  explicit FWEMacrosDialog(QWidget *parent);
  ~FWEMacrosDialog() override;

public slots:
  void loadDialogState() override;
  void saveDialogState() override;

protected:
  void rebuildContents() override;
};

class FWERoutesDialog : public FWETasksDialog
{
  Q_OBJECT

public:
  explicit FWERoutesDialog(QWidget *parent);
  ~FWERoutesDialog() override;

public slots:
  void loadDialogState() override;
  void saveDialogState() override;

protected:
  void rebuildContents() override;
};

#endif // FWETASKSDIALOG_H
