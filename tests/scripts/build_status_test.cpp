// The scripts that build (scripts/build, and through it scripts/test; scripts/release) report the build's
// own status: a source that does not compile fails them, so no test run or package goes on over the binaries
// of an earlier build. Each runs in a scratch copy of the scripts beside a project of one source file, with
// the package setup stubbed out (it is not what is tested, and must not install anything here).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "process.h"
#include "temporary_folder.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Process;
using testsupport::TemporaryFolder;

void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

class BuildStatus : public ::testing::Test {
  protected:
    void SetUp() override {
        const fs::path scripts = project.path() / "scripts";
        fs::create_directories(scripts);
        for (const char* script : {"build", "cmake-build", "test", "release"}) {
            fs::copy_file(fs::path(QUILLFEN_SOURCE_DIR) / "scripts" / script, scripts / script);
        }
        writeFile(scripts / "setup", "#!/bin/sh\nexit 0\n");
        fs::permissions(scripts / "setup", fs::perms::owner_all, fs::perm_options::add);
        writeFile(project.path() / "CMakeLists.txt",
                  "cmake_minimum_required(VERSION 3.25)\nproject(scratch VERSION 1.0 LANGUAGES CXX)\n"
                  "add_executable(scratch main.cpp)\n");
    }

    // Runs scripts/NAME with ARGUMENTS in the scratch project, building in its build folder (the release in
    // build-release); gives the exit status, keeping what it printed.
    int run(const std::string& name, const std::vector<std::string>& arguments = {}) {
        std::vector<std::string> argv{"bash", (project.path() / "scripts" / name).string()};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        Process script(argv,
                       {"QUILLFEN_BUILD=" + project.file("build"),
                        "QUILLFEN_RELEASE_BUILD=" + project.file("build-release")},
                       project.path().string());
        const int status = script.wait(120000);
        printed = script.standardOutput() + script.standardError();
        return status;
    }

    TemporaryFolder project{"build-status"};
    std::string printed;
};

TEST_F(BuildStatus, ASourceThatDoesNotCompileFailsEveryScriptThatBuilds) {
    // A good build first, so that an old binary is there to pass over, as after any earlier build.
    writeFile(project.path() / "main.cpp", "int main() { return 0; }\n");
    ASSERT_EQ(run("build"), 0) << printed;
    ASSERT_TRUE(fs::exists(project.path() / "build" / "scratch"));

    writeFile(project.path() / "main.cpp", "int main() { return undeclared_name; }\n");
    EXPECT_NE(run("build"), 0) << printed;
    EXPECT_NE(printed.find("undeclared_name"), std::string::npos)
        << "the compiler's error is shown: " << printed;

    EXPECT_NE(run("test"), 0) << printed;
    EXPECT_EQ(printed.find("tests passed"), std::string::npos) << "no test ran: " << printed;

    EXPECT_NE(run("release", {project.file("out")}), 0) << printed;
    EXPECT_FALSE(fs::exists(project.path() / "out" / "SHA256SUMS"));
}

TEST_F(BuildStatus, ProgressLinesAreFilteredWithoutFailingABuildThatPrintsNothingElse) {
    writeFile(project.path() / "main.cpp", "int main() { return 0; }\n");
    EXPECT_EQ(run("build"), 0) << printed;
    EXPECT_EQ(printed.find("Building CXX object"), std::string::npos) << printed;
    // Nothing to do the second time: every line is filtered out, and that is no failure.
    EXPECT_EQ(run("build"), 0) << printed;
}

}  // namespace
