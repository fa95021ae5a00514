/*
 * Finds an instrument's row by a linear search for its exact name; instrumentNamed wraps
 * findInstrument and turns a missing name into an exception.
 */
#include "instrument_table.h"

#include <stdexcept>
#include <string>

namespace synth {

std::optional<std::size_t> findInstrument(std::string_view name) {
    for (std::size_t row = 0; row < instrumentCount; ++row) {
        if (instruments[row].name == name) {
            return row;
        }
    }
    return std::nullopt;
}

std::size_t instrumentNamed(std::string_view name) {
    if (const std::optional<std::size_t> row = findInstrument(name)) {
        return *row;
    }
    throw std::invalid_argument("no instrument named " + std::string(name));
}

}  // namespace synth
