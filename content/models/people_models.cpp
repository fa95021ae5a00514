// Stand-ins until the show's own shapes are made: the fixture's shapes.
#include "fixture_models.h"
#include "show_models.h"

MeshDescription buildSofa() {
    return fixture::buildModel("sofa.glb");
}

MeshDescription buildSofaLegs() {
    return fixture::buildModel("sofa_legs.glb");
}

MeshDescription buildPerson() {
    return fixture::buildModel("person.glb");
}

MeshDescription buildHat() {
    return fixture::buildModel("hat.glb");
}

MeshDescription buildGlasses() {
    return fixture::buildModel("glasses.glb");
}
