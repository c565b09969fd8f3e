#ifndef FWETESKTELNETDIALOG_H
#define FWETESKTELNETDIALOG_H

#include "KxQGui/KxQDialogWithRobotId.h"

#include <QColor>
#include <QFont>
#include <QPointer>

class FWETeskTelnetDialogUserPrefs;
class FWETeskTelnetModel;
class KxQRobotToolkit;
class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

/// The text command console of one robot or central server: every line
/// out and in as a table row, a line to type, the sent lines to step
/// through, sorted favourites, short scripts and a log file.
class FWETeskTelnetDialog : public KxQDialogWithRobotId
{
  Q_OBJECT

public:
  enum Column
  {
    LINE_COLUMN = 0,
    TIME_COLUMN = 1,
    MESSAGE_COLUMN = 2,
    COLUMN_COUNT = 3
  };
  /// Favourites taken from one file at most.
  static const int MAX_LOADED_FAVORITES = 100;
  /// Lines a script may have.
  static const int MAX_SCRIPT_LINES = 10;
  /// Table rows kept unless told otherwise; the oldest go first.
  static const int DEFAULT_MAX_ROWS = 20000;

  explicit FWETeskTelnetDialog(QWidget *parent = nullptr);
  ~FWETeskTelnetDialog() override;

  /// Makes the robot tools' console (main window as parent).
  static KxQDialogWithRobotId *create(QWidget *parent);

  static int getPortNumber(KxQRobotToolkit *toolkit);
  static bool isTextServerOpen(KxQRobotToolkit *toolkit);

  FWETeskTelnetModel *model() const { return myModel; }
  QTreeWidget *table() const { return myTreeHistory; }
  QLineEdit *lineEdit() const { return myClientText; }
  QListWidget *favorites() const { return myFavorites; }
  QToolButton *connectButton() const { return myConnectButton; }
  QToolButton *favoritesExpander() const { return myFavoritesExpander; }
  /// Runs a script file as "Exec Script" does after its file dialog.
  void executeScriptFile(const QString &path);
  /// Loads favourites as "Load Favorites" does after its file dialog.
  void loadFavoritesFile(const QString &path);
  /// Saves favourites as "Save Favorites" does; a failure is shown.
  bool saveFavoritesFile(const QString &path);
  /// Saves the log as "Save As..." does; a failure is shown.
  bool saveLogFile(const QString &path);
  void setMaxRows(int maxRows);
  int maxRows() const { return myMaxRows; }

  bool event(QEvent *e) override;
  bool eventFilter(QObject *watched, QEvent *e) override;

public slots:
  void setRobotId(int robotId) override;

protected:
  virtual void loadDialogState();
  virtual void saveDialogState();
  virtual void updateWindowTitle();
  virtual void handleRobotIdChanged(int robotId);
  void resizeEvent(QResizeEvent *e) override;

protected slots:
  virtual void on_tbConnect_clicked();

private slots:
  void on_clientText_returnPressed();
  void on_cb_autoScroll_clicked(bool checked);
  void on_treeHistory_itemClicked(QTreeWidgetItem *item, int column);
  void on_tbSaveAs_clicked();
  void on_treeHistory_currentItemChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous);
  void on_tbExecute_clicked();
  void on_treeHistory_itemDoubleClicked(QTreeWidgetItem *item, int column);
  void on_tbPrior_clicked();
  void on_tbNext_clicked();
  void on_btnSaveFavorites_clicked();
  void on_btnOpenFavorites_clicked();
  void on_clientFavoritesExpander_clicked(bool checked);
  void on_lbFavorites_itemSelectionChanged();
  void on_lbFavorites_itemDoubleClicked(QListWidgetItem *item);
  void on_btnClearFavorites_clicked();
  void on_clientFavoritesExpander_toggled(bool checked);

private:
  void buildForm();
  void sendLineEdit();
  /// Tells the user a save failed, with the system's reason.
  void showSaveError(const QString &path, const QString &reason);
  /// Tells the user a line file was refused (a line too long), when there
  /// is a reason.
  void showReadError(const QString &path, const QString &reason);
  void showFileError(const QString &objectName, const QString &text);
  void addFavorite(const QString &text);
  void addRows(int type, const QByteArray &bytes, const QDateTime &time);
  void scrollToEnd();
  /// Selects the next sent row from the selection or an end; down or up.
  void stepHistory(bool isDown);

  QGridLayout *myLayout = nullptr;
  QToolButton *myConnectButton = nullptr;
  QCheckBox *myAutoScrollBox = nullptr;
  QToolButton *myNextButton = nullptr;
  QToolButton *myPriorButton = nullptr;
  QToolButton *myExecuteButton = nullptr;
  QToolButton *mySaveAsButton = nullptr;
  QTreeWidget *myTreeHistory = nullptr;
  QLabel *mySendLabel = nullptr;
  QLineEdit *myClientText = nullptr;
  QToolButton *myFavoritesExpander = nullptr;
  QLabel *myFavoritesLabel = nullptr;
  QPushButton *myClearFavorites = nullptr;
  QPushButton *myOpenFavorites = nullptr;
  QPushButton *mySaveFavorites = nullptr;
  QListWidget *myFavorites = nullptr;

  QFont myReceivedFont;
  QFont mySentFont;
  int myWidestMessage = 0;
  QString myReceivedPrefix;
  QString mySentPrefix;
  QColor myReceivedBackground;
  bool myIsAutoScroll = true;
  FWETeskTelnetModel *myModel = nullptr;
  QPointer<FWETeskTelnetDialogUserPrefs> myUserPrefsPtr;
  /// Rows added so far, dropped ones included, so line numbers go on.
  int myRowCount = 0;
  int myMaxRows = DEFAULT_MAX_ROWS;
  bool myIsRowDropLogged = false;
};

#endif // FWETESKTELNETDIALOG_H
