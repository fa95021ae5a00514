// The tests' one kind of scratch space: a fresh folder of their own under the system's temporary folder,
// named after what it is for, the process and a count (so tests running in parallel, each its own process
// under ctest, never meet), and removed with everything in it when its owner goes.
//
// TemporaryFolder is for tests that need paths to write to and read from; ScratchDirectoryTest is the
// fixture for code that reads relative paths (the sync device, the player's assets, the tools), whose
// folder is also the working directory while the test runs. Both make the folder on construction (SetUp)
// and remove it on destruction (TearDown); the working directory is put back before the folder goes.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

class TemporaryFolder {
  public:
    // label names the folder ("quillfen-LABEL-PID-COUNT"); a '/' in it (a parameterised test's name) is
    // taken as '_', so the folder is one level deep.
    explicit TemporaryFolder(const std::string& label = "test");
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return folder; }
    // The path of `name` in the folder, as a string for the APIs that take one.
    std::string file(const std::string& name) const { return (folder / name).string(); }

  private:
    std::filesystem::path folder;
};

class ScratchDirectoryTest : public ::testing::Test {
  protected:
    // A folder named after the test, made the working directory.
    void SetUp() override;
    void TearDown() override;

    // Writes bytes to path (relative to the scratch folder), making the folders on the way.
    static void writeBytes(const std::string& path, const std::vector<unsigned char>& bytes);

    std::filesystem::path directory;  // absolute; set by SetUp

  private:
    std::optional<TemporaryFolder> folder;
    std::filesystem::path previous;
};

}  // namespace testsupport
