#ifndef KXQUSERNAMEUSERPREFS_H
#define KXQUSERNAMEUSERPREFS_H

#include "KxQCore/KxQStringHistoryUserPrefs.h"

/// History of the user names typed at login (group "Users").
class KxQUserNameUserPrefs : public KxQStringHistoryUserPrefs
{
  Q_OBJECT

public:
  explicit KxQUserNameUserPrefs(bool isRead = true, QObject *parent = nullptr,
                                const char *name = nullptr);
  ~KxQUserNameUserPrefs() override;
};

#endif // KXQUSERNAMEUSERPREFS_H
