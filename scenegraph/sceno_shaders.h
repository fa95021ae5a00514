// GLSL sources of the scene graph: the standard lit material, the post-processing passes and the skybox.
//
// Plain NUL-terminated strings handed to rendo::Renderer::createShader. Every vertex stage reads the
// renderer's fixed attribute locations (0 position, 1 texture coordinate, 2 normal, 3 tangent, 4 bitangent).
// Colours stay linear inside the pipeline: sources decode texture and constant colours with the power 2.2,
// and only the last post pass of a chain encodes with 1 / 2.2. Scenes use post_vert_src for their backgrounds
// and shader_letterbox and shader_gamma_encode for their chains; the lit pair is reached as
// sceno::Scene::material_vert and sceno::Scene::material_frag. A material that extends the lit fragment stage
// joins its own lines with that stage's pieces (joinShaderText) instead of keeping a copy of it.
#pragma once

#include <array>
#include <cstddef>

#include "full-screen-pass.h"

namespace sceno {

// Standard lit material, vertex stage: view-space position, and the TBN basis that carries every light
// position and the fragment position into tangent space, so the fragment stage can light with a normal map
// without transforming it. Light positions arrive in world space.
inline constexpr char lit_material_vert_src[] = R"glsl(#version 330
#define LIGHTS_MAX 8

layout(location = 0) in vec3 in_position;
layout(location = 1) in vec2 in_uv;
layout(location = 2) in vec3 in_normal;
layout(location = 3) in vec3 in_tangent;
layout(location = 4) in vec3 in_bitangent;

uniform mat4 modelToView;
uniform mat4 worldToView;
uniform mat4 projection;
uniform vec3 light_position[LIGHTS_MAX];

out VertOutputs {
    vec2 vert_uv;
    vec3 vert_normal;
    vec3 vert_pos;
    vec3 tg_light_pos[LIGHTS_MAX];
    vec3 tg_frag_pos;
} vs_out;

vec3 projectOnto(vec3 a, vec3 b) {
    return (dot(a, b) / dot(b, b)) * b;
}

void main() {
    gl_Position = projection * modelToView * vec4(in_position, 1.0);
    vs_out.vert_uv = in_uv;

    vec3 position = (modelToView * vec4(in_position, 1.0)).xyz;
    vec3 normal = normalize((modelToView * vec4(in_normal, 0.0)).xyz);
    vec3 tangent = normalize((modelToView * vec4(in_tangent, 0.0)).xyz);
    vec3 bitangent = normalize((modelToView * vec4(in_bitangent, 0.0)).xyz);

    // Interpolated and scaled bases drift from orthogonal; re-orthogonalise so the transpose is the inverse.
    tangent = normalize(tangent - projectOnto(tangent, normal));
    bitangent = normalize(bitangent - projectOnto(bitangent, normal) - projectOnto(bitangent, tangent));
    mat3 tbni = transpose(mat3(tangent, bitangent, normal));

    for (int i = 0; i < LIGHTS_MAX; ++i) {
        vs_out.tg_light_pos[i] = tbni * (worldToView * vec4(light_position[i], 1.0)).xyz;
    }
    vs_out.tg_frag_pos = tbni * position;
    vs_out.vert_normal = normal;
    vs_out.vert_pos = position;
}
)glsl";

// Standard lit material, fragment stage: Phong lighting of the first light_count (at most eight) point lights
// in tangent space. The viewer
// sits at the view-space origin, which is the tangent-space origin too. The output stays linear.
//
// The text is kept in three pieces so that a material extending it is built from the same lines: the
// declarations (more uniforms go after them), then the helpers and main up to the emissive sample (a change
// to the emission goes after it), then the normal, the shading and the output.
inline constexpr char lit_material_frag_declarations[] = R"glsl(#version 450
#define LIGHTS_MAX 8

in VertOutputs {
    vec2 vert_uv;
    vec3 vert_normal;
    vec3 vert_pos;
    vec3 tg_light_pos[LIGHTS_MAX];
    vec3 tg_frag_pos;
} vs_out;

