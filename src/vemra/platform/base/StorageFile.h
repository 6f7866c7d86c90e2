#pragma once

#include <filesystem>
#include <memory>

#include "vemra/platform/base/Async.h"
#include "vemra/platform/base/Streams.h"

namespace VemraDX::platform {

enum class FileAccessMode {
  Read,
  Create,  ///< For reading and writing. The file is made, or emptied when it exists.
};

/// Opens a file as a stream. A failure names the file and the system's reason.
std::shared_ptr<IRandomAccessStream> OpenFileStream(const std::filesystem::path& path,
                                                    FileAccessMode mode = FileAccessMode::Read);

/// A file that can be opened later. Hosts may implement it for content that has no path.
class IStorageFile {
 public:
  virtual ~IStorageFile() = default;

  virtual std::shared_ptr<IAsyncOperation<std::shared_ptr<IRandomAccessStream>>> OpenAsync(
      FileAccessMode mode) = 0;
};

class StorageFile final : public IStorageFile {
 public:
  explicit StorageFile(std::filesystem::path path) : path(std::move(path)) {}

  std::shared_ptr<IAsyncOperation<std::shared_ptr<IRandomAccessStream>>> OpenAsync(
      FileAccessMode mode) override;

 private:
  std::filesystem::path path;
};

}  // namespace VemraDX::platform
