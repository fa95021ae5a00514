// Writes the Ogg and model fuzzers' seed inputs with the project's own writers: short Ogg files of one and
// two channels (and one of two parts) and small glb models, so that the fuzzers start from the real
// formats. Usage: media_seeds OGG_DIR GLB_DIR.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "mesh_builder.h"
#include "model_writer.h"
#include "ogg_writer.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: media_seeds OGG_DIR GLB_DIR\n", stderr);
        return 2;
    }
    const std::string oggs = argv[1];
    const std::string models = argv[2];

    OggSettings mono;
    mono.channels = 1;
    mono.sampleRate = 22050;
    writeOggVorbis(oggs + "/mono.ogg", 0.1, mono);
    writeOggVorbis(oggs + "/stereo.ogg", 0.2);
    {
        std::ofstream joined(oggs + "/chained.ogg", std::ios::binary);
        for (const char* part : {"/stereo.ogg", "/mono.ogg"}) {
            std::ifstream in(oggs + part, std::ios::binary);
            joined << in.rdbuf();
        }
    }

    MeshBuilder box;
    box.addBox({-1, -1, -1}, {1, 1, 1});
    writeModel(models + "/box.glb", {{box.take()}, glm::mat4(1.0f)});
    MeshBuilder panel;
    panel.addPanel({0, 0}, {1, 1}, 0.0f);
    writeModel(models + "/panel.glb", {{panel.take()}, glm::mat4(1.0f)});
    return 0;
}
