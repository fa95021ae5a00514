// Stand-ins until the show's own pictures are painted: the fixture's patterns.
#include "fixture_stand_in.h"

RgbImage paintTitle(PackImage const& declared) {
    return fixtureStandIn(declared);
}

RgbImage paintBottleScroller(PackImage const& declared) {
    return fixtureStandIn(declared);
}

RgbImage paintBurgerText(PackImage const& declared) {
    return fixtureStandIn(declared);
}

RgbImage paintQueueText(PackImage const& declared) {
    return fixtureStandIn(declared);
}

RgbImage paintQueueBorder(PackImage const& declared) {
    return fixtureStandIn(declared);
}

RgbImage paintPeopleBanner(PackImage const& declared) {
    return fixtureStandIn(declared);
}
