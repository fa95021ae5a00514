// Where the seated person's parts are, in the frame that person.glb shares with sofa.glb: origin on the floor
// under the middle of the seat, facing +z, the two people at x = -2.5 and 2.5. The builders of
// people_models.cpp shape the person, the hat and the glasses around these points, and the tests check the
// meshes against them; nothing here is read by the player.
#pragma once

#include <glm/vec3.hpp>

namespace people {

// Top of the sofa's seat cushions under a sitting person, where the seated body's lowest point rests.
inline constexpr float seatTop = 3.0f;

// The head is this ellipsoid: its upper half carries the hat's rim and its front the eyes behind the lenses.
inline constexpr glm::vec3 headCentre{0.0f, 7.2f, -1.98f};
inline constexpr glm::vec3 headRadii{0.8f, 0.85f, 0.75f};

// Centres of the two eyes (small spheres set into the front of the head) and their radius.
inline constexpr glm::vec3 rightEye{-0.3f, 6.89f, -1.37f};
inline constexpr glm::vec3 leftEye{0.3f, 6.89f, -1.37f};
inline constexpr float eyeRadius = 0.09f;

// The glasses' lenses, in the glasses' own frame: centres, the radius of their opening inside the frame.
inline constexpr glm::vec3 rightLens{-0.36f, 0.1f, 0.8f};
inline constexpr glm::vec3 leftLens{0.36f, 0.1f, 0.8f};
inline constexpr float lensOpening = 0.275f;

}  // namespace people
