/*
 * Looks a declared pack entry up by name in a constant table, runs the painter paired with that
 * name and encodes its picture. The whole declaration goes to the painter, and its size is then
 * compared with what came back before the encoder sees any pixels. Nothing is kept from one call
 * to the next.
 */
#include "show_images.h"

#include <stdexcept>
#include <string>

#include "dds_writer.h"

namespace {

// The search stops at the first match, so a second row with the same name would never be painted.
constexpr ShowImage images[] = {
    {"room_diff.dds", paintRoom},
    {"sofa_diff.dds", paintSofaColour},
    {"sofa_norm.dds", paintSofaNormals},
    {"coffeetable_diff.dds", paintTableColour},
    {"coffeetable_norm.dds", paintTableNormals},
    {"pisswasser.dds", paintBeerLabel},
    {"tv_emit.dds", paintTvPicture},
    {"plywood_diff.dds", paintPlywoodColour},
    {"plywood_norm.dds", paintPlywoodNormals},
    {"bigplant.dds", paintPlantLeaves},
    {"burgerbox_top.dds", paintBoxLid},
    {"title.dds", paintTitle},
    {"unlimited.dds", paintBottleScroller},
    {"burgertext.dds", paintBurgerText},
    {"queue_main.dds", paintQueueText},
    {"queue_border.dds", paintQueueBorder},
    {"pants.dds", paintPeopleBanner},
};

}  // namespace

std::span<const ShowImage> showImages() {
    return images;
}

std::vector<std::uint8_t> makeShowImage(PackImage const& declared) {
    for (const ShowImage& image : images) {
        if (image.name == declared.name) {
            const RgbImage picture = image.paint(declared);
            // The encoder receives a bare pointer, so the buffer's length has to be checked here:
            // 256x128 needs 256 * 128 * 3 = 98304 bytes. The factors are widened first so the
            // product is not formed in int.
            if (picture.width != declared.width || picture.height != declared.height ||
                picture.rgb.size() != std::size_t(picture.width) * std::size_t(picture.height) * 3) {
                throw std::logic_error("the painter of " + declared.name + " made a picture of " +
                                       std::to_string(picture.width) + "x" + std::to_string(picture.height) +
                                       ", the scenes read it at " + std::to_string(declared.width) + "x" +
                                       std::to_string(declared.height));
            }
            return pack::encodeDxt1Dds(picture.width, picture.height, picture.rgb.data(),
                                       declared.blackIsEmpty);
        }
    }
    throw std::invalid_argument("no show image named " + declared.name);
}
