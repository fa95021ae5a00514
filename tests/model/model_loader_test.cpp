/*
 * Writes small models into a temporary folder, loads them through a renderer that records what is
 * uploaded, and compares the printed summary, the arrays and the resulting object with what was
 * written. Faulty files are rows of a table that one parameterised test runs through, checking the
 * exception, the output and that nothing was uploaded. The remaining tests cover the readers that
 * work without a renderer and the refusals of the model writer. Within a test the records add up
 * over its loads, so an upload count includes the earlier ones.
 */
#include <gtest/gtest.h>

#include <assimp/scene.h>

#include <glm/gtc/matrix_transform.hpp>

#include <functional>
#include <sstream>
#include <string>

#include "file_bytes.h"
#include "file_error.h"
#include "fixtures.h"
#include "model_loader.h"
#include "model_writer.h"
#include "recording_renderer.h"
#include "temporary_folder.h"

namespace {

using modeltest::cubeMesh;
using modeltest::triangleMesh;
using testsupport::RecordingRenderer;

// GoogleTest builds a new fixture for each test, so every test starts with its own folder and no
// recorded geometry. The members are public because the makeFile functions of the failure table
// use them from outside.
struct ModelLoaderTest : testing::Test {
    testsupport::TemporaryFolder folder{"models"};
    RecordingRenderer renderer;

    std::string write(const std::string& name, const ModelDescription& model) {
        const std::string path = folder.file(name);
        writeModel(path, model);
        return path;
    }

    // Takes finished bytes, for damaged files that are made by editing a glb rather than described
    // as a model.
    std::string writeBytes(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const std::string path = folder.file(name);
        bytes::writeFile(path, bytes);
        return path;
    }

    // Loads and returns what was printed.
    std::string load(const std::string& path, bool negateV, sceno::DisplayObject* result = nullptr) {
        // The capture is closed only once loadModel has returned, so this helper is for files that
        // load. The failure test opens and closes a capture of its own.
        testing::internal::CaptureStdout();
        sceno::DisplayObject object = loadModel(renderer, path, negateV);
        const std::string printed = testing::internal::GetCapturedStdout();
        if (result != nullptr) {
            *result = std::move(object);
        }
        return printed;
    }

