#include "KxQRobot/KxQUserInfo.h"

namespace
{
void wipe(std::string *text)
{
  // Through a volatile pointer, so the clearing is not optimised away.
  volatile char *bytes = &(*text)[0];
  for (size_t i = 0; i < text->size(); ++i)
    bytes[i] = 0;
  text->clear();
}

std::string userBytesOf(const QString &text)
{
  return text.isNull() ? std::string() : text.toStdString();
}
} // namespace

KxQUserInfo::KxQUserInfo() = default;

KxQUserInfo::KxQUserInfo(const QString &userName, const QString &password)
    : myUserName(userBytesOf(userName)), myPassword(userBytesOf(password))
{
}

KxQUserInfo::KxQUserInfo(const KxQUserInfo &other)
    : myUserName(other.myUserName), myPassword(other.myPassword)
{
}

KxQUserInfo &KxQUserInfo::operator=(const KxQUserInfo &other)
{
  if (this != &other)
  {
    myUserName = other.myUserName;
    wipe(&myPassword);
    myPassword = other.myPassword;
  }
  return *this;
}

KxQUserInfo::~KxQUserInfo()
{
  wipe(&myPassword);
}

QString KxQUserInfo::userName() const
{
  return QString::fromStdString(myUserName);
}

QString KxQUserInfo::password() const
{
  return QString::fromStdString(myPassword);
}
