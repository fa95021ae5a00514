#include "textureformat.h"

#include <GL/glew.h>

#include <stdexcept>
#include <unordered_map>

namespace rendo {

unsigned toGLFormat(TextureFormat format) {
    // Invalid is deliberately absent, so that it is rejected like any value the enumeration lacks.
    static const std::unordered_map<TextureFormat, unsigned> formats = {
        {TextureFormat::RGB8, GL_RGB8},
        {TextureFormat::RGB16F, GL_RGB16F},
        {TextureFormat::RGBA8, GL_RGBA8},
    };
    const auto found = formats.find(format);
    if (found == formats.end()) {
        throw std::runtime_error("unknown texture format");
    }
    return found->second;
}

std::size_t dxt1ImageSize(int width, int height) {
    if (width < 1 || height < 1) {
        return 0;
    }
    const auto blocksAcross = (static_cast<std::size_t>(width) + 3) / 4;
    const auto blocksDown = (static_cast<std::size_t>(height) + 3) / 4;
    return blocksAcross * blocksDown * 8;
}

}  // namespace rendo