    // The record is found by the vertex array the object holds, so a test that loads several
    // models reads the arrays of the right one.
    const RecordingRenderer::GeometryRecord& uploaded(const sceno::DisplayObject& object) {
        return renderer.geometry.at(object.vertexArray.get());
    }
};

TEST_F(ModelLoaderTest, CubePrintsItsSummaryAndUploadsEveryAttribute) {
    const std::string path = write("cube.glb", {{cubeMesh()}, glm::mat4(1.0f)});
    sceno::DisplayObject object;
    EXPECT_EQ(load(path, false, &object), "mesh info:\n  vertices: 24\n  faces: 12\n");

    ASSERT_TRUE(object.vertexArray.isValid());
    // Six sides of two triangles make 36 indices. The sides share no vertices, as their normals
    // differ, which gives 6 x 4 = 24 vertices, 72 floats for each three-component attribute and 48
    // for the uvs.
    EXPECT_EQ(object.vertexArray.getIndexes(), 36u);
    const auto& geometry = uploaded(object);
    EXPECT_EQ(geometry.indexCount, 36u);
    EXPECT_EQ(geometry.positions.size(), 72u);
    EXPECT_EQ(geometry.uvs.size(), 48u);
    EXPECT_EQ(geometry.normals.size(), 72u);
    EXPECT_EQ(geometry.tangents.size(), 72u);
    EXPECT_EQ(geometry.bitangents.size(), 72u);
    for (unsigned index : geometry.indices) {
        EXPECT_LT(index, 24u);
    }
    // Tangents come from the uvs: on the +z face u runs along +x.
    for (std::size_t v = 0; v < 24; ++v) {
        // The z of the normal picks the vertices of the +z side; on the other sides it is 0 or -1.
        // There the x of the tangent and the y of the bitangent have to be 1.
        if (geometry.normals[3 * v + 2] > 0.5f) {
            EXPECT_NEAR(geometry.tangents[3 * v], 1.0f, 1e-5f) << "vertex " << v;
            EXPECT_NEAR(geometry.bitangents[3 * v + 1], 1.0f, 1e-5f) << "vertex " << v;
        }
    }
}

// Textures, material and light values must come out unset or zero, whatever the file says about
// its material. They are compared exactly because no arithmetic should have touched them.
TEST_F(ModelLoaderTest, ObjectHasNothingButGeometryAndTransform) {
    sceno::DisplayObject object;
    load(write("cube.glb", {{cubeMesh()}, glm::mat4(1.0f)}), false, &object);
    EXPECT_FALSE(object.colorTexture.isValid());
    EXPECT_FALSE(object.normalTexture.isValid());
    EXPECT_FALSE(object.emissivityTexture.isValid());
    EXPECT_EQ(object.material, nullptr);
    EXPECT_EQ(object.color, glm::vec3(0.0f));
    EXPECT_EQ(object.ambient, 0.0f);
    EXPECT_EQ(object.diffuse, 0.0f);
    EXPECT_EQ(object.specular, 0.0f);
    EXPECT_EQ(object.shininess, 0.0f);
    EXPECT_FALSE(object.transparent);
}

// The file's double-sided flag, as the writer puts it, decides whether the object's back faces may be culled.
TEST_F(ModelLoaderTest, OnlyAFileThatIsNotDoubleSidedIsClosed) {
    // Both values are tried, so a loader that always gave the same answer would fail one of them.
    for (const bool doubleSided : {true, false}) {
        ModelDescription model{{cubeMesh()}, glm::mat4(1.0f)};
        model.doubleSided = doubleSided;
        sceno::DisplayObject object;
        load(write("cube.glb", model), false, &object);
        EXPECT_EQ(object.closed, !doubleSided) << "double-sided " << doubleSided;
    }
    EXPECT_TRUE(ModelDescription{}.doubleSided) << "a description promises nothing unless told";
}

TEST_F(ModelLoaderTest, VIsFlippedOrNegated) {
    const std::string path = write("triangle.glb", {{triangleMesh()}, glm::mat4(1.0f)});
    // The file holds a v of 0.75. Flipping gives 1 - 0.75 = 0.25 and negating gives -0.75, so the
    // two results lie exactly one apart.
    struct Case {
        bool negateV;
        float v;
    };
    for (const Case& c : {Case{false, 0.25f}, Case{true, -0.75f}}) {
        sceno::DisplayObject object;
        load(path, c.negateV, &object);
        const auto& uvs = uploaded(object).uvs;
        ASSERT_EQ(uvs.size(), 6u);
        // The vertex written with (0.25, 0.75) is the one at (0, 1, 0).
        const auto& positions = uploaded(object).positions;
        // The vertex is looked for by its height, because the import may put the vertices in
        // another order. The assertion after the loop stops the test before the uvs are read at an
        // index past the end.
        std::size_t vertex = 0;
        while (vertex < 3 && positions[3 * vertex + 1] < 0.5f) {
            ++vertex;
        }
        ASSERT_LT(vertex, 3u);
        EXPECT_FLOAT_EQ(uvs[2 * vertex], 0.25f) << "negateV " << c.negateV;
        EXPECT_FLOAT_EQ(uvs[2 * vertex + 1], c.v) << "negateV " << c.negateV;
    }
}

TEST_F(ModelLoaderTest, RootTransformBecomesModelTransformColumnForColumn) {
    const glm::mat4 transforms[] = {
        glm::translate(glm::mat4(1.0f), glm::vec3(0, 1, 0)),
        // Not symmetric, so a row/column mix-up shows.
        glm::scale(
            glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(2, -3, 4)), 0.628f, glm::vec3(0, 0, 1)),
            glm::vec3(0.5f, 2.0f, 1.5f)),
    };
    for (const glm::mat4& transform : transforms) {
        sceno::DisplayObject object;
        load(write("moved.glb", {{triangleMesh()}, transform}), false, &object);
        // glm indexes by column and then row, while Assimp stores its matrices by rows. A copy
        // without the transposition would put the translation into the bottom row and fail here.
        for (int c = 0; c < 4; ++c) {
            for (int r = 0; r < 4; ++r) {
                EXPECT_NEAR(object.modelTransform[c][r], transform[c][r], 1e-5f)
                    << "m[" << c << "][" << r << "]";
            }
        }
    }
    sceno::DisplayObject object;
    load(write("up.glb", {{triangleMesh()}, transforms[0]}), false, &object);
    // An exact comparison is possible because this transform holds only zeros and ones, which no
    // rounding changes.
    EXPECT_EQ(object.modelTransform[3], glm::vec4(0, 1, 0, 1));
}

