#ifndef FWEFILEHISTORYUSERPREFS_H
#define FWEFILEHISTORYUSERPREFS_H

#include "KxQCore/KxQStringHistoryUserPrefs.h"

#include <QMap>
#include <QPointer>

/// The recently used files, most recent first, in "/FileHistory", each
/// with an optional preferences object of its own (its map view).
class FWEFileHistoryUserPrefs : public KxQStringHistoryUserPrefs
{
  Q_OBJECT

public:
  static FWEFileHistoryUserPrefs *getIt();
  /// Deletes the one getIt made, read from the settings of an environment
  /// that goes (a test program's next suite reads its own); the next getIt
  /// reads a new one.
  static void dropIt();

  explicit FWEFileHistoryUserPrefs(bool isRead = false, QObject *parent = nullptr);
  ~FWEFileHistoryUserPrefs() override;

  bool setPrefs(const KxQUserPrefs *other) override;
  KxQUserPrefs *clone() override;
  KxQUserPrefs *createDefault() override;
  bool containsState(QSettings *settings) override;
  QString legacyGroupName() override;
  void doReadLegacyState(QSettings *settings) override;
  virtual KxQUserPrefs *filePrefs(const QString &filePathName);

public slots:
  void setCurrent(const QString &filePathName) override;
  virtual void remove(const QString &filePathName);
  virtual void setFilePrefs(const QString &filePathName, KxQUserPrefs *prefs);

protected:
  void doSaveState(QSettings *settings) override;
  void doReadState(QSettings *settings) override;

private:
  QStringList fileList();
  KxQUserPrefs *readFilePrefs(QSettings *settings, const QString &filePathName);

  QMap<QString, QPointer<KxQUserPrefs>> myFilePrefs;
};

/// Queries of the main window's advanced preferences; false without them.
namespace FWEPrefs
{
bool isAddDataItems();
bool isEasyEditDataItems();
bool isMoveDataItems();
} // namespace FWEPrefs

#endif // FWEFILEHISTORYUSERPREFS_H
