#ifndef KXQCLIENTROBOTADVANCEDPREFSBOX_H
#define KXQCLIENTROBOTADVANCEDPREFSBOX_H

#include "KxQGui/KxQUserPrefsBox.h"

#include <QIntValidator>
#include <QStyledItemDelegate>

class KxQClientRobotUserPrefs;
class QTableWidget;

/// The "&Advanced Comm" page: the request interval of every kind of data
/// the current robot sends, in a table.
class KxQClientRobotAdvancedPrefsBox : public KxQUserPrefsBox
{
  Q_OBJECT

public:
  enum
  {
    NAME_COL = 0,
    DISPLAY_NAME_COL = 1,
    INTERVAL_COL = 2,
    MIN_INTERVAL = 100,
    MAX_INTERVAL = 9999
  };

  KxQClientRobotAdvancedPrefsBox(KxQClientRobotUserPrefs *prefs, QWidget *parent = nullptr,
                                 const char *name = nullptr);
  ~KxQClientRobotAdvancedPrefsBox() override;

  QString title() override;
  void setUserPrefs(KxQUserPrefs *prefs) override;
  KxQUserPrefs *targetPrefs() override;
  virtual void setClientRobotPrefs(KxQClientRobotUserPrefs *prefs);
  virtual KxQClientRobotUserPrefs *clientRobotPrefs();
  virtual void addIntervalRow(int row, const QString &requestName, const QString &displayName,
                              KxQClientRobotUserPrefs *prefs);

  using KxQUserPrefsBox::verifyInput;
  QTableWidget *table() const { return myTable; }
  /// The interval a cell's text stands for; -1 (the default) when it is
  /// empty, no number or out of range.
  static int intervalOfText(const QString &text, bool *isValid);

public slots:
  void savePrefs() override;
  void resetPrefs() override;
  bool verifyInput(bool isShowError) override;

protected:
  /// Shows the collected invalid rows.
  virtual void showInvalidIntervals(const QString &text);

private:
  QTableWidget *myTable;
};

/// Edits an interval cell with a line edit that takes 0 and the valid range.
class MyIntDelegate : public QStyledItemDelegate
{
  Q_OBJECT

public:
  MyIntDelegate(int bottom, int top, QObject *parent = nullptr);
  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                        const QModelIndex &index) const override;

private:
  int myBottom;
  int myTop;
};

/// An int validator that also accepts 0.
class MyIntValidator : public QIntValidator
{
  Q_OBJECT

public:
  MyIntValidator(int bottom, int top, QObject *parent = nullptr);
  QValidator::State validate(QString &input, int &pos) const override;
};

#endif // KXQCLIENTROBOTADVANCEDPREFSBOX_H
