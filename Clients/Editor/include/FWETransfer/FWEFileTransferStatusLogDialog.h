#ifndef FWEFILETRANSFERSTATUSLOGDIALOG_H
#define FWEFILETRANSFERSTATUSLOGDIALOG_H

#include <QDateTime>
#include <QDialog>
#include <QMap>
#include <QPointer>

class KxQFileTransferMgr;
class QPushButton;
class QTableWidget;

/// Every request one robot's file transfer manager knows, one row each,
/// kept current as requests are queued, start and end. Rows are found by
/// their id, so a sorted table still takes updates.
class FWEFileTransferStatusLogDialog : public QDialog
{
  Q_OBJECT

public:
  enum Column
  {
    ID_COLUMN = 0,
    TYPE_COLUMN,
    ROBOT_FILE_COLUMN,
    ARROW_COLUMN,
    LOCAL_FILE_COLUMN,
    STATUS_COLUMN,
    TIME_COLUMN,
    DETAILS_COLUMN,
    COLUMN_COUNT
  };

  FWEFileTransferStatusLogDialog(const QString &title, int robotId, QWidget *parent = nullptr,
                                 const char *name = nullptr, bool modal = false,
                                 Qt::WindowFlags flags = Qt::WindowFlags());
  ~FWEFileTransferStatusLogDialog() override;

  QTableWidget *table() const { return myTable; }
  QPushButton *okButton() const { return myOkButton; }

public slots:
  void accept() override;
  virtual void refresh();
  virtual void onSectionClicked(int col);
  virtual void handleTransferPending(int transferId);
  virtual void handleTransferStarted(int transferId);
  virtual void handleTransferComplete(int transferId, int status);

public:
  virtual void addRequestRow(int transferId);
  virtual int findRequestRow(int transferId);
  virtual void updateRequestRow(int row, int transferId, int state, const QDateTime &time,
                                int errorCode);
  virtual void resizeColumns();
  /// A download refused before any request was made (its name from the
  /// robot names no file in the folder): a row without id, kept across
  /// refreshes.
  virtual void addRefusedDownload(const QString &robotPath, const QString &localFolder,
                                  const QString &details);

private:
  struct RefusedRow
  {
    QString robotPath;
    QString localFolder;
    QString details;
    QDateTime time;
  };
  void addRefusedRow(const RefusedRow &refused);

  void setCell(int row, int col, const QString &text);

  int myRobotId;
  QPointer<KxQFileTransferMgr> myTransferMgrPtr;
  QTableWidget *myTable = nullptr;
  QPushButton *myOkButton = nullptr;
  QMap<int, bool> mySortOrders;
  QList<RefusedRow> myRefusedRows;
};

#endif // FWEFILETRANSFERSTATUSLOGDIALOG_H