uniform bool mat_textured;
uniform bool mat_transparent;
uniform bool mat_normalmapped;
uniform bool mat_shaded;
uniform vec3 mat_color;
uniform float mat_ambient;
uniform float mat_diffuse;
uniform float mat_specular;
uniform float mat_shininess;
uniform vec3 light_diffuse[LIGHTS_MAX];
uniform vec3 light_specular[LIGHTS_MAX];
// Unsent, every slot is shaded; a frame that sends the scene's own count skips the empty slots, which add
// exactly nothing.
uniform int light_count = LIGHTS_MAX;
uniform sampler2D tex_color;
uniform sampler2D tex_normal;
uniform sampler2D tex_emissivity;
)glsl";

inline constexpr char lit_material_frag_to_emission[] = R"glsl(
out vec4 outputColor;

const float gamma = 2.2;
const vec3 ambient_light = vec3(0.1, 0.1, 0.1);
const vec3 view_position = vec3(0.0, 0.0, 0.0);

vec3 gammaDecode(vec3 v, float g) {
    return pow(v, vec3(g));
}

vec3 shading(vec3 color, vec3 normal) {
    vec3 P = vs_out.tg_frag_pos;
    vec3 V = normalize(view_position - P);
    vec3 intensity = mat_ambient * ambient_light;
    // Only the scene's own lights: the slots past them carry zero colours and would add exactly nothing.
    int count = min(light_count, LIGHTS_MAX);
    for (int i = 0; i < count; ++i) {
        vec3 L = normalize(vs_out.tg_light_pos[i] - P);
        float cosL = max(dot(L, normal), 0.0);
        vec3 diffuse = mat_diffuse * light_diffuse[i] * cosL;
        vec3 R = reflect(-L, normal);
        float cosR = max(dot(R, V), 0.0);
        vec3 specular = vec3(0.0);
        if (cosL > 0.0) {
            specular = mat_specular * pow(cosR, mat_shininess) * light_specular[i];
        }
        intensity += diffuse + specular;
    }
    return intensity * color;
}

void main() {
    vec3 color;
    if (mat_textured) {
        color = gammaDecode(texture(tex_color, vs_out.vert_uv).rgb, gamma);
    } else {
        color = gammaDecode(mat_color, gamma);
    }
    if (mat_transparent && color == vec3(0.0)) {
        discard;
    }
    // Sampled even without an emissive texture: an empty unit reads black and adds nothing.
    vec3 emissivity = gammaDecode(texture(tex_emissivity, vs_out.vert_uv).rgb, gamma);
)glsl";

inline constexpr char lit_material_frag_from_normal[] = R"glsl(
    vec3 normal = vec3(0.0, 0.0, 1.0);
    if (mat_normalmapped) {
        normal = normalize(texture(tex_normal, vs_out.vert_uv).rgb * 2.0 - 1.0);
    }

    vec3 color_out;
    if (mat_shaded) {
        color_out = shading(color, normal) + emissivity;
    } else {
        color_out = color + emissivity;
    }
    outputColor = vec4(color_out, 1.0);
}
)glsl";

// The concatenation of NUL-terminated texts as one constant NUL-terminated text: shader sources composed of
// shared pieces are constants like written ones, and no piece is copied at run time.
template <std::size_t... Sizes>
constexpr std::array<char, (Sizes + ... + 1) - sizeof...(Sizes)> joinShaderText(
    const char (&... pieces)[Sizes]) {
    std::array<char, (Sizes + ... + 1) - sizeof...(Sizes)> joined{};
    std::size_t at = 0;
    const auto append = [&](const char* piece, std::size_t length) {
        for (std::size_t i = 0; i < length; ++i) {
            joined[at++] = piece[i];
        }
    };
    (append(pieces, Sizes - 1), ...);
    return joined;
}

inline constexpr auto lit_material_frag_text = joinShaderText(
    lit_material_frag_declarations, lit_material_frag_to_emission, lit_material_frag_from_normal);
inline constexpr const char* lit_material_frag_src = lit_material_frag_text.data();

// Full-screen vertex stage of every post pass and background, drawn on the scene's one big triangle: the
// renderer's, which every full-screen pass shares (full-screen-pass.h).
inline constexpr const auto& post_vert_src = rendo::fullScreenVertexSource;

// First default pass: a plain copy.
inline constexpr char post_pass0_frag_src[] = R"glsl(#version 450
uniform vec2 resolution;
uniform sampler2D fbo;
in vec2 texcoord;
out vec4 outputColor;

void main() {
    outputColor = texture(fbo, texcoord);
}
)glsl";

