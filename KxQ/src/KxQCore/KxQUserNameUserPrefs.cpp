#include "KxQCore/KxQUserNameUserPrefs.h"

KxQUserNameUserPrefs::KxQUserNameUserPrefs(bool isRead, QObject *parent, const char *name)
    : KxQStringHistoryUserPrefs(QStringLiteral("Users"), isRead, parent, name)
{
}

KxQUserNameUserPrefs::~KxQUserNameUserPrefs() = default;
