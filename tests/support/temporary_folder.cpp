/*
 * Makes uniquely named folders under the system's temporary folder, removes them again, and can
 * run a test inside one. SetUp notes the working directory, builds a TemporaryFolder from the
 * suite and test names and moves into it; TearDown undoes this in reverse order.
 */
#include "temporary_folder.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <system_error>

namespace testsupport {

TemporaryFolder::TemporaryFolder(const std::string& label) {
    // One atomic count serves the whole process, so two folders with the same label differ even
    // when made on different threads.
    static std::atomic<unsigned> made{0};
    std::string name = label;
    std::replace(name.begin(), name.end(), '/', '_');
    folder = std::filesystem::temp_directory_path() / ("quillfen-" + name + "-" + std::to_string(::getpid()) +
                                                       "-" + std::to_string(made.fetch_add(1)));
    // A folder left by a process of the same id that was killed before it could clean up.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
}

TemporaryFolder::~TemporaryFolder() {
    // The error_code overload keeps a failed removal from throwing out of a destructor, which
    // would end the program.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

void ScratchDirectoryTest::SetUp() {
    previous = std::filesystem::current_path();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder.emplace(std::string(info->test_suite_name()) + "_" + info->name());
    directory = folder->path();
    std::filesystem::current_path(directory);
}

void ScratchDirectoryTest::TearDown() {
    std::filesystem::current_path(previous);
    folder.reset();
}

void ScratchDirectoryTest::writeBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // A bare name such as "a.bin" has an empty parent, so "." stands in for it.
    std::filesystem::create_directories(parent.empty() ? std::filesystem::path(".") : parent);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace testsupport
