#include "chunking.h"

#include <algorithm>

std::vector<ChunkSpan> chunkSpans(qint64 length)
{
    std::vector<ChunkSpan> spans;
    if (length <= 0)
        return spans;
    spans.reserve(size_t((length + kChunkDataBytes - 1) / kChunkDataBytes));
    for (qint64 offset = 0; offset < length; offset += kChunkDataBytes)
        spans.push_back(
            {offset, int(std::min<qint64>(kChunkDataBytes, length - offset)), offset == 0});
    return spans;
}