TEST_F(ModelLoaderTest, MeshHangingBelowTheRootIsPlacedByTheComposedTransforms) {
    auto scene = buildModelScene({{triangleMesh()}, glm::translate(glm::mat4(1.0f), glm::vec3(2, 0, 0))});
    auto* child = new aiNode("child");
    // Assimp's constructor takes the elements row by row, so the translation is the last number of
    // each of the first three rows.
    child->mTransformation = aiMatrix4x4(1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1);  // up by 1
    // The mesh list is handed over to the child, and the root's pointer and count have to be
    // cleared afterwards. A node deletes its own list, so two nodes with the same pointer would
    // free it twice.
    child->mNumMeshes = scene->mRootNode->mNumMeshes;
    child->mMeshes = scene->mRootNode->mMeshes;
    scene->mRootNode->mNumMeshes = 0;
    scene->mRootNode->mMeshes = nullptr;
    // Adding the child makes the root its parent and owner, so it is freed with the scene and not
    // here.
    scene->mRootNode->addChildren(1, &child);
    const std::string path = folder.file("child.glb");
    writeModelScene(*scene, path);

    sceno::DisplayObject object;
    EXPECT_EQ(load(path, false, &object), "mesh info:\n  vertices: 3\n  faces: 1\n");
    // The root moves by 2 along x and the child by 1 along y. Taking only one of the two
    // transforms would leave a zero in the sum.
    EXPECT_EQ(object.modelTransform[3], glm::vec4(2, 1, 0, 1));
}

struct FailureCase {
    const char* label;
    // Called inside the test and not while the table is built, since it needs the fixture's folder
    // to write to.
    std::function<std::string(ModelLoaderTest&)> makeFile;
    const char* message;
    // Whether the mesh summary is printed before the exception: true for faults found in the mesh
    // itself, false for those found before it is looked at.
    bool summaryFirst;
    // The reason beside the message: "" for none, null for Assimp's own (any text).
    const char* detail = "";
};

// Works on its own copy, so the caller's mesh stays whole. The member pointer fits only the
// three-component attributes, which is why the rows below clear the uvs by hand.
MeshDescription without(MeshDescription mesh, std::vector<glm::vec3> MeshDescription::*attribute) {
    (mesh.*attribute).clear();
    return mesh;
}

