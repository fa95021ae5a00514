// Whole-file reading and writing for the author tools. Errors throw std::runtime_error "cannot read PATH:
// REASON" or "cannot write PATH: REASON". Nothing is kept between calls.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

std::vector<std::uint8_t> readFileBytes(const std::string& path);
void writeFileBytes(const std::string& path, std::span<const std::uint8_t> bytes);
