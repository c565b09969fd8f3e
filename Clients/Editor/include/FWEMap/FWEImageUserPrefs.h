#ifndef FWEIMAGEUSERPREFS_H
#define FWEIMAGEUSERPREFS_H

#include "KxQGui/KxQImageUserPrefs.h"

/// The image export settings: millimetres per pixel, quality, whether the
/// scale goes into the file name, and (not stored) whether the view is
/// turned on its side.
class FWEImageUserPrefs : public KxQImageUserPrefs
{
  Q_OBJECT

public:
  explicit FWEImageUserPrefs(bool isRead = true, QObject *parent = nullptr,
                             const char *name = nullptr);
  ~FWEImageUserPrefs() override;

  KxQUserPrefs *clone() override;
  KxQUserPrefs *createDefault() override;

  /// Millimetres per pixel, never below 1.
  int resolution() const;
  bool isRotated() const;
  void setRotated(bool isRotated);
};

#endif // FWEIMAGEUSERPREFS_H
