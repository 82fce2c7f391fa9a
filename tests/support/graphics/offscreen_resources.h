// The resources offscreens are made from, written from their published
// layouts: 'clut' colour tables and bare 'PICT' frames, and a resource file
// holding them, open while the test runs.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/support/resource_writer.h"
#include "tests/support/scratch_dir.h"

namespace tolvar::test {

// Colours as 0x00RRGGBB, written as 16-bit channels c * 257, with the
// count claimed (count - 1 in the header) or the number of colours.
Bytes clut_resource(const std::vector<uint32_t>& colours, int claimed_count = -1);
// Byte n is the gray n.
std::vector<uint32_t> gray_ramp();
// A picture of nothing but its size word and frame.
Bytes picture_frame_resource(int16_t top, int16_t left, int16_t bottom, int16_t right);

// Writes the resources into a file of the folder and opens it: the
// current resource file until close_all_res_files.
void open_test_resources(const ScratchDir& dir, const std::vector<TestResource>& resources);

}  // namespace tolvar::test
