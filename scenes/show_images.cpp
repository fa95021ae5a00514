/*
 * Joins the painters of the scene folders into one table, and makes a declared image by finding
 * its painter by name, running it, checking the picture's size and encoding it.
 */
#include "show_images.h"

#include <stdexcept>
#include <string>

#include "dds_writer.h"
#include "scene_makers.h"

std::span<const ShowImage> showImages() {
    // Built on the first call and kept until the program ends, so the returned span stays valid.
    static const std::vector<ShowImage> every = [] {
        std::vector<ShowImage> images;
        for (const SceneMakers& folder : sceneMakers()) {
            images.insert(images.end(), folder.images.begin(), folder.images.end());
        }
        return images;
    }();
    return every;
}

std::vector<std::uint8_t> makeShowImage(PackImage const& declared) {
    for (const ShowImage& image : showImages()) {
        if (image.name == declared.name) {
            const RgbImage picture = image.paint(declared);
            // The encoder receives a bare pointer, so the buffer's length is checked here too: a
            // 4x2 picture must hold 24 bytes.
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
