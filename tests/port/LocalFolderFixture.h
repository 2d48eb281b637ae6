// The contract checks' folder on this machine, for the adapters that stand
// on posix::LocalServices: the core's library folder maps to a folder of
// the test's own.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>

#include "backends/posix/LocalServices.h"
#include "tests/port/PortContract.h"

namespace selv::portcontract {

class LocalFolderFixture : public PortFixture {
 public:
  // `dir` stands for the library's folder.
  explicit LocalFolderFixture(std::filesystem::path dir) : dir_(std::move(dir)) {}

  std::string Folder() override { return posix::LocalServices::kLibraryFolder; }
  bool MakeFile(std::string_view name, std::string_view bytes) override {
    std::ofstream out(PathOf(name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
  }
  bool MakeFolder(std::string_view name) override {
    std::error_code ec;
    std::filesystem::create_directories(PathOf(name), ec);
    return std::filesystem::is_directory(PathOf(name), ec);
  }
  std::string FileBytes(std::string_view name) override {
    std::ifstream in(PathOf(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 protected:
  std::filesystem::path PathOf(std::string_view name) const {
    std::string relative(name);
    for (char& c : relative)
      if (c == '\\') c = '/';
    return dir_ / relative;
  }

 private:
  std::filesystem::path dir_;
};

}  // namespace selv::portcontract