// Second default pass: gamma encoding of the linear picture.
inline constexpr char post_pass1_frag_src[] = R"glsl(#version 450
uniform vec2 resolution;
uniform sampler2D fbo;
in vec2 texcoord;
out vec4 outputColor;

void main() {
    vec3 color = texture(fbo, texcoord).rgb;
    outputColor = vec4(pow(color, vec3(1.0 / 2.2)), 1.0);
}
)glsl";

// The gamma encoding that the scenes put last in their own chains.
inline constexpr char shader_gamma_encode[] = R"glsl(#version 450
uniform vec2 resolution;
uniform sampler2D fbo;
in vec2 texcoord;
out vec4 outputColor;

vec3 gammaEncode(vec3 color) {
    return pow(color, vec3(1.0 / 2.2));
}

void main() {
    outputColor = vec4(gammaEncode(texture(fbo, texcoord).rgb), 1.0);
}
)glsl";

// Black bars above and below a picture of width:height 64:27 (sold as "21:9"). On a display wider than that
// the bar height is negative and nothing is blacked out.
inline constexpr char shader_letterbox[] = R"glsl(#version 450
uniform vec2 resolution;
uniform sampler2D fbo;
in vec2 texcoord;
out vec4 outputColor;

const float ratio = 27.0 / 64.0;

void main() {
    float bar = (resolution.y - resolution.x * ratio) * 0.5;
    float factor = 1.0;
    if (gl_FragCoord.y < bar || gl_FragCoord.y > resolution.y - bar) {
        factor = 0.0;
    }
    outputColor = vec4(texture(fbo, texcoord).rgb * factor, 1.0);
}
)glsl";

// The downsample after a chain drawn larger than its output (a render scale above 1): each output pixel is
// the mean of the source pixels its footprint covers, each weighted by the area it covers (at exactly twice
// the size a 2x2 box, each of the four a quarter). The source is the chain's last output, gamma encoded, so
// the values are decoded to linear light before they are averaged and encoded again after: an edge between
// black and white then comes out as the half-lit grey the eye would see, not the darker mean of the codes.
// Clamped first, as the window's 8-bit target would have clamped the chain's output.
inline constexpr char shader_downsample[] = R"glsl(#version 450
uniform vec2 resolution;
uniform vec2 output_resolution;
uniform sampler2D fbo;
out vec4 outputColor;

vec3 decode(vec3 color) {
    return pow(clamp(color, 0.0, 1.0), vec3(2.2));
}

void main() {
    vec2 scale = resolution / output_resolution;
    vec2 low = floor(gl_FragCoord.xy) * scale;
    vec2 high = low + scale;
    ivec2 size = textureSize(fbo, 0);
    ivec2 first = max(ivec2(floor(low)), ivec2(0));
    ivec2 last = min(ivec2(ceil(high)) - 1, size - 1);
    vec3 sum = vec3(0.0);
    float total = 0.0;
    for (int y = first.y; y <= last.y; ++y) {
        float height = min(high.y, float(y + 1)) - max(low.y, float(y));
        for (int x = first.x; x <= last.x; ++x) {
            float weight = (min(high.x, float(x + 1)) - max(low.x, float(x))) * height;
            sum += weight * decode(texelFetch(fbo, ivec2(x, y), 0).rgb);
            total += weight;
        }
    }
    outputColor = vec4(pow(sum / total, vec3(1.0 / 2.2)), 1.0);
}
)glsl";

// Skybox cube around the camera; the projection it is given holds the camera's rotation only. The cube's
// own position is the direction a cube map is sampled in.
inline constexpr char skybox_vert_src[] = R"glsl(#version 330
layout(location = 0) in vec3 in_position;
uniform mat4 projection;
out vec3 texcoord;

void main() {
    texcoord = in_position;
    gl_Position = projection * vec4(in_position, 1.0);
}
)glsl";

// Skybox colour: the flat colour, or the cube map (never given a unit, so it reads unit 0) when the scene
// has one; decoded to linear.
inline constexpr char skybox_frag_src[] = R"glsl(#version 450
#extension GL_NV_shadow_samplers_cube : enable
uniform samplerCube cubemap;
uniform bool textured;
uniform vec3 background_color;
in vec3 texcoord;
out vec4 outputColor;

void main() {
    vec3 color = background_color;
    if (textured) {
        color = texture(cubemap, texcoord).rgb;
    }
    outputColor = vec4(pow(color, vec3(2.2)), 1.0);
}
)glsl";

}  // namespace sceno
