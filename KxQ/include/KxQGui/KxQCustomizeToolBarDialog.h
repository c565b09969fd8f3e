#ifndef KXQCUSTOMIZETOOLBARDIALOG_H
#define KXQCUSTOMIZETOOLBARDIALOG_H

#include <QDialog>
#include <QList>
#include <QListWidgetItem>

class KxQHasToolButtons;
class KxQListDefnBox;
class QAbstractButton;
class QMainWindow;

/// A listed button of a holder: its picture and text, and where it is.
class KxQListBoxToolButton2 : public QListWidgetItem
{
public:
  KxQListBoxToolButton2(KxQHasToolButtons *toolBar, int index);

  KxQHasToolButtons *toolBar() const { return myToolBar; }
  int index() const { return myIndex; }

private:
  KxQHasToolButtons *myToolBar;
  int myIndex;
};

/// Lets the user choose which buttons of one or more button holders are
/// shown and, for the main window, whether tool buttons show their labels.
/// OK hides the available ones and shows the current ones, then saves;
/// Cancel changes nothing.
class KxQCustomizeToolBarDialog : public QDialog
{
  Q_OBJECT

public:
  KxQCustomizeToolBarDialog(const QString &title, const QList<KxQHasToolButtons *> &toolBars,
                            QWidget *parent = nullptr, const char *name = nullptr,
                            bool isLabelsOption = true);
  ~KxQCustomizeToolBarDialog() override;

  virtual void fillLists();

  KxQListDefnBox *listBox() const { return myListBox; }
  QAbstractButton *labelsCheckBox() const { return myLabelsCheckBox; }

protected slots:
  virtual void handleToolButtonStyleChanged(Qt::ToolButtonStyle style);
  void accept() override;
  void reject() override;

protected:
  void showEvent(QShowEvent *event) override;

private:
  /// The application's main widget as a main window, or the main window
  /// that holds it; null when there is none.
  static QMainWindow *mainWindow();

  QString myTitle;
  QList<KxQHasToolButtons *> myToolBars;
  bool myIsLabelsOption;
  KxQListDefnBox *myListBox;
  QAbstractButton *myLabelsCheckBox;
};

#endif // KXQCUSTOMIZETOOLBARDIALOG_H