// Together the rows fix the order of the loader's steps: the import, the number of meshes, the
// summary, the normals and then the uvs. Moving a step changes the message or the summary flag of
// some row.
const FailureCase failures[] = {
    {"missing file", [](ModelLoaderTest& t) { return t.folder.file("nothing-here.glb"); },
     "failed to import model", false, nullptr},
    {"not a model",
     [](ModelLoaderTest& t) {
         // The name says glb but the content is plain text, so the refusal has to come from
         // reading the bytes.
         const std::string path = t.folder.file("text.glb");
         std::FILE* file = std::fopen(path.c_str(), "w");
         std::fputs("this is not glTF", file);
         std::fclose(file);
         return path;
     },
     "failed to import model", false, nullptr},
    {"no mesh",
     [](ModelLoaderTest& t) {
         return t.write("empty.glb", {{}, glm::mat4(1.0f)});
     },
     "no meshes found!", false},
    {"two meshes",
     [](ModelLoaderTest& t) {
         return t.write("two.glb", {{cubeMesh(), triangleMesh()}, glm::mat4(1.0f)});
     },
     "only one mesh in model supported", false, "2 meshes"},
    {"no normals",
     [](ModelLoaderTest& t) {
         return t.write("flat.glb", {{without(cubeMesh(), &MeshDescription::normals)}, glm::mat4(1.0f)});
     },
     "no normals?!", true},
    // The checks run in their order: the earlier fault is the one reported.
    {"two meshes without uvs",
     [](ModelLoaderTest& t) {
         MeshDescription mesh = cubeMesh();
         mesh.uvs.clear();
         return t.write("two-bare.glb", {{mesh, mesh}, glm::mat4(1.0f)});
     },
     "only one mesh in model supported", false, "2 meshes"},
    {"no normals and no uvs",
     [](ModelLoaderTest& t) {
         MeshDescription mesh = without(cubeMesh(), &MeshDescription::normals);
         mesh.uvs.clear();
         return t.write("bare-flat.glb", {{mesh}, glm::mat4(1.0f)});
     },
     "no normals?!", true},
    // Without uvs the tangent-space step has nothing to work from, so a glb without uvs has no tangents
    // either: the missing uvs are the cause to report.
    {"no uvs in a glb",
     [](ModelLoaderTest& t) {
         MeshDescription mesh = cubeMesh();
         mesh.uvs.clear();
         return t.write("bare.glb", {{mesh}, glm::mat4(1.0f)});
     },
     "unexpected number of uv components", true,
     "no two-component texture coordinates, which the tangents are made from"},
    // Assimp's own dump keeps tangents without uvs, which reaches the uv check.
    {"no uvs but tangents",
     [](ModelLoaderTest& t) {
         // The normals stay, because their check comes first and would hide the missing uvs. With
         // tangents present the reason no longer says that they are made from the uvs.
         MeshDescription mesh = cubeMesh();
         mesh.uvs.clear();
         mesh.tangents.assign(mesh.positions.size(), glm::vec3(1, 0, 0));
         const std::string path = t.folder.file("bare.assbin");
         writeModelScene(*buildModelScene({{mesh}, glm::mat4(1.0f)}), path, "assbin");
         return path;
     },
     "unexpected number of uv components", true, "no two-component texture coordinates"},
    // A damaged glb never reaches Assimp, whose reader would copy past its buffers or ask for gigabytes:
    // the model check's reason is the import failure's.
    {"a sparse count past its views",
     [](ModelLoaderTest& t) {
         return t.writeBytes(
             "sparse.glb", modeltest::changedCubeGlb([](modeltest::GlbParts& parts) {
                 // The sparse part claims to replace more elements than the accessor has, which is
                 // 24 for the cube's vertices. The expected reason names both numbers.
                 modeltest::setMember(
                     parts, parts.json["accessors"][0], "sparse",
                     R"({"count": 2147483647, "indices": {"bufferView": 3, "componentType": 5125},
                                      "values": {"bufferView": 0}})");
             }));
     },
     "failed to import model", false,
     "accessor 0 (sparse): a count of 2147483647 for an accessor of 24 elements"},
    {"an accessor past its view",
     [](ModelLoaderTest& t) {
         return t.writeBytes("long.glb", modeltest::changedCubeGlb([](modeltest::GlbParts& parts) {
                                 // Each position takes three floats, 12 bytes. A million of them
                                 // need 12000000 bytes, while the view holds 24 x 12 = 288.
                                 modeltest::setMember(parts, parts.json["accessors"][0], "count", "1000000");
                             }));
     },
     "failed to import model", false,
     "accessor 0: its 1000000 elements need 12000000 bytes of buffer view 0, which holds 288"},
};

