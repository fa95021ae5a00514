// The content build's progress on standard error: one line per group of files a step made, "show assets:
// TEXT (SECONDS s)" with the time since the step began, and notes, news to the author (a file the build
// left alone), without a time. Every step of the build (show_assets.h, the cached steps of
// content/CMakeLists.txt) prints through one, so their lines read alike in the build's log.
//
// Made when the step begins, so that its times count from there; a null stream prints nothing. The stream
// is the caller's.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

class BuildProgress {
  public:
    explicit BuildProgress(std::FILE* out) : out(out), start(std::chrono::steady_clock::now()) {}

    void line(const std::string& text) const {
        if (out != nullptr) {
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            std::fprintf(out, "show assets: %s (%.1f s)\n", text.c_str(), seconds);
        }
    }

    void note(const std::string& text) const {
        if (out != nullptr) {
            std::fprintf(out, "show assets: %s\n", text.c_str());
        }
    }

  private:
    std::FILE* out;
    std::chrono::steady_clock::time_point start;
};
