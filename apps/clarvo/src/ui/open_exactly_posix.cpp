// The name's bytes go to the system as they are: Qt would first turn them into text, and a name
// that is not valid UTF-8 would then name another file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "thumbnail_decoders.hpp"

namespace clarvo::thumbnail {

bool openExactly(const QByteArray& name, QFile& file) {
  if (name.isEmpty() || name.contains('\0')) return false;
  // Not blocking: a pipe given a photo's name would otherwise wait for a writer forever.
  const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
      !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return false;
  }
  return true;
}

}  // namespace clarvo::thumbnail
