#ifndef KXHASFILENAME_H
#define KXHASFILENAME_H

/// Something that was read from or is written to a named file.
class KxHasFileName
{
public:
  virtual ~KxHasFileName() {}
  virtual const char *getFileName() const = 0;
};

#endif
