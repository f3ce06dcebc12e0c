// What every harness provides besides LLVMFuzzerTestOneInput.
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

/// Writes the harness's seed inputs (real encodings) into `folder`.
void FuzzWriteSeeds(const std::filesystem::path& folder);
