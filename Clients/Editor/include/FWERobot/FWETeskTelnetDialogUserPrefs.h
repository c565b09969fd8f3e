#ifndef FWETESKTELNETDIALOGUSERPREFS_H
#define FWETESKTELNETDIALOGUSERPREFS_H

#include "FWECore/FWEDialogUserPrefs.h"

/// The text console's geometry and whether its favourites are shown.
class FWETeskTelnetDialogUserPrefs : public FWEDialogUserPrefs
{
  Q_OBJECT

public:
  FWETeskTelnetDialogUserPrefs(const QString &subGroup, bool isRead, QObject *parent = nullptr,
                               const char *name = nullptr);
  ~FWETeskTelnetDialogUserPrefs() override;

  bool setPrefs(const KxQUserPrefs *other) override;
  KxQUserPrefs *clone() override;
  KxQUserPrefs *createDefault() override;

  virtual bool isFavoritesVisible() const;
  virtual void setFavoritesVisible(bool isVisible);

protected:
  void doSaveState(QSettings *settings) override;
  void doReadState(QSettings *settings) override;

private:
  bool myIsFavoritesVisible = false;
};

#endif // FWETESKTELNETDIALOGUSERPREFS_H
