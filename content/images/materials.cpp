// Stand-ins until the show's own pictures are painted: the fixture's patterns.
#include "fixture_stand_in.h"

RgbImage paintRoom(PackImage const& declared) {
    return fixtureStandIn(declared);
}

RgbImage paintSofaColour(PackImage const& declared) {
    return fixtureStandIn(declared);
}

RgbImage paintSofaNormals(PackImage const& declared) {
    return fixtureStandIn(declared);
}

RgbImage paintTableColour(PackImage const& declared) {
    return fixtureStandIn(declared);
}

RgbImage paintTableNormals(PackImage const& declared) {
    return fixtureStandIn(declared);
}

RgbImage paintBeerLabel(PackImage const& declared) {
    return fixtureStandIn(declared);
}

RgbImage paintTvPicture(PackImage const& declared) {
    return fixtureStandIn(declared);
}

RgbImage paintPlywoodColour(PackImage const& declared) {
    return fixtureStandIn(declared);
}

RgbImage paintPlywoodNormals(PackImage const& declared) {
    return fixtureStandIn(declared);
}

RgbImage paintPlantLeaves(PackImage const& declared) {
    return fixtureStandIn(declared);
}

RgbImage paintBoxLid(PackImage const& declared) {
    return fixtureStandIn(declared);
}
