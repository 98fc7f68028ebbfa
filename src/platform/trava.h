#pragma once
// An exclusive lock on a file (flock): one holder at a time across processes.
// The kernel drops it when its holder ends, however that happens.
#include <filesystem>
#include <optional>

namespace kova::platform {

class TravaArquivo {
 public:
  // The lock when it is free; empty while another holder has it. The file is
  // created when missing, opened for writing, and given the owner, group and
  // write permissions of its folder (never readable by others). Raises
  // errors::Erro when it cannot be opened for writing or is not a regular file.
  static std::optional<TravaArquivo> Tenta(const std::filesystem::path& arquivo);

  ~TravaArquivo();
  TravaArquivo(TravaArquivo&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
  TravaArquivo& operator=(TravaArquivo&&) = delete;
  TravaArquivo(const TravaArquivo&) = delete;
  TravaArquivo& operator=(const TravaArquivo&) = delete;

 private:
  explicit TravaArquivo(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace kova::platform
