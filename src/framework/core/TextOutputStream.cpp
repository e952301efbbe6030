/*
 * Writes text to a POSIX file opened to create and truncate or to append. Write loops until every
 * byte is out; any failure sets failed_, which Close reports together with close()'s own result.
 * The destructor calls Close, so a result that is not asked for is lost.
 */
#include "framework/core/TextOutputStream.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace fw {

namespace {
int openFile(const FolderItem& file, int flags) {
  if (file.IsNull()) return -1;
  // Mode 0666, reduced by the process umask.
  return ::open(file.NativePath().c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0666);
}
}  // namespace

std::unique_ptr<TextOutputStream> TextOutputStream::Create(const FolderItem& file) {
  const int fd = openFile(file, O_TRUNC);
  if (fd < 0) return nullptr;
  return std::unique_ptr<TextOutputStream>(new TextOutputStream(fd));
}

std::unique_ptr<TextOutputStream> TextOutputStream::Append(const FolderItem& file) {
  const int fd = openFile(file, O_APPEND);
  if (fd < 0) return nullptr;
  return std::unique_ptr<TextOutputStream>(new TextOutputStream(fd));
}

TextOutputStream::~TextOutputStream() { Close(); }

bool TextOutputStream::Write(std::string_view text) {
  if (fd_ < 0) return false;
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t w = ::write(fd_, text.data() + done, text.size() - done);
    // A write interrupted by a signal is retried.
    if (w < 0 && errno == EINTR) continue;
    // A write of 0 bytes is taken as a failure, so the loop cannot spin.
    if (w <= 0) {
      failed_ = true;
      return false;
    }
    done += static_cast<std::size_t>(w);
  }
  return true;
}

bool TextOutputStream::WriteLine(std::string_view text) {
  std::string line(text);
  // The line and its Delimiter go through a single Write call.
  line += Delimiter;
  return Write(line);
}

bool TextOutputStream::Close() {
  // Closing again only reports whether a write failed earlier.
  if (fd_ < 0) return !failed_;
  const int rc = ::close(fd_);
  // fd_ is cleared even when close fails, so the descriptor is never closed twice.
  fd_ = -1;
  return rc == 0 && !failed_;
}

}  // namespace fw
