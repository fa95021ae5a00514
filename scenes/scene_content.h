// What a scene reads from the assets folder, declared by the scene itself: its model files, its pack entries
// with the size it uploads them at and what each is for, and the names of the sync tracks it fetches.
//
// Pure data, so that the tools that write content (the fixture generator) and the asset check can know a
// scene's needs without building it. Each scene class has a static `content()` returning its declaration;
// it and the scene's constructor both read the scene's one table (scene_declaration.h), so the scene loads
// exactly what it declares, which the scene tests hold it to.
#pragma once

#include <string>
#include <vector>

#include <glm/vec3.hpp>

// What a pack entry is used as, which decides how a content tool draws it.
enum class ImageRole {
    Colour,     // a model's colour texture (texture unit 0)
    NormalMap,  // a model's tangent-space normal map (unit 1)
    Emissive,   // a model's emission (unit 2), such as the television's picture
    Image,      // a full-screen or overlay picture drawn by an effect material
};

struct PackImage {
    std::string name;  // the pack entry's name, with its ".dds" extension
    int width = 0;     // the size the scene uploads the DXT1 payload at
    int height = 0;
    ImageRole role = ImageRole::Colour;
    // Exactly black texels are holes: the scene's shader discards them (a cut-out leaf, the empty parts of
    // a text overlay).
    bool blackIsEmpty = false;
};

// How a scene dresses one of its models: the model file, the pack entries on its texture units (empty:
// none; each 2048 x 2048), the colour it is drawn in without a colour texture and whether black is a hole.
// A scene's model objects carry it (scene_kit.h: ModelObject), and the declaration repeats the first one of
// each model for pictures of the models on their own.
struct ModelLook {
    std::string model;  // file name under "assets/", e.g. "beer.glb"
    std::string colorTexture;
    std::string normalTexture;
    std::string emissiveTexture;
    glm::vec3 color{0.0f};
    // Exactly black texels of the colour texture are holes (a cut-out leaf).
    bool transparent = false;
};

struct SceneContent {
    std::vector<std::string> models;  // file names under "assets/", such as "beer.glb", each once
    std::vector<PackImage> images;    // each entry once
    std::vector<std::string> tracks;  // sync track names, each once, in the order the scene fetches them
    std::vector<ModelLook> looks;     // the first look of each model, in the order of models

    // Adds what is not there yet, keeping the order of first mention. An image already declared keeps its
    // first declaration.
    void addModel(std::string const& file);
    void addImage(PackImage const& image);
    void addTrack(std::string const& name);
};