// GoogleTest finds this function through the namespace of the type, so it has to stay beside
// FailureCase. A failing row is then shown by its label and not as raw bytes.
void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.label;
}

class ModelLoaderFailure : public ModelLoaderTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(ModelLoaderFailure, ThrowsItsMessageUploadsNothingAndPrintsOnlyTheSummary) {
    const std::string path = GetParam().makeFile(*this);
    // Opened after the file is made, so only the loader's output counts, and closed below the
    // handler, so that a load which wrongly succeeds is also collected.
    testing::internal::CaptureStdout();
    try {
        loadModel(renderer, path, false);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
        // The fixed text alone; the file and the reason beside it, the file printed once.
        EXPECT_STREQ(error.what(), GetParam().message);
        // The cast is to a reference, so an exception that carries no file context makes it throw
        // and the test fails.
        const auto& context = dynamic_cast<const bytes::FileContext&>(error);
        EXPECT_EQ(context.path(), path);
        if (GetParam().detail != nullptr) {
            EXPECT_EQ(context.detail(), GetParam().detail);
        } else {
            EXPECT_FALSE(context.detail().empty());
        }
        const std::string line = bytes::describeError(error);
        EXPECT_EQ(line.rfind(std::string(GetParam().message) + ": ", 0), 0u) << line;
        // Equal first and last positions mean that the path occurs exactly once in the line.
        EXPECT_NE(line.find(path), std::string::npos) << line;
        EXPECT_EQ(line.find(path), line.rfind(path)) << line;
    }
    const std::string printed = testing::internal::GetCapturedStdout();
    if (GetParam().summaryFirst) {
        // Vertex joining may merge corners once normals or uvs are gone; the faces stay.
        EXPECT_EQ(printed.rfind("mesh info:\n  vertices: ", 0), 0u) << printed;
        // All rows with a summary are made from the cube, hence the fixed 12. A row with another
        // mesh would need its own face count.
        EXPECT_NE(printed.find("\n  faces: 12\n"), std::string::npos) << printed;
    } else {
        EXPECT_EQ(printed, "");
    }
    // Holds for the rows with a summary too, so the upload must come after the last check.
    EXPECT_TRUE(renderer.geometry.empty());
}

