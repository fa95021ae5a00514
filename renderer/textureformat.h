// Colour formats of textures that the renderer allocates itself (render targets, and RGBA8 for pictures made
// on the CPU with an alpha channel, such as the edit overlay) and their GL internal formats, and the size
// rule of the DXT1 data that the renderer uploads from the asset pack.
//
// Pure functions with no GL context needed; the format table is built once, on first use.
#pragma once

#include <cstddef>

namespace rendo {

enum class TextureFormat { Invalid = 0, RGB8 = 1, RGB16F = 2, RGBA8 = 3 };

// The GL internal format of a texture format; throws std::runtime_error "unknown texture format" for Invalid
// and for any value outside the enumeration.
unsigned toGLFormat(TextureFormat format);

// Bytes of one DXT1 image level: 8 bytes per 4x4 block, partial blocks counted whole, so
// ceil(width / 4) * ceil(height / 4) * 8. A width or height below 1 gives 0.
std::size_t dxt1ImageSize(int width, int height);

}  // namespace rendo
