#ifndef KXQCONFIGSECTIONDIALOG_H
#define KXQCONFIGSECTIONDIALOG_H

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QStringList>

class KxQConfigData;
class KxQConfigUserPrefs;
class QCheckBox;
class QPushButton;

/// Lets the user choose the sections of a configuration that take part in
/// loading a file (names read from the file) or in saving (names from the
/// configuration): one check box per section the configuration lets the
/// user edit. When there is nothing to choose it says why and asks whether
/// to go on with the whole file.
class KxQConfigSectionDialog : public QDialog
{
  Q_OBJECT

public:
  /// exec() results.
  enum Result
  {
    RESULT_WHOLE_FILE = 0,
    RESULT_SECTIONS = 1,
    RESULT_CANCELLED = 2
  };

  KxQConfigSectionDialog(const QString &title, const QString &fileName, bool readFile,
                         const QString &label, const QString &question, KxQConfigData *configData,
                         KxQConfigUserPrefs *prefs, const QString &settingsKey,
                         const QStringList &sectionNames, const QStringList &separatorSections,
                         QWidget *parent = nullptr);
  ~KxQConfigSectionDialog() override;

  virtual QStringList selectedSections();
  /// The button that accepts (OK of the list, "Yes" or the "OK" of a
  /// message); null before the layout is made.
  QPushButton *okButton() const;
  /// The check boxes, in the order shown.
  QList<QCheckBox *> sectionBoxes() const;
  /// The message shown instead of a section list (empty with a list).
  QString message() const;

public slots:
  void done(int r) override;

protected slots:
  virtual void handleSelectAll();
  virtual void handleClearAll();
  virtual void handleSectionToggled(bool isOn);
  virtual void handleOk();
  virtual void handleCancel();

protected:
  virtual void setAllChecked(bool isChecked);

private:
  QPointer<KxQConfigData> myConfigDataPtr;
  QPointer<KxQConfigUserPrefs> myPrefs;
  QString mySettingsKey;
  QList<QCheckBox *> mySectionBoxes;
  QPushButton *myOkButton;
  QStringList myShownSections;
  QStringList mySelectedSections;
  bool myIsBulkChange;
  QString myMessage;
};

#endif // KXQCONFIGSECTIONDIALOG_H
