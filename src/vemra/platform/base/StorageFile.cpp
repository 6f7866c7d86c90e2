/*
 * Turns POSIX file descriptors into streams that are read and written by position. OpenFileStream
 * opens the file on the calling thread, while OpenAsync hands the same call to RunAsync. Reads and
 * writes use pread and pwrite, which take the offset as an argument, so callers that share a
 * stream share no file position. Failed calls become exceptions in Retry.
 */
#include "vemra/platform/base/StorageFile.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace VemraDX::platform {
namespace {

// The errno decides first, and the caller's code is only the fallback. EBADF counts as denied
// access because pwrite reports it for a descriptor that was opened read-only.
HRESULT CodeFor(int error, HRESULT otherwise) {
  if (error == ENOENT || error == ENOTDIR) return E_FILE_NOT_FOUND;
  if (error == EACCES || error == EPERM || error == EROFS || error == EBADF) return E_ACCESSDENIED;
  if (error == ENOSPC || error == EDQUOT || error == EFBIG) return STG_E_MEDIUMFULL;
  return otherwise;
}

class FileStream final : public IRandomAccessStream {
 public:
  // O_NONBLOCK does nothing to a regular file, and keeps a named pipe from blocking the open.
  FileStream(const std::filesystem::path& path, FileAccessMode mode) : name(path.string()) {
    const int access = mode == FileAccessMode::Read ? O_RDONLY : O_RDWR | O_CREAT | O_TRUNC;
    // If this throws, the destructor does not run, so close never sees the initial -1.
    descriptor = Retry("open", E_FAIL,
                       [&] { return ::open(name.c_str(), access | O_CLOEXEC | O_NONBLOCK, 0666); });
  }
  FileStream(const FileStream&) = delete;
  FileStream& operator=(const FileStream&) = delete;
  ~FileStream() override { ::close(descriptor); }

  std::uint64_t Size() const override {
    struct stat status {};
    Retry("read", STG_E_READFAULT, [&] { return ::fstat(descriptor, &status); });
    return status.st_size;
  }

  std::size_t ReadAt(std::uint64_t position, std::span<std::uint8_t> buffer) override {
    return Retry("read", STG_E_READFAULT, [&] {
      return ::pread(descriptor, buffer.data(), buffer.size(), static_cast<off_t>(position));
    });
  }

  void WriteAt(std::uint64_t position, std::span<const std::uint8_t> bytes) override {
    // pwrite may take fewer bytes than offered: if it takes 4 of 10, the next round writes the
    // other 6 at position + 4.
    while (!bytes.empty()) {
      const std::size_t count = Retry("write", STG_E_WRITEFAULT, [&] {
        return ::pwrite(descriptor, bytes.data(), bytes.size(), static_cast<off_t>(position));
      });
      position += count;
      bytes = bytes.subspan(count);
    }
  }

 private:
  template <class SystemCall>
  std::invoke_result_t<SystemCall> Retry(const char* verb, HRESULT code, SystemCall call) const {
    auto result = call();
    while (result < 0 && errno == EINTR) result = call();
    if (result >= 0) return result;
    // Saved first, because building the message may change errno.
    const int error = errno;
    throw Exception(CodeFor(error, code), std::string("Cannot ") + verb + " " + name + ": " +
                                              std::generic_category().message(error));
  }

  std::string name;
  int descriptor = -1;
};

}  // namespace

std::shared_ptr<IRandomAccessStream> OpenFileStream(const std::filesystem::path& path,
                                                    FileAccessMode mode) {
  return std::make_shared<FileStream>(path, mode);
}

std::shared_ptr<IAsyncOperation<std::shared_ptr<IRandomAccessStream>>> StorageFile::OpenAsync(
    FileAccessMode mode) {
  // The job gets its own copy of the path, so it does not need this object to live on.
  return RunAsync([path = path, mode] { return OpenFileStream(path, mode); });
}

}  // namespace VemraDX::platform
