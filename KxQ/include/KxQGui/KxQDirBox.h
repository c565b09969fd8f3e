#ifndef KXQDIRBOX_H
#define KXQDIRBOX_H

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class KxQComboBox;
class KxQDirData;
class KxQFileData;
class KxQLabel;
class KxQLineEdit;
class QGridLayout;
class QListWidget;
class QTableWidget;
class QToolButton;

/// File browser of the client: one directory of a directory data (the local
/// disk or a robot's files) as a table, a look-in list of the folders above
/// it, an up button, a file name and file type filters. It never deletes a
/// file itself: its delete button only asks its owner.
class KxQDirBox : public QWidget
{
  Q_OBJECT
  friend class KxQDirBoxTableEventFilter;

public:
  /// Parts of the box (bits of the constructor's parts argument).
  enum Part
  {
    PART_LOOK_IN = 1,
    PART_UP_BUTTON = 2,
    PART_FILE_TABLE = 4,
    PART_FILE_NAME = 8,
    PART_FILE_TYPE = 16,
    PART_DELETE_BUTTON = 32
  };

  KxQDirBox(KxQDirData *dirData, bool multiSelect, int parts, QWidget *parent = nullptr,
            const char *name = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
  ~KxQDirBox() override;

  virtual KxQDirData *dirData();
  virtual void setDirData(KxQDirData *dirData, bool refresh);
  virtual int selectEditedFileMode();
  virtual void setSelectEditedFileMode(int mode);
  /// Selected cells.
  virtual int selectedItemCount();
  virtual bool isFileSelected();
  virtual bool isDirSelected();
  /// Copies of the selected rows' entries, owned by the caller.
  virtual QList<KxQFileData *> selectedFiles();
  virtual QString editedFileName();

  /// Root name of a path: "C:\" for a path with a drive, else the separator.
  virtual QString rootName(const QString &path);
  /// The separator of the shown file system: a robot's is "\".
  QChar separator() const;
  /// A name joined to a path of the shown file system.
  QString joinPath(const QString &path, const QString &name) const;

  // The parts, for owners and tests; null when not made.
  KxQComboBox *lookInComboBox() const { return myLookInCombo; }
  QListWidget *dirListBox() const { return myDirListBox; }
  QToolButton *upButton() const { return myUpButton; }
  QToolButton *deleteButton() const { return myDeleteButton; }
  QTableWidget *fileTable() const { return myFileTable; }
  KxQLineEdit *fileNameEdit() const { return myFileNameEdit; }
  KxQComboBox *fileTypeComboBox() const { return myFileTypeCombo; }
  /// Folders from the root down to the shown one.
  QStringList pathList() const { return myPathList; }

signals:
  void selectionChanged();
  void editedFileNameChanged(const QString &name);
  void fileSelected(const QString &filePathName);
  void deleteButtonClicked();

public slots:
  virtual void clear();
  virtual void setFilters(const QString &filters, const QString &strippedFilters);
  virtual void setSelectedFilter(const QString &filter);
  virtual void setLookInLabel(const QString &text);
  virtual void setFileNameLabel(const QString &text);
  virtual void activateTableRow(int row);
  virtual void setFileNameEdit(const QString &fileName);
  virtual void setAllSelected(bool isSelected, bool isIncludeDirs = false);

protected slots:
  virtual void handleInitialized();
  virtual void handleSubjectChanged();
  virtual void handleDataDestroyed();
  virtual void handleCdComplete(bool isSuccess);
  virtual void handleRefreshComplete();
  virtual void handleDirComboBoxActivated(int index);
  virtual void handleFilterComboBoxActivated(int index);
  virtual void handleCdUp();
  virtual void handleTableCellDoubleClicked(int row, int col);
  virtual void handleTableSelectionChanged();
  virtual void handleFileNameEditReturnPressed();

protected:
  virtual void attachDirData(bool refresh);
  virtual void clearFileTable();
  virtual void fillFileTable();
  virtual void updatePathList();
  virtual void clearDirList();
  virtual void fillDirList();
  virtual void changeDir(const QString &dirName);
  virtual bool isFileShown(KxQFileData *fileData);

  bool event(QEvent *event) override;
  void showEvent(QShowEvent *event) override;

private:
  void setWaitCursor(bool isWaiting);
  /// The selected rows' entries, still the directory data's.
  QList<KxQFileData *> selectedEntries();

  QString myShownPath;
  QStringList myRoots;
  int myCurrentRoot;
  QStringList myPathList;
  int myCurrentFilter;
  QStringList myFilterList;
  QStringList myStrippedFilterList;
  QPointer<KxQDirData> myDirData;
  QGridLayout *myLayout;
  KxQLabel *myLookInLabel;
  KxQComboBox *myLookInCombo;
  QListWidget *myDirListBox;
  QToolButton *myUpButton;
  QToolButton *myDeleteButton;
  QTableWidget *myFileTable;
  KxQLabel *myFileNameLabel;
  KxQLineEdit *myFileNameEdit;
  KxQLabel *myFileTypeLabel;
  KxQComboBox *myFileTypeCombo;
  bool myIsFirstShow;
  int mySelectEditedFile;
  QString myChangeTarget;
  QString myLastPath;
  bool myIsWaitCursor;
};

#endif // KXQDIRBOX_H