// GoogleTest allows only letters, digits and underscores in these names, so "no uvs in a glb"
// becomes no_uvs_in_a_glb. Labels have to stay distinct after that replacement.
INSTANTIATE_TEST_SUITE_P(Files, ModelLoaderFailure, testing::ValuesIn(failures), [](const auto& info) {
    std::string name = info.param.label;
    for (auto& c : name) {
        // The cast is needed because isalnum is undefined for negative values, which a plain char
        // can have.
        c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return name;
});

// The asset check's loader: loadModel's arrays and refusals, with nothing printed unless asked and nothing
// uploaded.
TEST_F(ModelLoaderTest, ReadModelIsLoadModelWithoutTheUpload) {
    // The model is moved up by one so that the comparison of the transforms says something; with
    // an identity, a transform never filled in could pass.
    const std::string path =
        write("cube.glb", {{cubeMesh()}, glm::translate(glm::mat4(1.0f), glm::vec3(0, 1, 0))});
    sceno::DisplayObject object;
    load(path, false, &object);
    const auto& geometry = uploaded(object);
    // Opened only after load has closed its own capture, since GoogleTest allows one capture of
    // stdout at a time.
    testing::internal::CaptureStdout();
    const ModelArrays arrays = readModel(path, false, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(arrays.positions, geometry.positions);
    EXPECT_EQ(arrays.uvs, geometry.uvs);
    EXPECT_EQ(arrays.normals, geometry.normals);
    EXPECT_EQ(arrays.tangents, geometry.tangents);
    EXPECT_EQ(arrays.bitangents, geometry.bitangents);
    EXPECT_EQ(arrays.indices, geometry.indices);
    EXPECT_EQ(arrays.modelTransform, object.modelTransform);
    EXPECT_EQ(arrays.closed, object.closed);
    // The single record is the one loadModel made above, so readModel added none.
    EXPECT_EQ(renderer.geometry.size(), 1u);

    MeshDescription bare = cubeMesh();
    bare.uvs.clear();
    // With a stream given, the summary goes there. It is already written when the missing uvs
    // cause the exception, just as loadModel prints before it throws.
    std::ostringstream summary;
    EXPECT_THROW(readModel(write("bare.glb", {{bare}, glm::mat4(1.0f)}), false, &summary),
                 std::runtime_error);
    EXPECT_EQ(summary.str().rfind("mesh info:\n  vertices: ", 0), 0u) << summary.str();
    EXPECT_EQ(renderer.geometry.size(), 1u);
}

// The box a tool frames a model by: the stored positions, before the root's transform, and the loader's
// refusals.
TEST_F(ModelLoaderTest, BoundsAreThoseOfTheStoredPositions) {
    // The move by 5 along x would show if the transform were applied: the low corner would have an
    // x of 4.75 instead of -0.25.
    const glm::mat4 moved = glm::translate(glm::mat4(1.0f), glm::vec3(5.0f, 0.0f, 0.0f));
    const ModelBounds bounds = readModelBounds(write("cube.glb", {{cubeMesh(0.25f)}, moved}));
    EXPECT_EQ(bounds.low, glm::vec3(-0.25f));
    EXPECT_EQ(bounds.high, glm::vec3(0.25f));
    // One capture spans both refusals, a file with two meshes and a file that does not exist, and
    // neither may print a summary.
    testing::internal::CaptureStdout();
    EXPECT_THROW(readModelBounds(write("two.glb", {{cubeMesh(), triangleMesh()}, glm::mat4(1.0f)})),
                 std::runtime_error);
    EXPECT_THROW(readModelBounds(folder.file("missing.glb")), std::runtime_error);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(ModelWriter, RejectsInconsistentMeshesAndUnwritablePaths) {
    // Each case starts from a valid triangle and spoils one thing, so the refusal can only come
    // from that.
    const auto broken = [](std::function<void(MeshDescription&)> spoil) {
        MeshDescription mesh = triangleMesh();
        spoil(mesh);
        return ModelDescription{{mesh}, glm::mat4(1.0f)};
    };
    // The triangle has three vertices. The cases are no positions at all, two normals, four uvs,
    // four indices, which is no whole number of triangles, and an index of 3 where 2 is the
    // highest.
    const ModelDescription cases[] = {
        broken([](MeshDescription& m) { m.positions.clear(); }),
        broken([](MeshDescription& m) { m.normals.pop_back(); }),
        broken([](MeshDescription& m) {
            m.uvs.push_back({0, 0});
        }),
        broken([](MeshDescription& m) { m.indices.push_back(0); }),
        broken([](MeshDescription& m) { m.indices[1] = 3; }),
    };
    testsupport::TemporaryFolder folder{"models"};
    for (const auto& model : cases) {
        EXPECT_THROW(writeModel(folder.file("broken.glb"), model), std::invalid_argument);
    }
    // A file that cannot be written is a runtime_error, unlike the invalid_argument for a bad
    // mesh. The mesh is valid here, so the text has to give the path and the system's reason.
    try {
        writeModel("/nonexistent-folder/cube.glb", {{cubeMesh()}, glm::mat4(1.0f)});
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()),
                  "cannot write /nonexistent-folder/cube.glb: No such file or directory");
    }
}

}  // namespace
