// The model check: may these bytes of a binary glTF 2 file (".glb") be handed to Assimp?
//
// Assimp's glTF reader trusts the numbers a file states: an accessor's count, offset and stride, a sparse
// accessor's count and views, a buffer view's range. A damaged file then makes it copy past its buffers, read
// through a null pointer or ask for gigabytes on behalf of a file of a few kilobytes. This check reads the
// same JSON with the same parser (RapidJSON, whose first member of a name is the one both see) and holds the
// file to the glTF 2 rules that keep every read Assimp makes inside the file's own bytes:
// - the container: magic, version 2, stated length, a JSON chunk first and at most one BIN chunk, in the
// file;
// - the JSON: parsed, nested at most 64 deep, no object naming a member twice;
// - buffers: the BIN chunk (buffer 0 only) or base64 data URIs, each at least its byteLength; a buffer in
//   another file is refused (a model is one file);
// - buffer views inside their buffers, strides of 4 to 252 in steps of 4;
// - accessors: known component types and types, a count of at least 1, every element (offset, stride and
//   count together) inside its view; one without a view only with sparse values, and no larger than the
//   file's buffers together; sparse ones: a count up to the accessor's, indices and values views holding
//   that many, index component types unsigned, every index below the accessor's count and increasing;
// - meshes: every attribute and morph target as many elements as the positions, indices unsigned scalars
//   naming positions that exist, known modes, no Draco compression (another decoder that trusts its input);
// - nodes a tree (one parent each, no cycle, at most 256 deep) naming meshes and skins that exist; skins'
//   joints nodes, their inverse bind matrices one per joint, the joints a skinned mesh names among them;
//   animations' samplers with as many outputs as their inputs need.
// What it does not check: whether the model suits the player (one mesh, normals, uvs): the loader does.
// Pure; reads only the bytes given.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Empty when `file` passes; otherwise what is wrong, naming the part at fault ("accessor 3: ...").
std::string glbProblem(std::span<const std::uint8_t> file);

// The bytes of a base64 text (standard alphabet, '=' padding optional), as a data URI carries them; none when
// it holds another character.
std::optional<std::vector<std::uint8_t>> decodeBase64(std::string_view text);
