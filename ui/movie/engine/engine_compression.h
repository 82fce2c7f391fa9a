// The engine's offscreen worlds of their own (QTNewGWorld, 16 or 32 bits a
// pixel over a top-down DIB section) and its image compression (group
// 0x03): sequences of 16-bit frames compressed in the Animation format
// ('rle ', the one codec it has), whose image description (86 bytes,
// native order) the sequence fills. A frame is a key frame when it is the
// sequence's first, every key-frame-rate frames, and whenever no previous
// frame was kept; any other is coded against the previous frame (pixels
// equal to it skipped), which a frame compressed with
// codecFlagUpdatePrevious becomes.
#pragma once

#include "ui/movie/engine/engine_objects.h"

namespace tolvar::engine {

// The pixels of a world of its own in its bounds' rect, as 16-bit
// QuickTime pixels (x RRRRR GGGGG BBBBB), the top row first; false when
// the rect does not lie in the world.
bool world_pixels16(const EnginePort& world, const qt::QdRect& rect, std::vector<uint16_t>& out);

void fill_compression_entries(qt::Calls& calls);
// Ends every sequence left.
void close_sequences();

}  // namespace tolvar::engine
