// export_benchmark [FRAMES] [FROM]: how fast the show exports compared with how fast the same frames only
// render, at 640x360 and at 1920x1080, in one run. Run by hand from a folder that holds `assets` (the build
// folder, for the real show); it prints figures and asserts nothing. FRAMES (default 240) frames at 60 fps
// from FROM seconds (default 0) are drawn at each size in four rounds, each twice: into the off-screen window
// as the show draws them, then exported into a temporary .mp4 (drawing, read-back and encoding as --capture
// does them).
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <utility>

#include "export.h"
#include "temporary_folder.h"

int main(int argc, char** argv) {
    try {
        const long long frames = argc > 1 ? std::atoll(argv[1]) : 240;
        const double from = argc > 2 ? std::atof(argv[2]) : 0.0;
        const testsupport::TemporaryFolder folder("export-benchmark");
        const std::string path = folder.file("show.mp4");
        for (const auto& [width, height] : {std::pair{640, 360}, std::pair{1920, 1080}}) {
            ExportSettings settings;
            settings.path = path;
            settings.width = width;
            settings.height = height;
            settings.from = from;
            const ExportRates rates = measureExport(settings, frames);
            std::fprintf(stderr, "%dx%d, %lld frames: render only %.2f fps, capture %.2f fps (%.0f %%)\n",
                         width, height, rates.frames, rates.renderOnly, rates.captured,
                         100.0 * rates.captured / rates.renderOnly);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "export_benchmark: %s\n", error.what());
        return 2;
    }
    return 0;
}
